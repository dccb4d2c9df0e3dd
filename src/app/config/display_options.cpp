// CConfig's display options by number: one mapping from the numbers the
// windows use to the colour, font and option tables they live in.
#include "app/config/config.h"

#include "app/log/log_writer.h"

#include <cstring>

namespace {

constexpr int kColorOffset = 12;  // option [0] is chart colour 12
constexpr int kColorOptions = kChartColorCount - kColorOffset;
// Ten fonts of 23 words each, 92 bytes over 4, make 230 words, so font numbers end at 277, right
// before kOptionFirst.
constexpr int kFontWordsTotal = kFontCount * CConfig::kOptionFontWords;

enum class Field { None, Color, FontWord, Option, Skin };

// Decides for the four accessors below which table a number belongs to, so their indexes stay in
// bounds without further checks. Numbers in the gap between the options and the skin, such as 340,
// give None, as do negative ones.
Field FieldOf(int n)
{
    if (n >= 0 && n < kColorOptions)
        return Field::Color;
    if (n >= CConfig::kOptionFontFirst && n < CConfig::kOptionFontFirst + kFontWordsTotal)
        return Field::FontWord;
    if (n >= CConfig::kOptionFirst && n < CConfig::kOptionFirst + kOptionCount)
        return Field::Option;
    if (n == CConfig::kOptionSkin)
        return Field::Skin;
    return Field::None;
}

void LogUnknown(const char* what, int n) { WriteLog(3, "CConfig: no display %s [%d]", what, n); }

}  // namespace

int CConfig::DisplayOption(int n) const
{
    switch (FieldOf(n)) {
    case Field::Color: return static_cast<int>(m_colors[static_cast<size_t>(n + kColorOffset)]);
    case Field::FontWord: {
        const int word = n - kOptionFontFirst;
        int32_t value = 0;
        // The division picks the font and the remainder the word inside it: 75 gives word 27, so
        // font 1 and word 4, bytes 16 to 19, which is lfWeight. The copy goes by bytes because a
        // word can span several small fields, as word 5 does with lfItalic to lfCharSet.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&m_fonts[static_cast<size_t>(word / kOptionFontWords)]);
        std::memcpy(&value, bytes + (word % kOptionFontWords) * 4, sizeof value);
        return value;
    }
    case Field::Option: return m_options[static_cast<size_t>(n - kOptionFirst)];
    case Field::Skin: return m_nSkin;
    case Field::None: break;
    }
    LogUnknown("option", n);
    return 0;
}

bool CConfig::SetDisplayOption(int n, int value)
{
    switch (FieldOf(n)) {
    case Field::Color: m_colors[static_cast<size_t>(n + kColorOffset)] = static_cast<COLORREF>(value); return true;
    case Field::FontWord: {
        const int word = n - kOptionFontFirst;
        auto* bytes = reinterpret_cast<uint8_t*>(&m_fonts[static_cast<size_t>(word / kOptionFontWords)]);
        // Writes all four bytes, so a caller changing one small field must pass its three
        // neighbours back unchanged.
        std::memcpy(bytes + (word % kOptionFontWords) * 4, &value, sizeof value);
        return true;
    }
    case Field::Option: m_options[static_cast<size_t>(n - kOptionFirst)] = value; return true;
    case Field::Skin: m_nSkin = value; return true;
    case Field::None: break;
    }
    LogUnknown("option", n);
    return false;
}

COLORREF CConfig::OptionColor(int n) const
{
    if (FieldOf(n) == Field::Color)
        return m_colors[static_cast<size_t>(n + kColorOffset)];
    LogUnknown("colour", n);
    return 0;
}

const LogFontRecord* CConfig::OptionFont(int n) const
{
    // Only the first word of a font qualifies: 71 returns font 1, while 72 lies inside it and
    // returns null.
    if (FieldOf(n) == Field::FontWord && (n - kOptionFontFirst) % kOptionFontWords == 0)
        return &m_fonts[static_cast<size_t>((n - kOptionFontFirst) / kOptionFontWords)];
    LogUnknown("font", n);
    return nullptr;
}
