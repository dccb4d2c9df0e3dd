/*
 * Converts between the raw byte arrays kept in the store and the typed tables the configuration
 * holds, mostly as a decode and encode pair for each kind of blob. Fixed-size tables are filled in
 * place for as many whole records as the blob has, so entries past a short blob keep what the
 * caller put there before. Lists are built afresh, and of these only the favourites carry stored
 * counts, which are checked before use. The functions share no state; an encoder has to write the
 * offsets its decoder reads, so a layout change must be made on both sides.
 */
#include "app/config_blobs/config_blobs.h"

#include "app/config_blobs/blob_bytes.h"
#include "platform/text_codec.h"

#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcConfigBlobs, "trader.configblobs")

using blob::AppendI32;
using blob::ReadI32;

void LogBadBlob(int type, const char* why)
{
    qCWarning(lcConfigBlobs, "store blob %d ignored: %s", type, why);
}

int DecodeFonts(const Bytes& bytes, FontTable& fonts)
{
    // Integer division drops a partial last record: 200 bytes hold 2 fonts of 92 bytes and the
    // remaining 16 bytes are ignored.
    const int count = std::min<int>(kFontCount, static_cast<int>(bytes.size() / kLogFontBytes));
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = bytes.data() + i * kLogFontBytes;
        LogFontRecord& f = fonts[static_cast<size_t>(i)];
        f.lfHeight = ReadI32(p);
        f.lfWidth = ReadI32(p + 4);
        f.lfEscapement = ReadI32(p + 8);
        f.lfOrientation = ReadI32(p + 12);
        f.lfWeight = ReadI32(p + 16);
        f.lfItalic = p[20];
        f.lfUnderline = p[21];
        f.lfStrikeOut = p[22];
        f.lfCharSet = p[23];
        f.lfOutPrecision = p[24];
        f.lfClipPrecision = p[25];
        f.lfQuality = p[26];
        f.lfPitchAndFamily = p[27];
        // The 32 UTF-16 units fill bytes 28 to 91, so the record ends exactly at kLogFontBytes.
        blob::ReadUtf16(p + 28, f.lfFaceName, 32);
    }
    return count;
}

Bytes EncodeFonts(const FontTable& fonts)
{
    Bytes out;
    out.reserve(kFontCount * kLogFontBytes);
    for (const LogFontRecord& f : fonts) {
        // Five 4-byte integers and then eight single bytes make up the 28 bytes before the face
        // name. The order in both lists is the stored order that DecodeFonts reads by offset.
        for (int32_t v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
            AppendI32(out, v);
        for (uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
                          f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily})
            out.push_back(b);
        blob::AppendUtf16(out, f.lfFaceName, 32);
    }
    return out;
}

namespace {
// Arrays of 32-bit values: whole values only, at most the array's size.
template <typename T, size_t N>
int DecodeInts(const Bytes& bytes, std::array<T, N>& values)
{
    // Taking the minimum as size_t before narrowing keeps the count within N for any blob size.
    // Ten bytes give 2 values and the last 2 bytes are dropped.
    const int count = static_cast<int>(std::min<size_t>(N, bytes.size() / 4));
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = static_cast<T>(ReadI32(bytes.data() + 4 * i));
    return count;
}

// Writes all N values, including those a short blob did not supply, so a table that was decoded
// from less comes back as the full 4 * N bytes.
template <typename T, size_t N>
Bytes EncodeInts(const std::array<T, N>& values)
{
    Bytes out;
    out.reserve(4 * N);
    for (T v : values)
        AppendI32(out, static_cast<int32_t>(v));
    return out;
}
}  // namespace

int DecodeOptions(const Bytes& bytes, OptionTable& options) { return DecodeInts(bytes, options); }
Bytes EncodeOptions(const OptionTable& options) { return EncodeInts(options); }

// Colours pass through a signed 32-bit integer and are cast back, which keeps their bits even when
// the top one is set.
int DecodeSchemeColors(const Bytes& bytes, SchemeColors& colors) { return DecodeInts(bytes, colors); }
Bytes EncodeSchemeColors(const SchemeColors& colors) { return EncodeInts(colors); }

int DecodeIndicatorNames(const Bytes& bytes, IndicatorNames& names)
{
    const int count = std::min<int>(kIndicatorNameCount, static_cast<int>(bytes.size() / kIndicatorSlotBytes));
    for (int i = 0; i < count; ++i) {
        const char* slot = reinterpret_cast<const char*>(bytes.data() + i * kIndicatorSlotBytes);
        // The last byte of a slot is always the terminator, whatever is stored.
        const size_t len = strnlen(slot, kIndicatorSlotBytes - 1);
        names[static_cast<size_t>(i)] = platform::GbkToQString(std::string_view(slot, len));
    }
    return count;
}

Bytes EncodeIndicatorNames(const IndicatorNames& names)
{
    // Zero-filling the whole array first supplies terminators and padding, because the loop below
    // copies text bytes only.
    Bytes out(kIndicatorNameCount * kIndicatorSlotBytes, 0);
    for (int i = 0; i < kIndicatorNameCount; ++i) {
        std::string gbk = platform::QStringToGbk(names[static_cast<size_t>(i)]);
        // Cut at 511 bytes without splitting a double-byte character.
        size_t len = 0;
        while (len < gbk.size()) {
            // A byte of 0x81 or more counts as the first half of a pair when another byte follows,
            // and the pair is kept or dropped as one. With 510 bytes taken, a pair would reach 512
            // and ends the loop, while a single byte still fits as the 511th.
            const size_t step = (static_cast<unsigned char>(gbk[len]) >= 0x81 && len + 1 < gbk.size()) ? 2 : 1;
            if (len + step > kIndicatorSlotBytes - 1)
                break;
            len += step;
        }
        std::memcpy(out.data() + i * kIndicatorSlotBytes, gbk.data(), len);
    }
    return out;
}

