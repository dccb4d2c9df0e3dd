// Stored page layouts come from a file on disk: the reader must refuse
// anything damaged without reading outside the bytes, and what it accepts
// must be a consistent tree inside them.
#include "shell/layout_blob.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> blob(data, size);
    std::optional<layout_blob::Parsed> parsed = layout_blob::Parse(blob);
    if (!parsed)
        return 0;
    const auto& nodes = parsed->nodes;
    if (nodes.empty() || nodes.size() > size_t(layout_blob::kMaxNodes) || parsed->consumed > int(size))
        std::abort();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const layout_blob::Node& n = nodes[i];
        if (n.leaf) {
            if (n.paramOffset < 1 || n.paramSize < layout_blob::kMinParamSize ||
                size_t(n.paramOffset) + size_t(n.paramSize) > size)
                std::abort();
        } else if (n.first <= int(i) || n.second <= n.first || size_t(n.second) >= nodes.size()) {
            std::abort();
        } else if (!(n.ratio >= 0.0 && n.ratio <= 1.0) || n.left < -layout_blob::kMaxCoordinate ||
                   n.right > layout_blob::kMaxCoordinate || n.top < -layout_blob::kMaxCoordinate ||
                   n.bottom > layout_blob::kMaxCoordinate) {
            std::abort();  // pixels from these would not fit an int
        }
    }
    return 0;
}
