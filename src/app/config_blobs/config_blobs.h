#pragma once
// Byte layouts of the configuration's store blobs: fonts (3), display options
// (4), indicator names (5), favourites (100), settings version (105), period
// order (106) and catalogue pairs (108-113). All integers are 32-bit
// little-endian; every blob is a plain array of records. Decoders take whole
// records only and never read past the bytes given.

#include "app/config/config.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

constexpr int kLogFontBytes = 92;
constexpr int kIndicatorSlotBytes = 512;

using FontTable = std::array<LogFontRecord, kFontCount>;
using OptionTable = std::array<int32_t, kOptionCount>;
using IndicatorNames = std::array<QString, kIndicatorNameCount>;
using SchemeColors = std::array<COLORREF, kChartColorCount>;

struct FavouriteBlock {
    QString name;  // at most 25 UTF-16 units stored
    std::vector<int32_t> codes;
};

struct CataloguePair {
    int32_t column = 0;
    int32_t width = 0;
    bool operator==(const CataloguePair&) const = default;
};

// Fonts: copies whole records, at most ten, into `fonts` in order; returns
// how many were copied.
int DecodeFonts(const Bytes& blob, FontTable& fonts);
Bytes EncodeFonts(const FontTable& fonts);

int DecodeOptions(const Bytes& blob, OptionTable& options);
Bytes EncodeOptions(const OptionTable& options);

// Slots are GBK text, zero-terminated within 512 bytes.
int DecodeIndicatorNames(const Bytes& blob, IndicatorNames& names);
Bytes EncodeIndicatorNames(const IndicatorNames& names);

std::vector<PeriodOrderItem> DecodePeriodOrder(const Bytes& blob);
Bytes EncodePeriodOrder(const std::vector<PeriodOrderItem>& order);
std::vector<PeriodOrderItem> DefaultPeriodOrder();

// False (out empty) when the block count or a code count claims more bytes
// than the blob holds; a damaged blob is refused whole.
bool DecodeFavourites(const Bytes& blob, std::vector<FavouriteBlock>& out);
Bytes EncodeFavourites(const std::vector<FavouriteBlock>& blocks);

std::vector<CataloguePair> DecodeCataloguePairs(const Bytes& blob);
Bytes EncodeCataloguePairs(const std::vector<CataloguePair>& pairs);

// At most 60 colours; returns how many were copied.
int DecodeSchemeColors(const Bytes& blob, SchemeColors& colors);
Bytes EncodeSchemeColors(const SchemeColors& colors);

// 0 for a missing or short blob.
int32_t DecodeSettingsVersion(const Bytes& blob);
Bytes EncodeSettingsVersion(int32_t version);

// Reports a stored blob that could not be used (the caller keeps defaults).
void LogBadBlob(int type, const char* why);
