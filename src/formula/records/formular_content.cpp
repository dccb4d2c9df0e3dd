/*
 * Reads and writes a formula record in two binary forms, copies records, and answers which
 * parameter value and which source text to use. Serialize picks the form by the process-wide
 * FormularFormatSwitch, and the store and load routine of a form must walk the same fields in the
 * same order, because the fields carry no tags. Both loaders can pass through TakeLegacyStripFlag,
 * which moves a flag once kept in the first parameter's maximum to its own word. Period rows that
 * do not match the parameter count are rebuilt from the defaults by InitPeriodParams.
 */
#include "formula/records/formular_content.h"

#include "formula/archive/bounded_archive.h"
#include "formula/formula_texts.h"
#include "formula/formular_compute.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

using formula::archive::ArchiveReader;
using formula::archive::ArchiveWriter;

namespace {

constexpr int kProtectedSourceTextId = 4661;
// The older form holds four of the eight parameter slots; StoreOld does not write slots 4 to 7.
constexpr int kOldFormatParams = 4;

void WriteFloats(ArchiveWriter& out, const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        out.WriteF32(v[i]);
}

void ReadFloats(ArchiveReader& in, float* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = in.ReadF32();
}

// Writes the members in their declaration order, so the stored bytes match the 240-byte struct:
// 128 bytes of parameter tables, 28 of levels and 12 reserved put periodEnabled at offset 168, as
// the header asserts. Reserved bytes go out as they were loaded, so a load and store keeps them. A
// change of order or width here needs the same change in ReadFixedBlock and breaks existing files.
void WriteFixedBlock(ArchiveWriter& out, const FormularFixedBlock& b)
{
    WriteFloats(out, b.paramMax, 8);
    WriteFloats(out, b.paramMin, 8);
    WriteFloats(out, b.paramDefault, 8);
    WriteFloats(out, b.paramExtra, 8);
    WriteFloats(out, b.lineLevels, 7);
    out.WriteBytes(b.reserved1, sizeof b.reserved1);
    out.WriteBytes(b.periodEnabled, sizeof b.periodEnabled);
    out.WriteI32(b.isSystem);
    out.WriteI32(b.showInKLineStrip);
    out.WriteI32(b.isProtected);
    out.WriteU8(b.drawOnMainChart);
    out.WriteU8(b.paramCount);
    out.WriteU8(b.reservedFlag);
    out.WriteU8(b.hasStyleBlock);
    out.WriteBytes(b.reserved2, sizeof b.reserved2);
    out.WriteU8(b.fixedValueMode);
    out.WriteU8(b.usesPriceDistribution);
    out.WriteBytes(b.reserved3, sizeof b.reserved3);
    out.WriteI32(b.noSaveMark);
    out.WriteU32(b.stripFlagMark);
    out.WriteI32(b.intradayStripFlag);
    out.WriteBytes(b.reserved4, sizeof b.reserved4);
}

// Takes the values as they stand, without range checks: paramCount may exceed 8, so code that
// indexes the tables goes through ParamCount().
void ReadFixedBlock(ArchiveReader& in, FormularFixedBlock& b)
{
    ReadFloats(in, b.paramMax, 8);
    ReadFloats(in, b.paramMin, 8);
    ReadFloats(in, b.paramDefault, 8);
    ReadFloats(in, b.paramExtra, 8);
    ReadFloats(in, b.lineLevels, 7);
    in.ReadBytes(b.reserved1, sizeof b.reserved1);
    in.ReadBytes(b.periodEnabled, sizeof b.periodEnabled);
    b.isSystem = in.ReadI32();
    b.showInKLineStrip = in.ReadI32();
    b.isProtected = in.ReadI32();
    b.drawOnMainChart = in.ReadU8();
    b.paramCount = in.ReadU8();
    b.reservedFlag = in.ReadU8();
    b.hasStyleBlock = in.ReadU8();
    in.ReadBytes(b.reserved2, sizeof b.reserved2);
    b.fixedValueMode = in.ReadU8();
    b.usesPriceDistribution = in.ReadU8();
    in.ReadBytes(b.reserved3, sizeof b.reserved3);
    b.noSaveMark = in.ReadI32();
    b.stripFlagMark = in.ReadU32();
    b.intradayStripFlag = in.ReadI32();
    in.ReadBytes(b.reserved4, sizeof b.reserved4);
}

// Takes 72 bytes: 16 for widths, 16 for colours, 8 for flags, 16 for values and 16 spare. No
// length goes with them; the flag byte written before the block tells the reader whether it
// follows.
void WriteStyleBlock(ArchiveWriter& out, const FormularStyleBlock& s)
{
    for (int32_t v : s.widths)
        out.WriteI32(v);
    for (uint32_t v : s.colours)
        out.WriteU32(v);
    for (int32_t v : s.flags)
        out.WriteI32(v);
    WriteFloats(out, s.values, 4);
    out.WriteBytes(s.spare, sizeof s.spare);
}

void ReadStyleBlock(ArchiveReader& in, FormularStyleBlock& s)
{
    for (int32_t& v : s.widths)
        v = in.ReadI32();
    for (uint32_t& v : s.colours)
        v = in.ReadU32();
    for (int32_t& v : s.flags)
        v = in.ReadI32();
    ReadFloats(in, s.values, 4);
    in.ReadBytes(s.spare, sizeof s.spare);
}

// The texts of the new form, in their stored order; with several records,
// fn gets the same text of each. These are also the texts Copy takes.
template <typename Fn, typename... Records>
void ForEachNewFormatText(Fn&& fn, Records&... r)
{
    // StoreNew, LoadNew and Copy share this walk, so a text added, dropped or moved here changes
    // the file form and the copy together.
    fn(r.name...);
    fn(r.password...);
    fn(r.description...);
    fn(r.secondText...);
    // The eight names are visited whatever paramCount says, which keeps the number of stored texts
    // fixed at 21.
    for (int i = 0; i < kMaxFormulaParams; ++i)
        fn(r.paramNames[i]...);
    fn(r.source...);
    fn(r.annotation...);
    fn(r.sealedTextA...);
    fn(r.sealedTextB...);
    fn(r.reservedTextA...);
    fn(r.reservedTextB...);
    fn(r.category...);
    fn(r.termClass...);
    fn(r.reservedTextC...);
}

}  // namespace

