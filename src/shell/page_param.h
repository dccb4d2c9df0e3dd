#pragma once
// The page parameter record of a business window: a 24-byte header (type,
// node index, base size, total size, maximised, linked; little-endian i32
// each) followed by the view's own part. Windows hand it out, take it, pass
// it in switch requests and store it in layout blobs, so its bytes are the
// stored layout: fields are read and written by offset, never by casting.
//
// Records come from other subsystems and from disk: a total size below 24
// or above 64 KiB is refused, and reads and writes outside the record give
// 0 or do nothing.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PageParam {
public:
    static constexpr int kHeaderSize = 24;
    static constexpr int kMaxSize = 64 * 1024;
    // Header offsets.
    static constexpr int kType = 0, kNodeIndex = 4, kBaseSize = 8, kTotalSize = 12, kMaximized = 16, kLinked = 20;

    // A zeroed record of that total size with its header set (base size 24);
    // null for a size outside 24..64 KiB.
    static std::unique_ptr<PageParam> Make(int type, int totalSize, int maximized = 0, int linked = 0);
    // A record over stored bytes; nullopt when their count is outside
    // 24..64 KiB or the total-size field disagrees with it.
    static std::optional<PageParam> FromBytes(std::vector<uint8_t> bytes);
    static bool IsAcceptedSize(int64_t totalSize) { return totalSize >= kHeaderSize && totalSize <= kMaxSize; }

    int32_t Type() const { return ReadI32(kType); }
    int32_t NodeIndex() const { return ReadI32(kNodeIndex); }
    int32_t BaseSize() const { return ReadI32(kBaseSize); }
    int32_t TotalSize() const { return ReadI32(kTotalSize); }
    int32_t Maximized() const { return ReadI32(kMaximized); }
    int32_t Linked() const { return ReadI32(kLinked); }
    void SetType(int32_t v) { WriteI32(kType, v); }
    void SetNodeIndex(int32_t v) { WriteI32(kNodeIndex, v); }
    void SetBaseSize(int32_t v) { WriteI32(kBaseSize, v); }
    void SetMaximized(int32_t v) { WriteI32(kMaximized, v); }
    void SetLinked(int32_t v) { WriteI32(kLinked, v); }
    // Cuts or zero-extends the record and its total-size field; false (and
    // nothing changed) for a size outside 24..64 KiB.
    bool Resize(int totalSize);

    // The header as a window applies it: the first base-size bytes (at most
    // 24) over a zeroed 24-byte header.
    PageParam Header() const;

    int32_t ReadI32(int offset) const;
    void WriteI32(int offset, int32_t value);
    uint8_t ReadU8(int offset) const;
    void WriteU8(int offset, uint8_t value);
    // count bytes from offset, cut at the record's end.
    std::vector<uint8_t> ReadBytes(int offset, int count) const;
    // Copies what fits inside the record.
    void WriteBytes(int offset, const std::vector<uint8_t>& bytes);
    // UTF-16 text of at most `units` code units at offset (NUL-terminated,
    // zero-filled); what does not fit inside the record is cut.
    QString ReadText(int offset, int units) const;
    void WriteText(int offset, int units, const QString& text);

    int Size() const { return static_cast<int>(m_bytes.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    PageParam() = default;
    std::vector<uint8_t> m_bytes;
};

using PageParamPtr = std::unique_ptr<PageParam>;

// The one release of a record a receiver took over.
void FreePageParam(PageParamPtr& record);

// The chart view's record: the fixed part that follows the header. The
// shell writes only these fields; the rest of the layout is the chart
// view's own.
namespace ChartPageParam {
constexpr int kFixedSize = 124;  // header included
constexpr int kFixedSizeField = 24, kCode = 28, kMarket = 32, kMode = 36, kOffset40 = 40, kFromList = 48,
              kListName = 52, kOffset116 = 116, kOffset120 = 120;
constexpr int kListNameUnits = 30;

// A 124-byte chart record: type 2, fixed size 124, the mode, the three
// "keep" fields -1 and the rest zero.
PageParamPtr Make(int mode, int maximized = 0, int linked = 0);
// Market bytes as the dictionary packs them (low byte first); byte 35 is 0.
void SetProduct(PageParam& record, int32_t codeId, uint32_t marketKey);
uint32_t MarketKey(const PageParam& record);
void SetListName(PageParam& record, const QString& name);
}  // namespace ChartPageParam
