// The custom list's row colours, the number spin control driven by real clicks on its arrows, and the trade
// combo box's text checks as a table of typed texts.
#include "ui/grid/custom_list_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/in_place_edit_checks.h"
#include "ui/grid/in_place_list.h"
#include "ui/grid/num_spin_ctrl.h"
#include "ui/grid/trade_combo_checks.h"
#include "ui/grid/trade_combobox.h"

#include <QLineEdit>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Trimming removes zeros behind the decimal point and not those of a whole number: 2.00 becomes
// \"2\", but 10 stays \"10\". With -1 the number of decimals is not fixed, and a very large value
// appears with an exponent.
TEST(NumSpinCtrl, FormatValueTable)
{
    struct Case {
        int decimals;
        bool trim;
        double value;
        const char* text;
    } cases[] = {
        {2, true, 1.5, "1.5"},   {2, true, 2.0, "2"},         {2, false, 1.5, "1.50"},
        {-1, true, 0.25, "0.25"}, {2, true, 1.5e20, "1.5e+20"}, {0, true, 10.0, "10"},
        {3, true, -0.1, "-0.1"},
    };
    CNumSpinCtrl spin;
    for (const Case& c : cases) {
        spin.m_iNumDecimals = c.decimals;
        spin.m_bTrimTrailingZeros = c.trim;
        EXPECT_EQ(spin.FormatValue(c.value).toStdString(), c.text) << c.value;
    }
}

TEST(NumSpinCtrl, ArrowClicksStepClampOrWrapAndCountPositions)
{
    QLineEdit edit;
    CNumSpinCtrl spin;
    // At a height of 20 the middle is at y = 10, so the click points below, at y = 4 and y = 16,
    // fall clearly on the upper and the lower arrow.
    spin.resize(16, 20);
    spin.m_MinVal = 0.0;
    spin.m_MaxVal = 1.0;
    spin.m_Delta = 0.00001;  // 100,000 steps
    spin.m_iNumDecimals = 4;
    spin.SetBuddy(&edit);
    // The range 0 to 1 in steps of 0.00001 would need 100,000 positions, but the position range
    // stops at 32767.
    EXPECT_EQ(spin.m_IntRange, 32767);

    spin.m_Delta = 0.25;
    // m_Delta is a plain field, so the position range has to be worked out again after it changes.
    spin.UpdateRange();
    spin.SetPos(0.0);
    const QPoint up(8, 4), down(8, 16);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, down);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));  // stays at the minimum
    QTest::mouseClick(&spin, Qt::LeftButton, {}, up);
    EXPECT_EQ(edit.text(), QStringLiteral("0.25"));
    // The position counts steps from the minimum: (0.25 - 0) / 0.25 = 1.
    EXPECT_EQ(spin.Position(), 1);
    // With wrapping, a step below the minimum lands on the maximum and a step above the maximum
    // lands on the minimum, so the two clicks lead from 0 to 1 and back to 0.
    spin.m_bWrap = true;
    spin.SetPos(0.0);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, down);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    QTest::mouseClick(&spin, Qt::LeftButton, {}, up);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));

    spin.m_dStartValue = 0.5;  // from 0 the first step starts at the start value
    QTest::mouseClick(&spin, Qt::LeftButton, {}, up);
    // The step is added to the start value and not to 0: 0.5 + 0.25 = 0.75.
    EXPECT_EQ(edit.text(), QStringLiteral("0.75"));

    spin.m_strFormat = QStringLiteral("%s");  // a format that does not take a number is not used
    spin.SetPos(0.5);
    EXPECT_EQ(edit.text(), QStringLiteral("0.5"));
    spin.m_strFormat = QStringLiteral("%.3f lots");
    // The text is formatted when the position is set, so the same value is set again to apply the
    // new format. That format decides alone: three decimals appear, and the zeros are not trimmed.
    spin.SetPos(0.5);
    EXPECT_EQ(edit.text(), QStringLiteral("0.500 lots"));
}