// Hands out a reference to the one static flag, so callers switch forms by assigning to the
// result. It starts off, which means the older form until someone turns it on.
bool& FormularFormatSwitch()
{
    static bool on = false;
    return on;
}

CFormularContent::CFormularContent()
{
    // The block has no initializers of its own; zeroing it also gives the reserved bytes, which
    // are written to files, a defined value.
    std::memset(&fixed, 0, sizeof fixed);
    std::fill(std::begin(fixed.periodEnabled), std::end(fixed.periodEnabled), uint8_t{1});
    fixed.isSystem = 1;
    // A new record already keeps its strip flag in its own word. Without the mark, LoadNew would
    // take the stored record for an older one and derive the flag from the first maximum.
    fixed.stripFlagMark = kStripFlagMark;
    std::fill(std::begin(fixedValues), std::end(fixedValues), 0.0f);
}

CFormularContent::~CFormularContent() = default;

std::unique_ptr<CFormularContent> CFormularContent::CreateObject()
{
    return std::make_unique<CFormularContent>();
}

int CFormularContent::ParamCount() const
{
    return std::min<int>(fixed.paramCount, kMaxFormulaParams);
}

int32_t CFormularContent::IntradayStripFlag() const
{
    return fixed.intradayStripFlag;
}

void CFormularContent::SetIntradayStripFlag(int32_t value)
{
    fixed.intradayStripFlag = value;
}

