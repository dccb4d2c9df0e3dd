/*
 * Turns the bytes of a stored page into a flat node list. Parse starts a recursive reader at
 * offset 0; each call checks and appends one node, moves the shared offset past it and, for a
 * separator, reads two subtrees and links them to the parent. A failure passes up as -1 through
 * all levels, and no partial tree is handed out. Leaves hold only offsets, so the caller needs the
 * same blob to read their records.
 */
#include "shell/layout_blob.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace layout_blob {
namespace {

int32_t GetI32(const uint8_t* p)
{
    // Widened to unsigned before shifting, so neither the host's byte order nor alignment matters:
    // 01 02 00 00 gives 513, FF FF FF FF gives -1.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

double GetF64(const uint8_t* p)
{
    uint64_t bits = 0;
    // Goes from the highest byte down: six zero bytes, then E0 3F, build 0x3FE0000000000000, which
    // is 0.5.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    return std::bit_cast<double>(bits);
}

class Parser {
public:
    explicit Parser(std::span<const uint8_t> blob) : m_blob(blob) {}

    // The node at offset; -1 on an error (m_error says which).
    int ReadNode(size_t& offset, int depth)
    {
        // The root has depth 0, so depth 32 still passes and 33 fails, which bounds the recursion.
        if (depth > kMaxDepth)
            return Fail("nested deeper than 32 levels");
        if (m_nodes.size() >= static_cast<size_t>(kMaxNodes))
            return Fail("more than 256 nodes");
        if (offset >= m_blob.size())
            return Fail("ends before a node");
        const uint8_t marker = m_blob[offset];
        const size_t left = m_blob.size() - offset;
        const uint8_t* p = m_blob.data() + offset;
        const int index = static_cast<int>(m_nodes.size());
        if (marker == kLeafMarker) {
            if (left < 1 + 16)
                return Fail("leaf header cut short");
            const int32_t total = GetI32(p + 13);
            if (total < kMinParamSize || total > kMaxParamSize)
                return Fail("leaf size out of range");
            if (static_cast<size_t>(total) > left - 1)
                return Fail("leaf runs past the end");
            Node node;
            node.leaf = true;
            node.paramOffset = static_cast<int>(offset + 1);
            node.paramSize = total;
            m_nodes.push_back(node);
            // The size leaves out the marker: a 24-byte record whose marker is at 41 has
            // paramOffset 42, and the next node starts at 66.
            offset += 1 + static_cast<size_t>(total);
            return index;
        }
        if (marker != kSeparatorMarker)
            return Fail("unknown node marker");
        if (left < static_cast<size_t>(kSeparatorBytes))
            return Fail("separator record cut short");
        Node node;
        // The stored indexes, bytes 1 to 4 and 33 to 40, are skipped; links come from the reading
        // order.
        node.left = GetI32(p + 5);
        node.top = GetI32(p + 9);
        node.right = GetI32(p + 13);
        node.bottom = GetI32(p + 17);
        node.direction = GetI32(p + 21);
        node.ratio = GetF64(p + 25);
        if (node.direction < 0 || node.direction > 3)
            return Fail("separator direction out of range");
        if (!std::isfinite(node.ratio))
            return Fail("separator ratio not finite");
        // The ratio is the first child's share of the area, each child keeping
        // some; pixels are turned into ints, so a ratio or a rectangle beyond
        // these would overflow.
        if (!(node.ratio > 0.0 && node.ratio < 1.0))
            return Fail("separator ratio out of range");
        for (int32_t v : {node.left, node.top, node.right, node.bottom})
            if (v < -kMaxCoordinate || v > kMaxCoordinate)
                return Fail("separator rectangle out of range");
        m_nodes.push_back(node);
        offset += kSeparatorBytes;
        const int first = ReadNode(offset, depth + 1);
        if (first < 0)
            return -1;
        const int second = ReadNode(offset, depth + 1);
        if (second < 0)
            return -1;
        // Indexed anew because reading the children may have moved the vector's storage; a
        // reference taken earlier would dangle.
        m_nodes[static_cast<size_t>(index)].first = first;
        m_nodes[static_cast<size_t>(index)].second = second;
        return index;
    }

    int Fail(const char* why)
    {
        if (m_error.empty())
            m_error = why;
        return -1;
    }

    std::span<const uint8_t> m_blob;
    std::vector<Node> m_nodes;
    std::string m_error;
};

}  // namespace

std::optional<Parsed> Parse(std::span<const uint8_t> blob, std::string* error)
{
    Parser parser(blob);
    size_t offset = 0;
    if (parser.ReadNode(offset, 0) < 0) {
        if (error)
            *error = parser.m_error;
        return std::nullopt;
    }
    Parsed parsed;
    parsed.nodes = std::move(parser.m_nodes);
    parsed.consumed = static_cast<int>(offset);
    return parsed;
}

}  // namespace layout_blob
