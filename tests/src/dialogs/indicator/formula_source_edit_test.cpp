// The formula source control: the word and tip under the mouse, colouring by
// token class (kept out of the document), and the edit menu's states.
#include "dialogs/indicator/formula_source_edit.h"

#include "dialogs/indicator/function_help_table.h"
#include "dialogs_test_support.h"
#include "ui/controls/popup_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

using dialogs_test::LanguageScope;

// The help table and the clipboard are shared by the whole process, so both are put back after
// each test; a changed title or a leftover text would otherwise reach the next one.
class FormulaSourceEditTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FunctionHelpTable() = BuiltinFunctionHelp();
        QGuiApplication::clipboard()->clear();
    }
};

TEST_F(FormulaSourceEditTest, WordAndTipUnderThePosition)
{
    struct Case {
        const char* text;
        // Index of the character under the mouse, counted from 0.
        int pos;
        const char* word;
        const char* tip;  // "" hidden
    };
    const Case cases[] = {
        {"x:askprice(2)+1", 4, "askprice(2)", "ASKPRICE(2)\n卖二价\n"},
        {"x:askprice( 2 )", 2, "askprice(2)", "ASKPRICE(2)\n卖二价\n"},
        {"BIDPRICE(3)", 0, "BIDPRICE(3)", "BIDPRICE(3)\n买三价\n"},
        {"bidprice(3", 7, "bidprice(3", ""},  // no ")": up to the end, no title
        {"ma(c,5)", 1, "ma", "MA(X,N)\n简单移动平均\n"},
        {"deployref(vol,low,high,1)", 3, "deployref", "DEPLOYREF(VOL,LOW,HIGH,N)\n成交分布引用\n"},
        {"a + b", 1, "", ""},     // blank
        {"a + b", 2, "", ""},     // operator
        {"a + b", 5, "", ""},     // past the end
        {"a + b", -1, "", ""},
        {"ma", 2, "", ""},
        {"x中ma", 3, "中ma", ""},  // a wide character starts the word
        {"ma中x", 0, "ma中", ""},  // ... and ends it
        {"maa", 1, "maa", ""},     // no title has the word as its name
        {"x1\ry", 1, "x1", ""},
    };
    for (const Case& c : cases) {
        // The word spreads both ways from the position: 4 in "x:askprice(2)+1" is the k, and the
        // whole askprice(2) comes back. This name keeps its argument, with blanks taken out,
        // because the tip depends on it, while ma and deployref come back without theirs.
        const QString word = FormulaWordAt(QString::fromUtf8(c.text), c.pos);
        EXPECT_EQ(word, QString::fromUtf8(c.word)) << c.text << " @" << c.pos;
        // Looked up with the word just found, not with the expected one, so each row checks the
        // two functions working one after the other.
        EXPECT_EQ(FunctionTipText(word), QString::fromUtf8(c.tip)) << c.text << " @" << c.pos;
    }
}

TEST_F(FormulaSourceEditTest, TitleWithoutDescriptionHeadsWithTheWord)
{
    // This title has only one line, with no description below it. The tip then starts with the
    // word asked for, in capitals, and the title follows.
    FunctionHelpTable()[5].title = QStringLiteral("ASKPRICE(1)");
    EXPECT_EQ(FunctionTipText(QStringLiteral("askprice")), QStringLiteral("ASKPRICE\nASKPRICE(1)\n"));
}

