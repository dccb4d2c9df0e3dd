/*
 * Checks how GBK characters are turned into pinyin initials for searching. A character is mapped
 * to a class number, and the class selects a short string holding the initials it may stand for;
 * GetPinyinInitials applies this to whole names, while NormaliseSearchText prepares and classifies
 * what a user typed. The cases concentrate on the edges of the code ranges, where an off-by-one
 * would read the wrong class.
 */
#include "data/pinyin_initials.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>

namespace {

using platform::QStringToGbk;

using pinyin::SearchTextKind;

// Numbers outside the table, on either side, give an empty string and not a null pointer, so
// callers can read the result without a check.
TEST(PinyinInitials, SetsEndWithDigitsAsteriskSpaceAndTheLettersNoReadingStartsWith)
{
    EXPECT_STREQ(pinyin::InitialSet(0), "a");
    EXPECT_STREQ(pinyin::InitialSet(113), "z");
    EXPECT_STREQ(pinyin::InitialSet(pinyin::kDigitClass + 7), "7");
    EXPECT_STREQ(pinyin::InitialSet(pinyin::kAsteriskClass), "*");
    EXPECT_STREQ(pinyin::InitialSet(pinyin::kSpaceClass), " ");
    EXPECT_STREQ(pinyin::InitialSet(128), "v");
    EXPECT_STREQ(pinyin::InitialSet(129), "");
    EXPECT_STREQ(pinyin::InitialSet(-1), "");
    // Every letter's own class is the set of that letter alone.
    for (char c = 'a'; c <= 'z'; ++c) {
        // Four spellings of a letter must meet in one class: for 'c' these are ASCII 'c' and 'C'
        // and the full-width codes 0xA3E3 and 0xA3C3.
        const char expected[2] = {c, 0};
        EXPECT_STREQ(pinyin::InitialSet(pinyin::NonHanziClass(static_cast<uint16_t>(c))), expected);
        EXPECT_STREQ(pinyin::InitialSet(pinyin::NonHanziClass(static_cast<uint16_t>(c - 'a' + 'A'))), expected);
        EXPECT_STREQ(pinyin::InitialSet(pinyin::NonHanziClass(static_cast<uint16_t>(0xA3E1 + c - 'a'))), expected);
        EXPECT_STREQ(pinyin::InitialSet(pinyin::NonHanziClass(static_cast<uint16_t>(0xA3C1 + c - 'a'))), expected);
    }
}

TEST(PinyinInitials, ClassesOfCharactersOtherThanHanzi)
{
    // Digits take class 114 plus their value in both widths. Other ASCII falls back to class 0,
    // while a double-byte character not handled here, hanzi included, gives -1.
    struct Case {
        uint16_t gbk;
        int cls;
    } cases[] = {
        {'0', 114}, {'9', 123}, {0xA3B0, 114}, {0xA3B9, 123}, {'*', 124}, {0xA3AA, 124},
        {' ', 125}, {0xA1A1, 125}, {'-', 0}, {'\t', 0}, {0xA1A2, -1}, {0xB0A1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyin::NonHanziClass(c.gbk), c.cls) << std::hex << c.gbk;
}

// The index is (lead - 0xB0) * 94 + (trail - 0xA1), less 5 from row 0xD8 on because the row before
// it is five short. So 0xD7F9 gives 39 * 94 + 88 = 3754 and 0xD8A1 gives 40 * 94 - 5 = 3755, with
// no gap between the levels.
TEST(PinyinInitials, HanziIndexOverBothLevelsAndTheShortRow)
{
    struct Case {
        uint16_t gbk;
        int index;
    } cases[] = {
        {0xB0A1, 0},     {0xB0FE, 93},   {0xB1A1, 94},
        {0xD7F9, 3754},  {0xD7FA, -1},   {0xD7FE, -1},    // row 0xD7 holds 89 characters
        {0xD8A1, 3755},  {0xF7FE, 6762}, {0xF8A1, -1},    // the last character of level 2
        {0xAFFE, -1},    {0xB0A0, -1},   {0xB0FF, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyin::GetHanziIndex(c.gbk), c.index) << std::hex << c.gbk;
    EXPECT_EQ(pinyin::GetHanziIndex(0xF7FE) + 1, pinyin::kHanziCount);
    // The first character of level 1 and the last of level 2, by the codec.
    EXPECT_EQ(QStringToGbk(QStringLiteral("啊")), "\xB0\xA1");
    EXPECT_EQ(QStringToGbk(QStringLiteral("齄")), "\xF7\xFE");
}

TEST(PinyinInitials, NormalisingTypedText)
{
    // The flag ends up false when the kept text contains a space of either width. One double-byte
    // character is enough to make the kind Chinese, as "1＊" shows.
    struct Case {
        QString typed;
        std::string out;
        SearchTextKind kind;
        bool spaceFlag;
    } cases[] = {
        {"", "", SearchTextKind::Invalid, true},
        {"600", "600", SearchTextKind::Digits, true},
        {"HJ", "hj", SearchTextKind::Letters, true},
        {"h j", "h j", SearchTextKind::Letters, false},
        {"XAU/USD", "xau", SearchTextKind::Letters, true},   // punctuation ends the text
        {"x*u", "x*u", SearchTextKind::Letters, true},
        {"a.b", "a", SearchTextKind::Letters, true},
        {"黄金", QStringToGbk("黄金"), SearchTextKind::Chinese, true},
        {"黄　金", QStringToGbk("黄　金"), SearchTextKind::Chinese, false},  // full-width space
        {"ｘ", "", SearchTextKind::Invalid, true},             // full-width letter row is not searched
        {"1＊", QStringToGbk("1＊"), SearchTextKind::Chinese, true},
    };
    for (const Case& c : cases) {
        // Both outputs start with wrong values, so the cases with an empty result prove that they
        // are written even when the text is Invalid.
        std::string out = "stale";
        bool spaceFlag = false;
        EXPECT_EQ(pinyin::NormaliseSearchText(QStringToGbk(c.typed), out, spaceFlag), c.kind) << c.typed.toStdString();
        EXPECT_EQ(out, c.out) << c.typed.toStdString();
        EXPECT_EQ(spaceFlag, c.spaceFlag) << c.typed.toStdString();
    }

    // A lone lead byte at the end of the bytes is not read past.
    std::string out;
    bool spaceFlag = false;
    // The length is given explicitly so that the view ends on 0xB0, a lead byte whose second half
    // is absent; it is dropped and the letters before it are kept.
    EXPECT_EQ(pinyin::NormaliseSearchText(std::string_view("ab\xB0", 3), out, spaceFlag), SearchTextKind::Letters);
    EXPECT_EQ(out, "ab");
}

}  // namespace

namespace {

// Initials come out in upper case. An ASCII space is kept, as in "AG 9", whereas the full-width
// space and asterisk add nothing.
TEST(PinyinInitials, InitialsOfKnownNamesAndPolyphoneClasses)
{
    struct Case {
        QString text;
        QString initials;
    } cases[] = {
        {"黄金", "HJ"}, {"白银", "BY"}, {"美元指数", "MYZS"}, {"恒生指数", "HSZS"}, {"原油", "YY"},
        {"啊", "A"}, {"齄", "Z"}, {"XAU白银", "XAUBY"}, {"ag 9", "AG 9"}, {"黄　金＊", "HJ"}, {"", ""},
        {"?黄", "AH"},  // other ASCII has class 0, whose set is "a"
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyin::GetPinyinInitials(c.text), c.initials)
            << c.text.toStdString();

    // Polyphones hold every initial of their readings: 行 (xing, hang), 长 (chang, zhang).
    auto classOf = [](const char* utf8) {
        // The lead byte becomes the high half of the code. Without the casts to unsigned char,
        // bytes above 0x7F could be sign-extended and spoil the combined value.
        const std::string gbk = platform::QStringToGbk(QString::fromUtf8(utf8));
        return pinyin::CharClass(static_cast<uint16_t>(static_cast<unsigned char>(gbk[0]) << 8 |
                                                       static_cast<unsigned char>(gbk[1])));
    };
    EXPECT_STREQ(pinyin::InitialSet(classOf("行")), "hx");
    EXPECT_STREQ(pinyin::InitialSet(classOf("长")), "cz");
    EXPECT_STREQ(pinyin::InitialSet(classOf("金")), "j");
}

}  // namespace