// Blocks written before the flag had a word of its own kept it in word 0,
// the first parameter's maximum, stored there as an integer: the flag reads
// as it did then (set when the word is not 0). Where the word plainly is the
// flag and not a limit (an integer's bits are a float no limit is: a
// denormal or not a number; or a 0 under a positive default), the limit it
// replaced is gone: a record without parameters had 0 there, one with a
// parameter gets the smallest maximum its own values fit under.
void CFormularContent::TakeLegacyStripFlag()
{
    // The raw bits are needed, not the numeric value: an integer 1 stored in this word reads as a
    // tiny denormal float.
    const uint32_t bits = std::bit_cast<uint32_t>(fixed.paramMax[0]);
    // Setting the mark here keeps the next load of the new form from converting the record a
    // second time.
    fixed.stripFlagMark = kStripFlagMark;
    fixed.intradayStripFlag = bits != 0 ? 1 : 0;
    // Zero exponent bits catch small integers such as 1, and the NaN test catches -1 (0xFFFFFFFF).
    // A real limit such as 100.0 (0x42C80000) has exponent bits set, so it stays as the maximum
    // while the flag still reads 1.
    const bool integerBits = (bits != 0 && (bits & 0x7F800000u) == 0) || std::isnan(fixed.paramMax[0]);
    const bool hiddenOverLimit = bits == 0 && fixed.paramCount >= 1 && fixed.paramDefault[0] > 0.0f;
    if (!integerBits && !hiddenOverLimit)
        return;
    if (fixed.paramCount == 0) {
        fixed.paramMax[0] = 0.0f;
        return;
    }
    // The first period row belongs to the first parameter. With a default of 12 and period values
    // up to 20 the new maximum is 20; a default that is not finite ends as 0.
    float limit = fixed.paramDefault[0];
    if (!periodParams.empty())
        for (float v : periodParams.front().values)
            if (std::isfinite(v))
                limit = std::max(limit, v);
    fixed.paramMax[0] = std::isfinite(limit) ? limit : 0.0f;
}

void CFormularContent::Serialize(ArchiveWriter& out)
{
    if (FormularFormatSwitch())
        StoreNew(out);
    else
        StoreOld(out);
}

// Neither loader tests which form the data has, so the switch must stand as it did when the data
// was written; otherwise the fields are read at the wrong places.
void CFormularContent::Serialize(ArchiveReader& in)
{
    if (FormularFormatSwitch())
        LoadNew(in);
    else
        LoadOld(in);
}

void CFormularContent::StoreNew(ArchiveWriter& out)
{
    // A style block attached without its flag is flagged before the fixed block is written, so
    // that the flag inside that block and the byte after the marker agree.
    if (styleBlock)
        fixed.hasStyleBlock = 1;
    WriteFixedBlock(out, fixed);
    out.WriteU32(kNewFormatMarker);
    out.WriteU8(fixed.hasStyleBlock);
    if (fixed.hasStyleBlock == 1) {
        // A flagged record without a block gets one with the default styles, since the reader
        // expects 72 bytes after a flag of 1.
        if (!styleBlock)
            styleBlock = std::make_unique<FormularStyleBlock>();
        WriteStyleBlock(out, *styleBlock);
    }
    // Rows go out when their number matches paramCount. With 3 parameters and 2 rows the count is
    // written as 0, and LoadNew then rebuilds three rows from the defaults.
    const uint8_t rowCount =
        ((periodParams.size() & 0xFF) == fixed.paramCount) ? static_cast<uint8_t>(periodParams.size()) : 0;
    out.WriteU8(rowCount);
    for (size_t r = 0; r < rowCount; ++r)
        WriteFloats(out, periodParams[r].values, kPeriodSlotCount);
    ForEachNewFormatText([&](const QString& s) { out.WriteString(s); }, *this);
    // isSystem and periodEnabled are already in the fixed block and are repeated here; LoadNew
    // reads both places, so the later copy is the one that holds.
    out.WriteI32(fixed.isSystem);
    out.WriteBytes(fixed.periodEnabled, sizeof fixed.periodEnabled);
    for (int l = 0; l < kFormulaLanguageCount; ++l) {
        out.WriteString(descriptionByLang[l]);
        out.WriteString(secondTextByLang[l]);
        out.WriteString(annotationByLang[l]);
        out.WriteString(categoryByLang[l]);
    }
}

