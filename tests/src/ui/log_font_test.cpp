// The font a stored record paints with: every effect the record carries
// reaches the QFont (a drawn text with strike-out chosen in the font
// dialog showed without it).
#include "ui/controls/log_font.h"

#include <gtest/gtest.h>

TEST(LogFontTest, EffectsOfTheRecordReachTheFont)
{
    struct Case {
        uint8_t italic, underline, strikeOut;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        LogFontRecord record = MakeLogFont(QStringLiteral("宋体"), -16, 700, 134);
        record.lfItalic = c.italic;
        record.lfUnderline = c.underline;
        record.lfStrikeOut = c.strikeOut;
        const QFont font = FontFromLogFont(record);
        EXPECT_EQ(font.italic(), c.italic != 0);
        EXPECT_EQ(font.underline(), c.underline != 0);
        EXPECT_EQ(font.strikeOut(), c.strikeOut != 0);
        EXPECT_EQ(font.pixelSize(), 16);
        EXPECT_EQ(font.bold(), true);
    }
}
