#pragma once
// The formula editor's source control.
//
// CAutoRichEditCtrl: a plain-text edit with the right-button edit menu (menu
// 447: undo, cut, copy, paste, delete, select all), greyed as the control's
// state says, in a 10-point font.
// CRichEditFormular adds the function tip under the mouse (the word there
// against the function help table's titles) and the colouring by token
// class: the source is compiled silently on a text-only engine that records
// its tokens, and the spans of the last good compile are laid over the text
// as highlight formats. Colours never enter the document, so undo, redo and
// the clipboard see only the typed text. UI thread only.

#include "dialogs/indicator/formula_test_compile.h"
#include "shell/tip_window.h"

#include <QColor>
#include <QString>
#include <QTextEdit>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CPopupMenu;
class FormulaSourceHighlighter;

// The word of `text` covering `pos`: ASCII letters and digits; a character
// of code 0x80 or more belongs to the word and ends the scan; finance,
// dynainfo, askvol, askprice, bidvol and bidprice take their parenthesised
// argument. Spaces removed; empty at or past the end of the text.
QString FormulaWordAt(const QString& text, int pos);
// The tip for a word under the mouse ("HEAD\nREST\n"), from the first title
// of the function help table that starts with the upper-cased word followed
// by "-" or "("; empty when none matches.
QString FunctionTipText(const QString& word);

// The editor's parameter table; the colouring reads names and defaults.
using FormulaSourceParams = std::array<FormulaTestRow, FormulaTestInput::kRows>;

// A run of the text in one token class's colour.
struct FormulaColourSpan {
    int start = 0;
    int end = 0;  // exclusive
    int tokenClass = 0;
};
QColor TokenClassColour(int tokenClass);

enum class SourceColouring {
    Empty,         // nothing to compile
    Coloured,      // spans hold the new colours
    CompileError,  // or no token recorded: the old colours stay
    Refused,       // the engine refused a parameter
};
// Compiles `text` lower-cased on a text-only engine with token recording and
// the rows whose name and default are both set (names lowered in the table)
// and, after a good compile, fills `spans` with one span per coloured token
// (its offset up to the next token's, the last to the end of the text).
SourceColouring ComputeSourceColours(const QString& text, FormulaSourceParams& params,
                                     std::vector<FormulaColourSpan>& spans);

class CAutoRichEditCtrl : public QTextEdit {
public:
    static constexpr int kMenuId = 447;
    enum Command {
        kCmdClear = 57632,
        kCmdCopy = 57634,
        kCmdCut = 57635,
        kCmdPaste = 57637,
        kCmdSelectAll = 57642,
        kCmdUndo = 57643,
    };
    static constexpr int kDefaultPointSize = 10;

    explicit CAutoRichEditCtrl(QWidget* parent = nullptr);
    ~CAutoRichEditCtrl() override;

    // Menu 447 with its items enabled as the control's state says; null when
    // the language has no such menu.
    std::unique_ptr<CPopupMenu> BuildEditMenu() const;
    // Runs one command of the menu; false for another id.
    bool OnEditCommand(int id);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

class CRichEditFormular : public CAutoRichEditCtrl {
public:
    static constexpr int kTextParamRefused = 4718;

    explicit CRichEditFormular(QWidget* parent = nullptr);
    ~CRichEditFormular() override;

    QString GetWordAt(int pos) const;
    // The character under a point of the viewport; -1 when none.
    int CharFromPoint(const QPoint& viewportPoint) const;

    // Recolours the whole text with the editor's parameter table (see
    // ComputeSourceColours). A refused parameter shows message 4718 once
    // until the table changes.
    SourceColouring ColorizeSource(FormulaSourceParams& params);
    // The editor's table: colours once now (the change is not reported),
    // then after every change of the text. Null stops it.
    void ColourAsTyped(FormulaSourceParams* params);

    // The spans of the last good compile, moved along with later edits.
    const std::vector<FormulaColourSpan>& ColourSpans() const;
    CTaiTestTipWin& TipWindow() { return m_tip; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnContentsChange(int pos, int removed, int added);

    CTaiTestTipWin m_tip;
    FormulaSourceHighlighter* m_highlighter = nullptr;
    FormulaSourceParams* m_params = nullptr;
    std::optional<QString> m_refusedTable;  // the table whose refusal was shown
};