TEST(TradeComboChecks, TypedTexts)
{
    TradeComboRules rules;
    rules.numeric = true;
    rules.pointAllowed = true;
    rules.decimals = 2;
    rules.maximum = 9999;
    rules.minimum = 0;
    using V = TradeComboVerdict;
    // The table treats the text as typed so far, so unfinished numbers such as \"0.\" and an empty
    // field pass. A single leading zero is replaced, \"07\" by \"7\", but \"00\" and \"05.1\" are
    // refused outright, as are a third decimal and a second point.
    struct Case {
        const char* text;
        V::Kind kind;
        const char* replaced;
    } cases[] = {
        {"10000", V::Refuse, ""}, {"9999", V::Accept, ""},  {"07", V::Replace, "7"}, {"0.", V::Accept, ""},
        {"00", V::Refuse, ""},    {"05.1", V::Refuse, ""},  {".", V::Replace, "0."}, {"1.23", V::Accept, ""},
        {"1.234", V::Refuse, ""}, {"1.2.", V::Refuse, ""},  {"", V::Accept, ""},     {"12a", V::Refuse, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const V v = CheckTradeComboText(rules, text, static_cast<int>(text.size()));
        EXPECT_EQ(v.kind, c.kind) << c.text;
        // The replacement text has a meaning just for this verdict, so it is compared here alone.
        if (c.kind == V::Replace) {
            EXPECT_EQ(v.text.toStdString(), c.replaced) << c.text;
        }
    }
    rules.minimum = 5;  // below the minimum is refused whatever keep-within-minimum says
    EXPECT_EQ(CheckTradeComboText(rules, QStringLiteral("3"), 1).kind, V::Refuse);
    EXPECT_TRUE(CheckTradeComboText(rules, QStringLiteral("3"), 1).takeFocus);
    // Large prices compare in double precision.
    rules.maximum = 200000.01;
    // In single precision both numbers would round to 200000.015625 and the higher one would pass,
    // so this pair shows that the comparison keeps the difference of 0.01.
    EXPECT_EQ(CheckTradeComboText(rules, QStringLiteral("200000.02"), 9).kind, V::Refuse);
    EXPECT_EQ(CheckTradeComboText(rules, QStringLiteral("200000.01"), 9).kind, V::Accept);
    // Without the numeric rule the limits set above no longer matter and letters are accepted.
    rules.numeric = false;
    EXPECT_EQ(CheckTradeComboText(rules, QStringLiteral("abc"), 3).kind, V::Accept);
}

struct RecordingComboOwner : ITradeComboboxMessageHandler {
    std::vector<int> changes, focusLosses;
    void OnComboChanged(int id) override { changes.push_back(id); }
    void OnComboKillFocus(int id) override { focusLosses.push_back(id); }
};

TEST(TradeCombobox, TypedKeysAreCheckedAndListChoicesAlwaysReported)
{
    RecordingComboOwner owner;
    // The second argument is the id that the handler gets back with each report, which the check
    // on owner.changes relies on.
    CTradeCombobox combo(nullptr, 7);
    combo.m_bNumeric = true;
    combo.m_bDecimalPoint = true;
    combo.m_nDecimals = 2;
    combo.m_dMax = 9999;
    combo.m_pHandler = &owner;
    combo.addItems({QStringLiteral("12000"), QStringLiteral("5")});
    combo.resize(100, 22);
    combo.show();
    // The first key gives \"0\", which stands; the second gives \"07\", which is replaced by
    // \"7\". The next keys continue from there.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("07"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("7"));
    QTest::keyClicks(combo.lineEdit(), QStringLiteral(".125"));  // the third decimal is refused
    EXPECT_EQ(combo.currentText(), QStringLiteral("7.12"));
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("10000"));  // above the maximum
    // The first four digits give 1000. The fifth would make 10000, above the limit of 9999, so
    // that key has no effect.
    EXPECT_EQ(combo.currentText(), QStringLiteral("1000"));
    // How often typing reports is left open: the count so far is taken as the base, and the tests
    // below ask for the right id and exactly one more report.
    const size_t reported = owner.changes.size();
    EXPECT_EQ(owner.changes, std::vector<int>(reported, 7));
    // Emitting the signal stands in for a user picking the first entry. The choice bypasses the
    // check for typed text, so 12000 is shown in spite of the maximum.
    emit combo.activated(0);  // a list choice above the maximum is still reported
    EXPECT_EQ(combo.currentText(), QStringLiteral("12000"));
    EXPECT_EQ(owner.changes.size(), reported + 1);
}

TEST(TradeCombobox, OwnerPaintFillsItsColoursAndFramesWithTheBorder)
{
    CTradeCombobox combo;
    combo.m_bOwnerPaint = true;
    combo.SetColors(RGB(42, 42, 43), RGB(255, 255, 255), RGB(200, 0, 0), 0);
    combo.resize(100, 22);
    // grab paints the widget into a pixmap without it being shown. The pixel at x = 0 belongs to
    // the frame, the one at (94, 2) to the area inside it.
    const QImage shot = combo.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 10), QColor(200, 0, 0));
    EXPECT_EQ(shot.pixelColor(94, 2), QColor(42, 42, 43));
}