void CFormularContent::LoadNew(ArchiveReader& in)
{
    ReadFixedBlock(in, fixed);
    in.Skip(4);  // format marker, not tested
    // Replaces the flag just read with the fixed block; this byte decides whether style data
    // follows.
    fixed.hasStyleBlock = in.ReadU8();
    if (fixed.hasStyleBlock == 1) {
        if (!styleBlock)
            styleBlock = std::make_unique<FormularStyleBlock>();
        ReadStyleBlock(in, *styleBlock);
    }
    const uint8_t rowCount = in.ReadU8();
    // Asked before the rows are allocated, at 64 bytes a row: a count of 3 stands for 192 bytes.
    in.RequireItems(rowCount, sizeof(FLOAT11));
    periodParams.assign(rowCount, FLOAT11{});
    for (auto& row : periodParams)
        ReadFloats(in, row.values, kPeriodSlotCount);
    if (rowCount != fixed.paramCount)
        InitPeriodParams();
    // Must come after the rows are in place, since the replaced limit is taken from the first row,
    // and before the check below, which compares against paramMax.
    if (fixed.stripFlagMark != kStripFlagMark)
        TakeLegacyStripFlag();
    for (int i = 0; i < ParamCount(); ++i) {
        // fixedValues are not part of the file and still hold what the object had. A fresh
        // record's 0 under limits 1 to 100 and a default of 12 becomes 12; with a minimum of 0 it
        // stays 0.
        if (fixedValues[i] > fixed.paramMax[i] || fixedValues[i] < fixed.paramMin[i])
            fixedValues[i] = fixed.paramDefault[i];
    }
    ForEachNewFormatText([&](QString& s) { s = in.ReadString(); }, *this);
    fixed.isSystem = in.ReadI32();
    in.ReadBytes(fixed.periodEnabled, sizeof fixed.periodEnabled);
    for (int l = 0; l < kFormulaLanguageCount; ++l) {
        descriptionByLang[l] = in.ReadString();
        secondTextByLang[l] = in.ReadString();
        annotationByLang[l] = in.ReadString();
        categoryByLang[l] = in.ReadString();
    }
}

// This form has no place for style block, period rows, enabled periods or per-language texts.
// Nothing in the record is adjusted on the way out, so unlike StoreNew this can be const.
void CFormularContent::StoreOld(ArchiveWriter& out) const
{
    out.WriteString(sealedTextA);
    WriteFloats(out, fixed.paramDefault, kOldFormatParams);
    out.WriteString(description);
    out.WriteString(source);
    out.WriteString(annotation);
    out.WriteU8(fixed.drawOnMainChart);
    out.WriteI32(fixed.showInKLineStrip);
    out.WriteI32(fixed.isProtected);
    out.WriteI32(fixed.isSystem);
    WriteFloats(out, fixed.paramMax, kOldFormatParams);
    WriteFloats(out, fixed.paramMin, kOldFormatParams);
    out.WriteString(name);
    for (int i = 0; i < kOldFormatParams; ++i)
        out.WriteString(paramNames[i]);
    out.WriteU8(fixed.paramCount);
    out.WriteString(password);
    out.WriteU8(fixed.reservedFlag);
    WriteFloats(out, fixed.lineLevels, 7);
    out.WriteString(sealedTextB);
    WriteFloats(out, fixed.paramExtra, kOldFormatParams);
}

// Members this form does not carry, such as periodParams and parameter slots 4 to 7, keep what the
// object held before the call.
void CFormularContent::LoadOld(ArchiveReader& in)
{
    sealedTextA = in.ReadString();
    ReadFloats(in, fixed.paramDefault, kOldFormatParams);
    description = in.ReadString();
    source = in.ReadString();
    annotation = in.ReadString();
    fixed.drawOnMainChart = in.ReadU8();
    fixed.showInKLineStrip = in.ReadI32();
    fixed.isProtected = in.ReadI32();
    fixed.isSystem = in.ReadI32();
    ReadFloats(in, fixed.paramMax, kOldFormatParams);
    ReadFloats(in, fixed.paramMin, kOldFormatParams);
    name = in.ReadString();
    for (int i = 0; i < kOldFormatParams; ++i)
        paramNames[i] = in.ReadString();
    fixed.paramCount = in.ReadU8();
    password = in.ReadString();
    fixed.reservedFlag = in.ReadU8();
    ReadFloats(in, fixed.lineLevels, 7);
    sealedTextB = in.ReadString();
    ReadFloats(in, fixed.paramExtra, kOldFormatParams);
    // The older form has no word for the flag but word 0.
    TakeLegacyStripFlag();
}