TEST_F(FormulaSourceEditTest, HoverShowsTheTipOnlyWithFocus)
{
    CRichEditFormular edit;
    edit.resize(300, 100);
    edit.setPlainText(QStringLiteral("x:ma(c,5) + 1"));
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Activation and focus take effect through events, and the tip depends on the focus.
    QApplication::processEvents();
    // Turns a text position into a mouse position: the caret's rectangle gives the left edge of
    // the character, and 2 px more puts the point inside it.
    const auto moveTo = [&](int pos) {
        QTextCursor cursor(edit.document());
        cursor.setPosition(pos);
        const QRect caret = edit.cursorRect(cursor);
        const QPointF at(caret.left() + 2, caret.center().y());
        QMouseEvent move(QEvent::MouseMove, at, edit.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // Sent to the viewport, since that is the widget which gets the mouse events of a text
        // edit and whose coordinates cursorRect uses.
        QApplication::sendEvent(edit.viewport(), &move);
    };
    EXPECT_EQ(edit.GetWordAt(3), QStringLiteral("ma"));
    moveTo(3);
    // Position 3 is the a of "ma". The tip is only waiting to be shown, so the test need not sit
    // out the delay.
    ASSERT_TRUE(edit.TipWindow().IsPending());
    moveTo(10);  // "+"
    // Moving on to an operator has to call off the tip that was waiting.
    EXPECT_FALSE(edit.TipWindow().IsPending());
    edit.clearFocus();
    // The same place as the first move, so only the lost focus can make the difference.
    moveTo(3);
    EXPECT_FALSE(edit.TipWindow().IsPending());
}

TEST_F(FormulaSourceEditTest, SpansRunFromTokenToTokenUpToTheEnd)
{
    FormulaSourceParams params;
    std::vector<FormulaColourSpan> spans;
    const QString text = QStringLiteral("x:MA(c,5)");
    ASSERT_EQ(ComputeSourceColours(text, params, spans), SourceColouring::Coloured);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.back().end, text.size());  // the last ")" too
    EXPECT_EQ(spans.front().start, 0);
    // Spans may leave gaps but must be sorted and must not overlap.
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].end, spans[i].start);
    // The end of a span is exclusive. A position that no span covers gives -1, which matches no
    // class.
    const auto classAt = [&](int pos) {
        for (const FormulaColourSpan& s : spans)
            if (pos >= s.start && pos < s.end)
                return s.tokenClass;
        return -1;
    };
    EXPECT_EQ(classAt(2), 3);  // MA, a known word, whatever its case
    EXPECT_EQ(classAt(7), 0);  // 5
    EXPECT_EQ(TokenClassColour(3), QColor(255, 0, 0));
    EXPECT_EQ(TokenClassColour(7), QColor(0, 0, 0));

    EXPECT_EQ(ComputeSourceColours(QString(), params, spans), SourceColouring::Empty);
    // An unfinished call is reported as a compile error, and an empty text has a result of its
    // own, so callers can tell the two apart.
    EXPECT_EQ(ComputeSourceColours(QStringLiteral("x:ma(c,"), params, spans), SourceColouring::CompileError);
}

TEST_F(FormulaSourceEditTest, TokensPastTheRecordingStayUncoloured)
{
    // The compiler's code limit leaves room for 8000 tokens only with blanks
    // (one token each).
    QString text;
    // Each repeat is 14 characters: six blanks, a plus, six blanks and a c. Nine lines of 90
    // repeats make 11340 tokens when each blank counts as one, well over 8000. The line number
    // gives each output a name of its own.
    for (int line = 0; line < 9; ++line)
        text += QStringLiteral("a%1:c%2;\n").arg(line).arg(QStringLiteral("      +      c").repeated(90));
    FormulaSourceParams params;
    std::vector<FormulaColourSpan> spans;
    ASSERT_EQ(ComputeSourceColours(text, params, spans), SourceColouring::Coloured);
    ASSERT_FALSE(spans.empty());
    // The text is 11394 characters long, so the last span must end below 9394 and, by the next
    // check, above 5697. A stop near 8000 tokens falls between the two.
    EXPECT_LT(spans.back().end, text.size() - 2000);
    EXPECT_GT(spans.back().end, text.size() / 2);
}

TEST_F(FormulaSourceEditTest, ParametersOfTheTable)
{
    std::vector<FormulaColourSpan> spans;
    FormulaSourceParams params;
    const QString text = QStringLiteral("x:ma(c,N1)");
    // Without the table N1 is an unknown word, which sets up the contrast with the same text
    // below.
    EXPECT_EQ(ComputeSourceColours(text, params, spans), SourceColouring::CompileError);
    // Slots 0 and 1 are still empty, so the table may have gaps before a parameter in use.
    params[2] = {.name = QStringLiteral("N1"), .defaultValue = QStringLiteral("5")};
    params[3] = {.name = QStringLiteral("N2"), .defaultValue = QString()};  // no default: not added
    EXPECT_EQ(ComputeSourceColours(text, params, spans), SourceColouring::Coloured);
    // The call writes into the caller's table: the name of a parameter it adds is lowered there.
    // N2 is skipped for want of a default and so keeps its capital.
    EXPECT_EQ(params[2].name, QStringLiteral("n1"));  // lowered in the table
    EXPECT_EQ(params[3].name, QStringLiteral("N2"));
    // The name clashes with a word of the formula language, so the call is refused, although the
    // text itself has not changed since it was coloured.
    params[0] = {.name = QStringLiteral("close"), .defaultValue = QStringLiteral("1")};
    EXPECT_EQ(ComputeSourceColours(text, params, spans), SourceColouring::Refused);
}