TEST(CustomListCtrl, RowsAlternateAndTheSelectionShowsOnlyWithFocusOrAlways)
{
    CCustomListCtrl list;
    list.setColumnCount(2);
    for (int i = 0; i < 3; ++i)
        list.InsertItem({QStringLiteral("row %1").arg(i), QStringLiteral("x")});
    list.resize(200, 120);
    list.setCurrentItem(list.topLevelItem(1));
    // Paints the viewport anew on each call, so a changed setting shows without a repaint request.
    // The sample lies near the right end of the row, away from the short texts.
    auto rowBack = [&](int row) {
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        return list.viewport()->grab().toImage().pixelColor(r.right() - 2, r.center().y());
    };
    EXPECT_EQ(rowBack(0), QColor(227, 240, 238));
    EXPECT_EQ(rowBack(1), QColor(227, 227, 227));  // selected, but the list has no focus
    list.m_bShowSelAlways = true;
    // Compared with the palette and not with a fixed colour, because the highlight depends on the
    // platform's style.
    EXPECT_EQ(rowBack(1), list.palette().color(QPalette::Highlight));
    EXPECT_EQ(rowBack(2), QColor(227, 240, 238));
}

}  // namespace

namespace {

TEST(InPlaceEditChecks, TypedTexts)
{
    CellEditFormat f;
    f.numeric = 1;
    f.allowPoint = 1;
    f.decimals = 2;
    f.maximum = 100;
    f.minimum = 1;
    f.keepMinimum = 1;
    using V = InPlaceEditVerdict;
    // Unlike the trade combo check, this one corrects more than it refuses. Extra decimals are
    // cut, \"1.234\" to \"1.23\". A number outside 1 to 100, or an empty text, becomes the minimum
    // in two decimals, \"1.00\", selected so that the next key replaces it. Even \"150\" goes to
    // the minimum, not the maximum.
    struct Case {
        const char* text;
        V::Kind kind;
        const char* result;
        bool selectAll;
    } cases[] = {
        {"00", V::Restore, "", false},  {"05", V::Replace, "5", false},       {".", V::Replace, "0.", false},
        {"0.5", V::Replace, "1.00", true},  // below the minimum
        {"1.234", V::Replace, "1.23", false}, {"150", V::Replace, "1.00", true}, {"1.2.", V::Restore, "", false},
        {"", V::Replace, "1.00", true},       {"42.5", V::Keep, "", false},      {"0150", V::Restore, "", false},
    };
    for (const Case& c : cases) {
        const V v = CheckInPlaceEditNumber(f, QString::fromLatin1(c.text));
        EXPECT_EQ(v.kind, c.kind) << c.text;
        EXPECT_EQ(v.text.toStdString(), c.result) << c.text;
        EXPECT_EQ(v.selectAll, c.selectAll) << c.text;
    }
    f.keepMinimum = 0;  // below the minimum empties the text; empty stands
    EXPECT_EQ(CheckInPlaceEditNumber(f, QStringLiteral("0.5")).text, QString());
    EXPECT_EQ(CheckInPlaceEditNumber(f, QString()).kind, V::Keep);
    // Double precision with the small tolerance: 10.00005 stands under 10, 10.001 does not.
    f.maximum = 10;
    // Five decimals are needed here: with two, \"10.00005\" would be cut for its length, and the
    // tolerance would not be what the check sees.
    f.decimals = 5;
    EXPECT_EQ(CheckInPlaceEditNumber(f, QStringLiteral("10.00005")).kind, V::Keep);
    // The minimum is inserted although keepMinimum is now 0, so that flag governs numbers that are
    // too low and not those above the maximum.
    EXPECT_EQ(CheckInPlaceEditNumber(f, QStringLiteral("10.001")).text, QStringLiteral("1.00000"));
}

TEST(InPlaceEditChecks, CharactersByMode)
{
    CellEditFormat f;
    EXPECT_TRUE(InPlaceEditCharPasses(f, QLatin1Char('x')));  // not numeric: everything
    f.numeric = 1;
    EXPECT_TRUE(InPlaceEditCharPasses(f, QLatin1Char('.')));  // no point allowed still types "." (checked later)
    EXPECT_FALSE(InPlaceEditCharPasses(f, QLatin1Char('x')));
    f.allowPoint = 1;  // point allowed with 0 decimals: digits only
    EXPECT_FALSE(InPlaceEditCharPasses(f, QLatin1Char('.')));
    // Backspace arrives as the control character 0x08 and has to pass the filter, or it could not
    // delete anything.
    EXPECT_TRUE(InPlaceEditCharPasses(f, QChar(0x08)));
    // The settings add up through the test: with numeric and point still set, this flag lets
    // letters through but no minus sign.
    f.alphaNumeric = 1;
    EXPECT_TRUE(InPlaceEditCharPasses(f, QLatin1Char('Z')));
    EXPECT_FALSE(InPlaceEditCharPasses(f, QLatin1Char('-')));
}

}  // namespace

