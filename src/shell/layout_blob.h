#pragma once
// The stored form of a page: a pre-order list of node records, little-endian,
// no header. A leaf is marker 1 and the pane's page parameter record (its
// total size at offset 12 of the record); a separator is marker 0, a 40-byte
// record (index, rectangle, direction, f64 ratio, child indexes) and its two
// subtrees. The format is kept byte for byte so stored pages keep loading.
//
// Blobs come from a file on disk, so the parser checks every size, marker
// and field before it reads them and limits depth and node count; it builds
// no windows. Standard library only, so the fuzz target can take it alone.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace layout_blob {

constexpr int kLeafMarker = 1;
constexpr int kSeparatorMarker = 0;
constexpr int kSeparatorBytes = 41;  // marker and record
constexpr int kMinParamSize = 24;
constexpr int kMaxParamSize = 64 * 1024;
constexpr int kMaxDepth = 32;
constexpr int kMaxNodes = 256;
// Largest stored separator coordinate, far beyond any screen.
constexpr int32_t kMaxCoordinate = 1 << 20;

struct Node {
    bool leaf = false;
    // Leaf: the page parameter record within the blob.
    int paramOffset = 0;
    int paramSize = 0;
    // Separator: the stored record; node indexes are not kept.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t direction = 0;
    double ratio = 0;
    int first = -1;  // indexes into the node list
    int second = -1;
};

struct Parsed {
    std::vector<Node> nodes;  // pre-order; the root is nodes[0]
    int consumed = 0;         // bytes the tree takes; what follows is ignored
};

// The tree of the blob, or nullopt with the reason in error (when given).
std::optional<Parsed> Parse(std::span<const uint8_t> blob, std::string* error = nullptr);

}  // namespace layout_blob