TEST_F(FormulaSourceEditTest, RefusedParameterIsToldOncePerTable)
{
    LanguageScope english(2);
    ScriptedMessageBox boxes;
    // Declared before the control, which keeps the pointer from ColourAsTyped and reads the table
    // again on every later edit. The table must therefore outlive the control.
    FormulaSourceParams params;
    params[0] = {.name = QStringLiteral("close"), .defaultValue = QStringLiteral("1")};
    CRichEditFormular edit;
    edit.setPlainText(QStringLiteral("x:c"));
    edit.ColourAsTyped(&params);
    edit.insertPlainText(QStringLiteral("+1"));
    edit.insertPlainText(QStringLiteral("+2"));
    // The first colouring and the two edits are refused alike, but only the first of them is told.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("keyword")));
    // A changed default makes it a different table, so the next edit is refused with a message
    // again, though the name at fault is the same.
    params[0].defaultValue = QStringLiteral("2");
    edit.insertPlainText(QStringLiteral("+3"));
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(edit.ColourSpans().empty());
}

// The colour a character of the control shows, and the one the document holds.
QColor ShownColour(const CRichEditFormular& edit, int pos)
{
    const QTextBlock block = edit.document()->findBlock(pos);
    // Format ranges count from the start of their block, not of the document. In "x:ma(c,5);\ny:1"
    // the second block starts at 11, so position 13 becomes 2.
    const int at = pos - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (at >= range.start && at < range.start + range.length)
            return range.format.foreground().color();
    // No range covers the character. The invalid colour equals none of the colours the tests
    // expect.
    return {};
}

TEST_F(FormulaSourceEditTest, ColoursStayOutOfTheDocument)
{
    FormulaSourceParams params;
    CRichEditFormular edit;
    edit.setPlainText(QStringLiteral("x:ma(c,5);\ny:1"));
    int changes = 0;
    // Connected after the text is set, so the counter sees only what the colouring does, and that
    // must be nothing.
    QObject::connect(&edit, &QTextEdit::textChanged, [&] { ++changes; });
    edit.ColourAsTyped(&params);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ShownColour(edit, 3), QColor(255, 0, 0));
    EXPECT_EQ(ShownColour(edit, 13), QColor(0, 0, 255));  // the last character
    // Colours put into the document as formats would have left an undo step here.
    EXPECT_EQ(edit.document()->availableUndoSteps(), 0);
    QTextCursor probe(edit.document());
    // A cursor reports the format of the character before it, so 4 asks about the a at position 3,
    // the one just seen in red.
    probe.setPosition(4);
    EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));

    // Two edits, each one undo step; the colours follow the text back.
    edit.moveCursor(QTextCursor::End);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(&edit, &plus);
    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    // Two keys typed in a row merge into one undo step. The insertion at the start, made
    // elsewhere, is the second.
    QApplication::sendEvent(&edit, &two);
    edit.moveCursor(QTextCursor::Start);
    edit.insertPlainText(QStringLiteral("z:c;"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("z:c;x:ma(c,5);\ny:1+2"));
    // The four characters of "z:c;" push the a of "ma" from 3 to 7, and its colour has to move
    // with it.
    EXPECT_EQ(ShownColour(edit, 7), QColor(255, 0, 0));
    EXPECT_EQ(edit.document()->availableUndoSteps(), 2);
    // Takes back the insertion at the start first; the second undo then removes "+2" as a whole.
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("x:ma(c,5);\ny:1+2"));
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("x:ma(c,5);\ny:1"));
    EXPECT_EQ(ShownColour(edit, 3), QColor(255, 0, 0));
    EXPECT_EQ(ShownColour(edit, 13), QColor(0, 0, 255));

    // The clipboard gets the text alone.
    edit.selectAll();
    edit.copy();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // A rich text edit would normally offer HTML as well, and the formats would then travel with
    // the text.
    EXPECT_FALSE(copied->hasHtml());
    EXPECT_EQ(copied->text(), edit.toPlainText());
}

