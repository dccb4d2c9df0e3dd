#include "dialogs/indicator/formula_test_result_view.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace {

// Top of the visual line that holds `pos`, and of the line before it (0 for
// the document's first line, so that its margin shows too).
struct LineTops {
    int line = 0, before = 0;
};

int LineTop(const QTextBlock& block, int lineNumber)
{
    const int top = int(block.document()->documentLayout()->blockBoundingRect(block).top());
    const QTextLayout* lines = block.layout();
    return lines && lineNumber >= 0 && lineNumber < lines->lineCount() ? top + int(lines->lineAt(lineNumber).y()) : top;
}

LineTops LineTopsAt(const QTextDocument& doc, int pos)
{
    QTextBlock block = doc.findBlock(pos);
    doc.documentLayout()->blockBoundingRect(block);  // lays the block out
    const QTextLayout* lines = block.layout();
    const QTextLine line = lines ? lines->lineForTextPosition(pos - block.position()) : QTextLine();
    const int lineNumber = line.isValid() ? line.lineNumber() : 0;
    LineTops tops{LineTop(block, lineNumber), 0};
    int before = lineNumber - 1;
    if (before < 0) {
        block = block.previous();
        if (block.isValid()) {
            doc.documentLayout()->blockBoundingRect(block);
            before = block.layout() ? block.layout()->lineCount() - 1 : 0;
        }
    }
    if (block.isValid() && before >= 0 && !(block == doc.firstBlock() && before == 0))
        tops.before = LineTop(block, before);
    return tops;
}

void SelectInSource(QTextEdit& edit, int pos)
{
    QTextDocument& doc = *edit.document();
    pos = std::clamp(pos, 0, std::max(0, doc.characterCount() - 1));
    QScrollBar& bar = *edit.verticalScrollBar();
    const int shown = bar.value();
    QTextCursor cursor(&doc);
    cursor.setPosition(pos);
    edit.setTextCursor(cursor);
    bar.setValue(shown);  // setTextCursor scrolled as little as it could; the rule below decides
    // A line that starts right at the viewport's top is the first visible
    // one (the hit test at y 0 would give the line above it).
    const int first = LineTopsAt(doc, edit.cursorForPosition(QPoint(0, 1)).position()).line;
    const LineTops target = LineTopsAt(doc, pos);
    if (target.line > first)
        bar.setValue(target.line);
    else if (target.line < first)
        bar.setValue(target.before);
}

}  // namespace

void ApplyFormulaTestResult(const FormulaTestResult& result, const FormulaTestTargets& targets)
{
    if (targets.lineEdit && targets.lineEdit->text() != result.lineText)
        targets.lineEdit->setText(result.lineText);
    if (targets.setStatus)
        targets.setStatus(FormulaTestStatusText(result));
    switch (result.focus) {
    case FormulaTestFocus::ParamCell:
        if (targets.focusCell)
            targets.focusCell(result.focusRow, result.focusColumn);
        break;
    case FormulaTestFocus::LineText:
        if (targets.lineEdit) {
            targets.lineEdit->setFocus();
            targets.lineEdit->setCursorPosition(result.selectAt);
        }
        break;
    case FormulaTestFocus::Source:
        if (targets.source) {
            if (result.selectAt >= 0)
                SelectInSource(*targets.source, result.selectAt);
            targets.source->setFocus();
        }
        break;
    }
}