namespace {

class RecordingEditOwner : public platform::MessageWindow<QWidget> {
public:
    struct Note {
        int code;
        QString text;
        platform::LPARAM lastKey;
    };
    std::vector<Note> notes;
    int askAnswer = 0;
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message != gridmsg::WM_NOTIFY)
            return 0;
        const auto* info = reinterpret_cast<const GridNotifyInfo*>(m.lParam);
        // Text and last key are copied from the record, because it is reached through a pointer
        // belonging to the message.
        notes.push_back({info->hdr.code, info->item.strText, info->item.lParam});
        // The set answer goes to the question asked while typing; an end notification gets 0, so a
        // refusal cannot spill over into the end of the edit.
        return info->hdr.code == gridnotify::AskText ? askAnswer : 0;
    }
};

struct EditFixture {
    RecordingEditOwner owner;
    // A QPointer, so that it turns null instead of dangling if the editor is destroyed after its
    // edit has ended.
    QPointer<CInPlaceEdit> edit;
    EditFixture(uint32_t firstChar, const QString& init = QStringLiteral("12.50"), bool spin = false)
    {
        owner.resize(300, 100);
        owner.show();
        edit = new CInPlaceEdit(&owner, QRect(10, 10, 80, 20), 5, 3, 2, init, firstChar, spin);
        CellEditFormat f;
        f.numeric = 1;
        f.allowPoint = 1;
        f.decimals = 2;
        f.maximum = 100;
        f.minimum = 1;
        f.keepMinimum = 1;
        // The format is set after construction, so the first character handed to the constructor
        // has been dealt with before these limits apply.
        edit->SetFormat(f);
    }
};

TEST(InPlaceEdit, RealKeysAreCheckedAndEndKeysReportTheText)
{
    {
        // Opened by Return, the editor keeps its text \"12.50\"; the key is not taken as a typed
        // character.
        EditFixture f(gridkey::Return);
        f.edit->selectAll();
        // \"1\" and \"15\" stand, then \"150\" exceeds 100 and is replaced by the selected
        // minimum. Because it is selected, the 7 typed next replaces it and is not added to it.
        QTest::keyClicks(f.edit, QStringLiteral("150"));
        EXPECT_EQ(f.edit->text(), QStringLiteral("1.00"));
        EXPECT_EQ(f.edit->selectedText(), QStringLiteral("1.00"));
        QTest::keyClicks(f.edit, QStringLiteral("7x.125"));  // x filtered, third decimal cut
        EXPECT_EQ(f.edit->text(), QStringLiteral("7.12"));
        QTest::keyClick(f.edit, Qt::Key_Tab);
        // askOwner is off, so typing has sent nothing, and the end of the edit is the one note.
        ASSERT_EQ(f.owner.notes.size(), 1u);
        EXPECT_EQ(f.owner.notes[0].code, gridnotify::EndLabelEdit);
        EXPECT_EQ(f.owner.notes[0].text, QStringLiteral("7.12"));
        EXPECT_EQ(f.owner.notes[0].lastKey, static_cast<platform::LPARAM>(gridkey::Tab));
    }
    {
        EditFixture f('4');  // a typed first character replaces the text
        EXPECT_EQ(f.edit->text(), QStringLiteral("4"));
        QTest::keyClick(f.edit, Qt::Key_Escape);
        ASSERT_EQ(f.owner.notes.size(), 1u);
        // Escape reports the text the editor was created with, not the \"4\" that replaced it;
        // lastKey tells the owner how the edit ended.
        EXPECT_EQ(f.owner.notes[0].text, QStringLiteral("12.50"));
        EXPECT_EQ(f.owner.notes[0].lastKey, static_cast<platform::LPARAM>(gridkey::Escape));
    }
}

