// The numeric edit: typed and pasted changes judged on the text they leave.
#include "shell/float_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each table row gives a CFloatEdit a start text, a caret and perhaps a selection, then types or
// pastes into it and compares the text left and the number of beeps. The beep goes through a
// static hook shared by all fields, so each test installs its own counter and clears it at the
// end. A last test types into two fields in turn to show that the one-point rule is judged per
// field.
struct FloatEditCase {
    const char* name;
    const char* start;
    int cursor;         // -1: the end
    bool selectAll;
    const char* typed;  // typed one by one, or
    const char* pasted;
    const char* result;
    int beeps;
};

class FloatEditTest : public testing::TestWithParam<FloatEditCase> {
protected:
    void SetUp() override
    {
        CFloatEdit::SetBeepForTesting([this] { ++m_beeps; });
    }
    // The installed lambda holds this fixture's address, so it must not stay registered once the
    // test object is gone.
    void TearDown() override { CFloatEdit::SetBeepForTesting({}); }
    int m_beeps = 0;
};

TEST_P(FloatEditTest, LeavesOnlySignedDecimals)
{
    const FloatEditCase& c = GetParam();
    CFloatEdit edit;
    edit.setText(QString::fromLatin1(c.start));
    if (c.cursor >= 0)
        edit.setCursorPosition(c.cursor);
    if (c.selectAll)
        edit.selectAll();
    // A non-null typed wins; pasted is read only when typed is null, so a row fills one of the
    // two.
    if (c.typed) {
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
    } else {
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        edit.paste();
    }
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.result));
    EXPECT_EQ(m_beeps, c.beeps);
}

// Refused typing counts per character: "a ," gives three beeps. A paste is judged whole, so "1a2"
// leaves nothing of itself and beeps once. A misplaced minus differs by route: typed it vanishes
// without a beep, pasted as "-1" after "4" it beeps once.
const FloatEditCase kFloatEditCases[] = {
    {"DecimalTyped", "", -1, false, "1.5", nullptr, "1.5", 0},
    {"SecondPointBeeps", "1.5", -1, false, ".", nullptr, "1.5", 1},
    {"MinusInTheMiddleDroppedSilently", "12", 1, false, "-", nullptr, "12", 0},
    {"LeadingMinus", "12", 0, false, "-", nullptr, "-12", 0},
    {"SecondMinusDroppedSilently", "-12", 0, false, "-", nullptr, "-12", 0},
    {"LettersAndSpacesBeep", "7", -1, false, "a ,", nullptr, "7", 3},
    {"PointOverSelectedDecimal", "1.5", -1, true, ".", nullptr, ".", 0},
    {"BackspaceWorks", "1.5", -1, false, "\b", nullptr, "1.", 0},
    {"PastedNumber", "", -1, false, nullptr, "-3.25", "-3.25", 0},
    {"PastedLetterRefused", "", -1, false, nullptr, "1a2", "", 1},
    {"PastedSecondPointRefused", "1.5", -1, false, nullptr, ".2", "1.5", 1},
    {"PastedMinusAfterDigitsRefused", "4", -1, false, nullptr, "-1", "4", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, FloatEditTest, testing::ValuesIn(kFloatEditCases),
                         [](const testing::TestParamInfo<FloatEditCase>& info) { return info.param.name; });

TEST(FloatEditFields, EachFieldKeepsItsOwnPointRule)
{
    int beeps = 0;
    CFloatEdit::SetBeepForTesting([&] { ++beeps; });
    CFloatEdit a, b;
    QTest::keyClicks(&a, QStringLiteral("1.5"));
    // Typing in a field without a point once let a second one into the other.
    QTest::keyClicks(&b, QStringLiteral("2"));
    QTest::keyClicks(&a, QStringLiteral("."));
    EXPECT_EQ(a.text(), QStringLiteral("1.5"));
    EXPECT_EQ(beeps, 1);
    // The refusal in a must not carry over: b holds "2" without a point, so its first point is
    // accepted.
    QTest::keyClicks(&b, QStringLiteral("."));
    EXPECT_EQ(b.text(), QStringLiteral("2."));
    CFloatEdit::SetBeepForTesting({});
}

}  // namespace