// A null source or the record itself leaves the target unchanged. The per-language texts and
// fixedValues are not copied, so the target keeps its own.
void CFormularContent::Copy(const CFormularContent* from)
{
    if (!from || from == this)
        return;
    fixed = from->fixed;
    // A style block not yet flagged counts as flagged, as when it is stored.
    if (from->styleBlock)
        fixed.hasStyleBlock = 1;
    if (fixed.hasStyleBlock == 1) {
        // The styles are copied by value into a block this record owns, so later edits of one
        // record do not show in the other.
        if (!styleBlock)
            styleBlock = std::make_unique<FormularStyleBlock>();
        *styleBlock = from->styleBlock ? *from->styleBlock : FormularStyleBlock{};
    } else {
        styleBlock.reset();
    }
    periodParams = from->periodParams;
    ForEachNewFormatText([](QString& to, const QString& text) { to = text; }, *this, *from);
}

// Makes one row per usable parameter with its default in the 16 period slots, discarding earlier
// rows. Going by ParamCount() keeps the index inside the eight defaults even when the stored count
// is larger.
void CFormularContent::InitPeriodParams()
{
    periodParams.clear();
    for (int i = 0; i < ParamCount(); ++i) {
        FLOAT11 row;
        std::fill(std::begin(row.values), std::end(row.values), fixed.paramDefault[i]);
        periodParams.push_back(row);
    }
}

uint8_t CFormularContent::CheckCompile()
{
    // Whether the compile succeeds is not recorded: the flag is set by the
    // compiler as far as it got.
    KLineItem dummy{};
    // The engine gets a lower-cased copy, while source keeps the user's spelling. One blank bar
    // stands in for chart data, as just a compiler flag is wanted here.
    CFormularComputeParent engine(0, 0, &dummy, source.toLower());
    engine.Compile();
    fixed.usesPriceDistribution = engine.usesPriceDistribution ? 1 : 0;
    return fixed.usesPriceDistribution;
}

float GetFormularParamValue(int n, int periodCode, const CFormularContent& f)
{
    if (n < 0 || n >= kMaxFormulaParams)
        throw std::invalid_argument("formula parameter index out of range");
    // In this mode the period plays no part and the period rows are not consulted.
    if (f.fixed.fixedValueMode)
        return f.fixedValues[n];
    // Covers a parameter without a row, as in a new record filled by LoadOld, which reads no rows.
    if (static_cast<size_t>(n) >= f.periodParams.size())
        return f.fixed.paramDefault[n];
    int column = 0;
    for (int k = 0; k < kPeriodSlotCount; ++k) {
        // Code 5 is found at slot 8 and reads values[8]. A code not in the table falls back to
        // column 0, and so does code 0, because the last slot's 0 means no code and must not
        // match.
        if (kPeriodSlotTable[static_cast<size_t>(k)] == periodCode && k != kPeriodSlotCount - 1) {
            column = k;
            break;
        }
    }
    return f.periodParams[static_cast<size_t>(n)].values[column];
}

bool IsFormularSealed(const CFormularContent& f)
{
    return !f.sealedTextA.isEmpty() || !f.sealedTextB.isEmpty();
}

QString GetFormularDisplaySource(const CFormularContent& f)
{
    // Tested before protection, so a formula that is both sealed and protected shows an empty
    // text, not the protection notice.
    if (IsFormularSealed(f))
        return QString();
    if (f.fixed.isProtected)
        return FormulaText(kProtectedSourceTextId);
    return f.source;
}