TEST(InPlaceEdit, MouseOpenedKeepsArrowsUnlessCtrlAndOwnerMayRefuse)
{
    EditFixture f(gridkey::LButton);
    QTest::keyClick(f.edit, Qt::Key_Left);
    EXPECT_TRUE(f.owner.notes.empty());
    // The text has five characters, and the caret moved one place left from its end instead of
    // ending the edit.
    EXPECT_EQ(f.edit->cursorPosition(), 4);
    CellEditFormat format = f.edit->Format();
    format.askOwner = 1;
    f.edit->SetFormat(format);
    f.owner.askAnswer = -1;
    // The caret goes back to the end first, so that Backspace would make \"12.5\", a valid number.
    // The old text can then return only because the owner said no.
    QTest::keyClick(f.edit, Qt::Key_End);
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), QStringLiteral("12.50"));  // refused by the owner
    EXPECT_EQ(f.owner.notes.back().code, gridnotify::AskText);
    f.owner.notes.clear();
    QTest::keyClick(f.edit, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_FALSE(f.owner.notes.empty());
    EXPECT_EQ(f.owner.notes.back().code, gridnotify::EndLabelEdit);
    EXPECT_EQ(f.owner.notes.back().lastKey, static_cast<platform::LPARAM>(gridkey::Down));
}

TEST(InPlaceEdit, SpinStepsTheEditAndTheEditorGrowsWithItsText)
{
    EditFixture f(gridkey::Return, QStringLiteral("3"), true);
    ASSERT_NE(f.edit->Spin(), nullptr);
    // The point near the top hits the upper arrow, which steps the value from 3 to 4.
    QTest::mouseClick(f.edit->Spin(), Qt::LeftButton, {}, QPoint(8, 3));
    EXPECT_EQ(f.edit->text(), QStringLiteral("4"));
    CellEditFormat format = f.edit->Format();
    // The number check has to go, or the letters typed below would be filtered out and the text
    // would not grow.
    format.numeric = 0;
    f.edit->SetFormat(format);
    const int before = f.edit->width();
    QTest::keyClicks(f.edit, QStringLiteral("a long text that does not fit"));
    EXPECT_GT(f.edit->width(), before);
    // The editor widens with its text, but the spin control must still end inside the owner, which
    // is 300 wide.
    EXPECT_LE(f.edit->Spin()->geometry().right(), f.owner.width());
}

}  // namespace

namespace {

TEST(InPlaceList, OpensOnTheCellTextAndEndsWithTheChosenOrTypedText)
{
    const QStringList options{QStringLiteral("1.25"), QStringLiteral("2.50")};
    {
        RecordingEditOwner owner;
        owner.resize(300, 100);
        owner.show();
        auto* list = new CInPlaceList(&owner, QRect(10, 10, 90, 22), false, 4, 2, 3, 0, 0, options,
                                      QStringLiteral("2.50"), gridkey::LButton);
        // The cell text \"2.50\" equals the second option, so the list opens on index 1.
        EXPECT_EQ(list->currentIndex(), 1);
        QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);  // "2.5"
        // The 5 makes \"2.55\" and the x is filtered. The result is not among the options, yet it
        // is kept and reported: the list does not limit what can be typed.
        QTest::keyClicks(list->lineEdit(), QStringLiteral("5x"));
        EXPECT_EQ(list->currentText(), QStringLiteral("2.55"));
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        ASSERT_EQ(owner.notes.size(), 1u);
        EXPECT_EQ(owner.notes[0].code, gridnotify::EndLabelEdit);
        EXPECT_EQ(owner.notes[0].text, QStringLiteral("2.55"));
        EXPECT_EQ(owner.notes[0].lastKey, static_cast<platform::LPARAM>(gridkey::Return));
    }
    {
        RecordingEditOwner owner;
        owner.resize(300, 100);
        owner.show();
        auto* list = new CInPlaceList(&owner, QRect(10, 10, 90, 22), false, 4, 2, 3, 0, 0, options,
                                      QStringLiteral("7"), '3');
        // A typed first character replaces the cell text \"7\", as in the plain editor; Escape
        // below still reports that \"7\".
        EXPECT_EQ(list->currentText(), QStringLiteral("3"));
        QTest::keyClicks(list->lineEdit(), QStringLiteral(".."));  // the second point is refused
        EXPECT_EQ(list->currentText(), QStringLiteral("3."));
        QTest::keyClick(list->lineEdit(), Qt::Key_Escape);
        ASSERT_EQ(owner.notes.size(), 1u);
        EXPECT_EQ(owner.notes[0].text, QStringLiteral("7"));
        EXPECT_EQ(owner.notes[0].lastKey, static_cast<platform::LPARAM>(gridkey::Escape));
    }
}

}  // namespace
