// A test result shown in the editor's controls: the status line, the
// source scrolled to the error's line, the line edit's selection and the
// parameter cell's focus.
#include "dialogs/indicator/formula_test_result_view.h"

#include "tests/src/dialogs/indicator/dialogs_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

class FormulaTestResultViewTest : public ::testing::Test {
protected:
    FormulaTestResultViewTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_source = new QTextEdit(&m_window);
        m_line = new QLineEdit(&m_window);
        layout->addWidget(m_line);
        layout->addWidget(m_source);
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("L%1:CLOSE+%1;").arg(i, 2, 10, QLatin1Char('0'));
        m_source->setLineWrapMode(QTextEdit::NoWrap);
        m_source->setPlainText(lines.join(QLatin1Char('\n')));
        m_window.resize(300, 200);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        QCoreApplication::processEvents();
        m_targets.setStatus = [this](const QString& text) { m_status = text; };
        m_targets.source = m_source;
        m_targets.lineEdit = m_line;
        m_targets.focusCell = [this](int row, int column) { m_cells.push_back({row, column}); };
    }

    // Where a line's top stands in the source control's viewport: 0 for
    // the first line shown.
    int LineTopInView(int line) const
    {
        QTextCursor at(m_source->document());
        at.setPosition(StartOfLine(line));
        return m_source->cursorRect(at).top();
    }
    static int StartOfLine(int line) { return line * 14; }  // "Lnn:CLOSE+nn;" and its newline

    FormulaTestResult SourceError(int pos) const
    {
        FormulaTestResult r;
        r.errorPos = pos;
        r.engineMessage = QStringLiteral("engine says");
        r.selectAt = pos;
        return r;
    }

    LanguageScope m_texts{2};
    QWidget m_window;
    QTextEdit* m_source = nullptr;
    QLineEdit* m_line = nullptr;
    FormulaTestTargets m_targets;
    QString m_status;
    std::vector<std::pair<int, int>> m_cells;
};

// Down: the error's line becomes the first visible one; up: the line before
// it does; on the first visible line nothing moves.
TEST_F(FormulaTestResultViewTest, ScrollsTheSourceToTheErrorsLine)
{
    ApplyFormulaTestResult(SourceError(StartOfLine(40) + 5), m_targets);
    EXPECT_EQ(LineTopInView(40), 0);
    EXPECT_EQ(m_source->textCursor().position(), StartOfLine(40) + 5);
    EXPECT_FALSE(m_source->textCursor().hasSelection());
    EXPECT_TRUE(m_source->hasFocus());
    EXPECT_EQ(m_status, QStringLiteral("engine says"));

    ApplyFormulaTestResult(SourceError(StartOfLine(40) + 1), m_targets);
    EXPECT_EQ(LineTopInView(40), 0);

    ApplyFormulaTestResult(SourceError(StartOfLine(20)), m_targets);
    EXPECT_EQ(LineTopInView(19), 0);

    ApplyFormulaTestResult(SourceError(StartOfLine(0) + 2), m_targets);
    EXPECT_EQ(m_source->verticalScrollBar()->value(), 0);
}

// Lines are the lines on screen: in a wrapped paragraph the line before the
// error's is the wrapped line above it.
TEST_F(FormulaTestResultViewTest, CountsWrappedLines)
{
    m_source->setLineWrapMode(QTextEdit::WidgetWidth);
    m_source->setPlainText(QStringLiteral("CLOSE+OPEN+").repeated(200));
    QCoreApplication::processEvents();
    auto topInView = [this](int pos) {
        QTextCursor at(m_source->document());
        at.setPosition(pos);
        return m_source->cursorRect(at).top();
    };
    ApplyFormulaTestResult(SourceError(1500), m_targets);
    EXPECT_EQ(topInView(1500), 0);
    const int lineHeight = m_source->cursorRect().height();
    ApplyFormulaTestResult(SourceError(800), m_targets);
    EXPECT_EQ(topInView(800), lineHeight);
}

TEST_F(FormulaTestResultViewTest, PassedOrEmptySourceKeepsTheCaret)
{
    QTextCursor caret(m_source->document());
    caret.setPosition(StartOfLine(3));
    m_source->setTextCursor(caret);
    m_line->setFocus();
    FormulaTestResult passed;
    ApplyFormulaTestResult(passed, m_targets);
    EXPECT_EQ(m_status, LoadLangString(formula_test::kTextPassed));
    EXPECT_EQ(m_source->textCursor().position(), StartOfLine(3));
    EXPECT_TRUE(m_source->hasFocus());

    FormulaTestResult empty;
    empty.errorPos = 0;
    empty.textId = formula_test::kTextEmptySource;
    ApplyFormulaTestResult(empty, m_targets);
    EXPECT_EQ(m_status, LoadLangString(formula_test::kTextEmptySource));
    EXPECT_EQ(m_source->textCursor().position(), StartOfLine(3));
}

// A real test run: the line edit shows the text without spaces and the
// caret stands at the refused character; a cell error goes to the grid only.
TEST_F(FormulaTestResultViewTest, LineAndCellErrorsLeaveTheSourceAlone)
{
    m_line->setText(QStringLiteral("20 , 80"));
    FormulaTestInput input;
    input.lineText = m_line->text();
    input.source = m_source->toPlainText();
    ApplyFormulaTestResult(TestFormular(input), m_targets);
    EXPECT_EQ(m_line->text(), QStringLiteral("20,80"));
    EXPECT_EQ(m_line->cursorPosition(), 2);
    EXPECT_FALSE(m_line->hasSelectedText());
    EXPECT_TRUE(m_line->hasFocus());
    EXPECT_EQ(m_status, LoadLangString(formula_test::kTextLineChar));
    EXPECT_TRUE(m_cells.empty());

    input.lineText.clear();
    input.rows[5] = {QStringLiteral("n"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("x")};
    input.rows[0] = input.rows[1] = input.rows[2] = input.rows[3] = input.rows[4] = {
        QStringLiteral("p"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("5")};
    for (int i = 0; i < 5; ++i)
        input.rows[size_t(i)].name += QString::number(i);
    ApplyFormulaTestResult(TestFormular(input), m_targets);
    ASSERT_EQ(m_cells.size(), 1u);
    EXPECT_EQ(m_cells[0], std::make_pair(5, 3));  // row 6's default, on the second page
    EXPECT_TRUE(m_line->hasFocus());
    EXPECT_EQ(m_status, LoadLangString(formula_test::kTextNotNumber));
}

}  // namespace
}  // namespace dialogs_test