std::vector<PeriodOrderItem> DecodePeriodOrder(const Bytes& bytes)
{
    std::vector<PeriodOrderItem> order;
    // Each 8 bytes are a code and its enabled flag. The name is not part of the blob and stays
    // empty until LoadItemNames derives it from the code.
    for (size_t off = 0; off + 8 <= bytes.size(); off += 8)
        order.push_back({ReadI32(bytes.data() + off), ReadI32(bytes.data() + off + 4), QString()});
    return order;
}

Bytes EncodePeriodOrder(const std::vector<PeriodOrderItem>& order)
{
    Bytes out;
    for (const PeriodOrderItem& item : order) {
        AppendI32(out, item.code);
        AppendI32(out, item.enabled);
    }
    return out;
}

std::vector<PeriodOrderItem> DefaultPeriodOrder()
{
    // Each pair is a code and its enabled flag; codes 0, 16, 17 and 15 start switched off.
    // PeriodName has a case for each code listed, and a code added here needs one too, or it gets
    // the fallback text.
    static const int32_t kOrder[][2] = {{0, 0},  {35, 1}, {36, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 1}, {37, 1},
                                        {38, 1}, {5, 1},  {6, 1},  {7, 1}, {16, 0}, {17, 0}, {15, 0}};
    std::vector<PeriodOrderItem> order;
    for (const auto& p : kOrder)
        order.push_back({p[0], p[1], QString()});
    return order;
}

namespace {
constexpr size_t kBlockHeader = 54;  // 25 UTF-16 units of name, then the code count
}

// The layout is a block count, then for each block its name field, its code count and that many
// codes. Bytes left after the last block are ignored.
bool DecodeFavourites(const Bytes& bytes, std::vector<FavouriteBlock>& out)
{
    out.clear();
    if (bytes.size() < 4)
        return false;
    const int32_t count = ReadI32(bytes.data());
    // Each block needs at least its header: a count beyond that is damage.
    if (count < 0 || static_cast<size_t>(count) > (bytes.size() - 4) / kBlockHeader)
        return false;
    size_t off = 4;
    for (int32_t b = 0; b < count; ++b) {
        // The first check counted headers only, and the codes of earlier blocks use up room as
        // well. With 112 bytes and a count of 2 that check passes, but one code in the first block
        // moves off to 62 and leaves 50 bytes, too few for a second header.
        if (bytes.size() - off < kBlockHeader) {
            out.clear();
            return false;
        }
        char16_t name[25];
        blob::ReadUtf16(bytes.data() + off, name, 25);
        const int32_t codes = ReadI32(bytes.data() + off + 50);
        off += kBlockHeader;
        // Dividing the bytes left avoids the overflow that multiplying the count could cause. The
        // check comes before reserve, so a damaged count cannot request a huge allocation, and it
        // keeps off within the blob, so the subtraction for the next block cannot wrap.
        if (codes < 0 || static_cast<size_t>(codes) > (bytes.size() - off) / 4) {
            out.clear();
            return false;
        }
        FavouriteBlock block;
        block.name = platform::Utf16ToQString(name, 25);
        block.codes.reserve(static_cast<size_t>(codes));
        for (int32_t c = 0; c < codes; ++c, off += 4)
            block.codes.push_back(ReadI32(bytes.data() + off));
        out.push_back(std::move(block));
    }
    return true;
}

Bytes EncodeFavourites(const std::vector<FavouriteBlock>& blocks)
{
    Bytes out;
    AppendI32(out, static_cast<int32_t>(blocks.size()));
    for (const FavouriteBlock& block : blocks) {
        // 25 units without a terminator when the name fills the field.
        char16_t name[26];
        platform::QStringToUtf16Field(block.name, name, 26);
        blob::AppendUtf16(out, name, 25);
        AppendI32(out, static_cast<int32_t>(block.codes.size()));
        for (int32_t code : block.codes)
            AppendI32(out, code);
    }
    return out;
}

std::vector<CataloguePair> DecodeCataloguePairs(const Bytes& bytes)
{
    std::vector<CataloguePair> pairs;
    // Comparing off + 8 with the size, not off with size - 8, keeps a blob shorter than 8 bytes
    // from wrapping the unsigned subtraction; it simply gives an empty list.
    for (size_t off = 0; off + 8 <= bytes.size(); off += 8)
        pairs.push_back({ReadI32(bytes.data() + off), ReadI32(bytes.data() + off + 4)});
    return pairs;
}

Bytes EncodeCataloguePairs(const std::vector<CataloguePair>& pairs)
{
    Bytes out;
    for (const CataloguePair& p : pairs) {
        AppendI32(out, p.column);
        AppendI32(out, p.width);
    }
    return out;
}

// The fallback of 0 lies below kCurrentSettingsVersion, so a blob too short to hold a version
// reads as an old one. Bytes after the fourth are ignored.
int32_t DecodeSettingsVersion(const Bytes& bytes) { return bytes.size() >= 4 ? ReadI32(bytes.data()) : 0; }

Bytes EncodeSettingsVersion(int32_t version)
{
    Bytes out;
    AppendI32(out, version);
    return out;
}