TEST_F(FormulaSourceEditTest, CompileErrorKeepsTheColoursWithTheirText)
{
    FormulaSourceParams params;
    CRichEditFormular edit;
    edit.setPlainText(QStringLiteral("x:ma(c,5)"));
    edit.ColourAsTyped(&params);
    edit.moveCursor(QTextCursor::Start);
    edit.insertPlainText(QStringLiteral("(("));  // no longer compiles
    // The old spans are shifted, not computed anew: the a moves from 3 to 5, and the digit checked
    // next from 7 to 9.
    EXPECT_EQ(ShownColour(edit, 5), QColor(255, 0, 0));  // "ma", two further on
    EXPECT_EQ(ShownColour(edit, 9), QColor(0, 0, 255));

    // A pasted megabyte: the engine answers with its limit, the old colours stay.
    edit.moveCursor(QTextCursor::End);
    // 350000 repeats of three characters, 1050000 in all. The text before them has not moved, so
    // position 5 must still be red.
    edit.insertPlainText(QStringLiteral("+c\n").repeated(350000));
    EXPECT_EQ(ShownColour(edit, 5), QColor(255, 0, 0));
}

TEST_F(FormulaSourceEditTest, EditMenuStates)
{
    LanguageScope chinese(0);
    CRichEditFormular edit;
    edit.setPlainText(QStringLiteral("x:c"));
    // Leaves nothing to paste. The text was set as a whole and nothing has been typed, so there is
    // nothing to undo either.
    QGuiApplication::clipboard()->clear();
    std::unique_ptr<CPopupMenu> menu = edit.BuildEditMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 8);
    EXPECT_EQ(menu->TextAt(0), QStringLiteral("撤销(&U)"));
    EXPECT_EQ(menu->CommandAt(7), CAutoRichEditCtrl::kCmdSelectAll);
    // The first flag is the state expected with no selection, no edit and an empty clipboard; the
    // second is the one after all three have changed. Only select all is enabled in both.
    struct Expect {
        int id;
        bool empty, selected;
    };
    const Expect table[] = {
        {CAutoRichEditCtrl::kCmdUndo, false, true},  {CAutoRichEditCtrl::kCmdCut, false, true},
        {CAutoRichEditCtrl::kCmdCopy, false, true},  {CAutoRichEditCtrl::kCmdClear, false, true},
        {CAutoRichEditCtrl::kCmdPaste, false, true}, {CAutoRichEditCtrl::kCmdSelectAll, true, true},
    };
    for (const Expect& e : table)
        EXPECT_EQ(menu->IsCommandEnabled(e.id), e.empty) << e.id;

    // After a typed edit, with a selection and text on the clipboard.
    edit.moveCursor(QTextCursor::End);
    // Gives the undo command something to take back. The clipboard text and the selection on the
    // next lines enable the rest.
    edit.insertPlainText(QStringLiteral("+1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("h"));
    edit.selectAll();
    // Built again, because the first menu was made for the earlier state of the control.
    menu = edit.BuildEditMenu();
    for (const Expect& e : table)
        EXPECT_EQ(menu->IsCommandEnabled(e.id), e.selected) << e.id;

    // Clear acts on the selection, which still covers the whole text, so nothing is left.
    EXPECT_TRUE(edit.OnEditCommand(CAutoRichEditCtrl::kCmdClear));
    EXPECT_EQ(edit.toPlainText(), QString());
    EXPECT_TRUE(edit.OnEditCommand(CAutoRichEditCtrl::kCmdPaste));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("h"));
    QGuiApplication::clipboard()->clear();
    // With an empty clipboard the command still counts as handled and the text stays as it was.
    EXPECT_TRUE(edit.OnEditCommand(CAutoRichEditCtrl::kCmdPaste));  // swallowed
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("h"));
    // False tells the caller that the control did not take the command.
    EXPECT_FALSE(edit.OnEditCommand(32860));
}

}  // namespace
