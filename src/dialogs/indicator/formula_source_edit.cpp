/*
 * Provides the formula source edit: a plain-text control with its own context menu, and a subclass
 * that colours the source and shows a function's help under the mouse. On each edit
 * OnContentsChange first shifts the existing colour spans, then textChanged leads to
 * ColorizeSource, which compiles the text and, on success, replaces the spans and refreshes the
 * highlighter. The spans live in the highlighter, half-open and in text order, which the binary
 * searches need. Blocks are redrawn only when the hash of their spans has changed.
 */
#include "dialogs/indicator/formula_source_edit.h"

#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/function_help_table.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "ui/controls/popup_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>

namespace {

// Setting bit 0x20 folds capitals to small letters, 'A' 0x41 to 'a' 0x61, so one range test covers
// both. An underscore is not a word character.
bool IsAsciiWordChar(char16_t c) { return c < 0x80 && ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')); }

// Names whose bracketed argument belongs to the word looked up. The caller must pass the name in
// lower case.
bool TakesArgument(const QString& lowered)
{
    static const char* const kForms[] = {"finance", "dynainfo", "askvol", "askprice", "bidvol", "bidprice"};
    return std::any_of(std::begin(kForms), std::end(kForms),
                       [&](const char* form) { return lowered == QLatin1String(form); });
}

// A hash of the spans inside one block, relative to its start: a block is
// highlighted again only when it changes.
size_t BlockSpanHash(const std::vector<FormulaColourSpan>& spans, int from, int to)
{
    // Finds the first span that reaches into the block: with from 10, a span 4..10 is passed over
    // and 4..11 is taken.
    auto it = std::lower_bound(spans.begin(), spans.end(), from,
                               [](const FormulaColourSpan& s, int at) { return s.end <= at; });
    size_t hash = 1469598103934665603ull;
    for (; it != spans.end() && it->start < to; ++it) {
        // Offsets are cut to the block and counted from its start, so moving a block does not
        // change its hash: span 25..30 in a block at 20 and span 32..37 in one at 27 both give 5
        // and 10.
        const int values[3] = {std::max(it->start, from) - from, std::min(it->end, to) - from, it->tokenClass};
        for (int v : values)
            hash = (hash ^ size_t(unsigned(v))) * 1099511628211ull;
    }
    return hash;
}

// Remembers which spans a block was last drawn with. Refresh casts a block's user data to this
// type unchecked, so nothing else may attach user data to this document.
struct BlockSpanHashData : QTextBlockUserData {
    explicit BlockSpanHashData(size_t h) : hash(h) {}
    size_t hash;
};

}  // namespace

// Widens from pos in both directions over ASCII letters and digits. In "finance(7)" position 2
// gives start 0 and end 6; as the name takes an argument, end moves to the bracket at 9 and the
// whole text is returned. A character from 0x80 up stops the search but stays part of the word.
QString FormulaWordAt(const QString& text, int pos)
{
    const int length = int(text.size());
    if (pos < 0 || pos >= length)
        return {};
    int start = pos;
    for (; start >= 0; --start) {
        const char16_t c = text[start].unicode();
        if (c >= 0x80)
            break;
        if (!IsAsciiWordChar(c)) {
            ++start;
            break;
        }
    }
    // The loop leaves start at -1 when the word reaches the beginning of the text.
    start = std::max(start, 0);
    int end = pos;
    for (;; ++end) {
        if (end >= length) {
            end = length - 1;
            break;
        }
        const char16_t c = text[end].unicode();
        if (c >= 0x80)
            break;
        if (IsAsciiWordChar(c))
            continue;
        --end;
        if (end >= start && TakesArgument(text.mid(start, end - start + 1).toLower())) {
            // Without a closing bracket the word runs to the end of the text.
            const int close = int(text.indexOf(QLatin1Char(')'), end));
            end = close >= 0 ? close : length - 1;
        }
        break;
    }
    // Reached when pos is on a separator: on a '(' at 2, start becomes 3 and end 1, so there is no
    // word.
    if (end < start)
        return {};
    return text.mid(start, end - start + 1).remove(QLatin1Char(' '));
}

QString FunctionTipText(const QString& word)
{
    if (word.isEmpty())
        return {};
    const QString upper = word.toUpper();
    const int n = int(upper.size());
    for (const FunctionHelpRecord& record : FunctionHelpTable()) {
        const QString& title = record.title;
        // The length test also makes title[n] below a valid index.
        if (title.size() <= n || !title.startsWith(upper))
            continue;
        // The name must end where the word ends: "MA" accepts a title starting "MA(" or "MA-" but
        // not one starting "MAX". The first matching record wins.
        const QChar next = title[n];
        if (next != QLatin1Char('-') && next != QLatin1Char('('))
            continue;
        // A title "MA(X,N)---text" gives the head "MA(X,N)" and the rest "text". Without the three
        // dashes the word itself is the head and the full title follows.
        const int split = int(title.indexOf(QLatin1String("---")));
        const QString head = split >= 0 ? title.left(split) : upper;
        const QString rest = split >= 0 ? title.mid(split + 3) : title;
        return head + QLatin1Char('\n') + rest + QLatin1Char('\n');
    }
    return {};
}

// Classes outside 0 to 5 are black. ComputeSourceColours lets kinds up to 9 through, so 6 to 9 get
// spans but are drawn black.
QColor TokenClassColour(int tokenClass)
{
    static const QColor kColours[6] = {QColor(0, 0, 255), QColor(0, 150, 0), QColor(120, 0, 0),
                                       QColor(255, 0, 0), QColor(0, 255, 255), QColor(0, 0, 120)};
    return tokenClass >= 0 && tokenClass < 6 ? kColours[tokenClass] : QColor(0, 0, 0);
}

SourceColouring ComputeSourceColours(const QString& text, FormulaSourceParams& params,
                                     std::vector<FormulaColourSpan>& spans)
{
    // The spans are written only when the result is Coloured; the other results leave the caller's
    // vector as it was.
    if (text.isEmpty())
        return SourceColouring::Empty;
    BarlessFormulaEngine barless(text.toLower());
    CFormularCompute& engine = barless.engine;
    engine.wantTokenInfo = 1;
    // The parameters go in before Compile, so that the source can refer to them by name. The first
    // one refused ends the attempt.
    for (FormulaTestRow& row : params) {
        if (AddTableParameter(engine, row.name, row.defaultValue) != 0)
            return SourceColouring::Refused;
    }
    engine.Compile();
    if (engine.errorPos != -1 || engine.tokenInfoCount <= 0)
        return SourceColouring::CompileError;
    const int length = int(text.size());
    // With the recording full the last token's end is unknown: it stays
    // uncoloured with the rest rather than colouring the rest in its class.
    const int count = engine.tokenInfoCount - (engine.tokenInfoCount >= CFormularComputeParent::kMaxTokenInfo ? 1 : 0);
    spans.clear();
    spans.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const FormulaTokenInfo& token = engine.tokenInfo[i];
        // A token dropped here still marks the end of the one before it, because next is read from
        // the recording without regard to its kind.
        if (token.kind < 0 || token.kind > 9)
            continue;
        const int start = std::clamp(token.pos, 0, length);
        // A token lasts until the next one starts, so blanks between them belong to the earlier.
        // Tokens at 0 and 3 in a text of 8 give spans 0..3 and 3..8. Clamping turns positions out
        // of range or order into empty spans, which are dropped.
        const int next = i + 1 < engine.tokenInfoCount ? engine.tokenInfo[i + 1].pos : length;
        const int end = std::clamp(next, start, length);
        if (end > start)
            spans.push_back({start, end, token.kind});
    }
    return SourceColouring::Coloured;
}

// Lays the spans over the blocks as highlight formats (kept in the layout,
// not in the document).
class FormulaSourceHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    // Replaced by ColorizeSource and shifted by OnContentsChange. Must stay sorted and free of
    // overlaps.
    std::vector<FormulaColourSpan> spans;

    // Highlights again the blocks whose spans differ from what they show.
    // The document would report each as a change of the text: it is not one.
    void Refresh()
    {
        // Without this a redraw could raise textChanged, whose handler calls ColorizeSource and so
        // comes back here.
        const QSignalBlocker quiet(document());
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const auto* shown = static_cast<BlockSpanHashData*>(block.userData());
            const size_t hash = BlockSpanHash(spans, block.position(), block.position() + block.length());
            if (!shown || shown->hash != hash)
                rehighlightBlock(block);
        }
    }

protected:
    // Runs for Refresh and also when Qt redraws an edited block by itself, so the hash is stored
    // here and covers both.
    void highlightBlock(const QString& text) override
    {
        const int from = currentBlock().position();
        // The extra 1 counts the block separator, as block.length() does in Refresh; with
        // different ranges the two hashes could disagree and the block would be redrawn each time.
        const int to = from + int(text.size()) + 1;
        // The block takes ownership of the object and deletes the one it had.
        setCurrentBlockUserData(new BlockSpanHashData(BlockSpanHash(spans, from, to)));
        auto it = std::lower_bound(spans.begin(), spans.end(), from,
                                   [](const FormulaColourSpan& s, int at) { return s.end <= at; });
        for (; it != spans.end() && it->start < to; ++it) {
            const int start = std::max(it->start, from) - from;
            const int end = std::min(it->end, to) - from;
            setFormat(start, end - start, TokenClassColour(it->tokenClass));
        }
    }
};

CAutoRichEditCtrl::CAutoRichEditCtrl(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    QFont font = this->font();
    font.setPointSize(kDefaultPointSize);
    setFont(font);
    document()->setDefaultFont(font);
}

CAutoRichEditCtrl::~CAutoRichEditCtrl() = default;

// Returns null when the menu or its first submenu cannot be had; contextMenuEvent then falls back
// to Qt's own menu. The enabled states are a snapshot, so the menu is built afresh for each
// opening.
std::unique_ptr<CPopupMenu> CAutoRichEditCtrl::BuildEditMenu() const
{
    const LangMenu* source = LoadLangMenu(kMenuId);
    if (!source)
        return nullptr;
    std::unique_ptr<CPopupMenu> all = CPopupMenu::FromLangMenu(*source);
    std::unique_ptr<CPopupMenu> menu = all ? all->DetachAt(0) : nullptr;
    if (!menu)
        return nullptr;
    const bool selected = textCursor().hasSelection();
    menu->EnableCommand(kCmdUndo, document()->isUndoAvailable());
    menu->EnableCommand(kCmdCut, selected);
    menu->EnableCommand(kCmdCopy, selected);
    menu->EnableCommand(kCmdClear, selected);
    menu->EnableCommand(kCmdPaste, canPaste());
    menu->EnableCommand(kCmdSelectAll, true);
    return menu;
}

bool CAutoRichEditCtrl::OnEditCommand(int id)
{
    switch (id) {
    case kCmdClear:
        textCursor().removeSelectedText();
        return true;
    case kCmdCopy:
        copy();
        return true;
    case kCmdCut:
        cut();
        return true;
    case kCmdPaste:
        // Tested again, since a caller can send the command without having built the menu.
        if (canPaste())
            paste();
        return true;
    case kCmdSelectAll:
        selectAll();
        return true;
    case kCmdUndo:
        undo();
        return true;
    default:
        return false;
    }
}

void CAutoRichEditCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<CPopupMenu> model = BuildEditMenu();
    if (!model) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    model->FillQMenu(&menu, nullptr);
    // Right-aligned to the cursor.
    const QPoint at = event->globalPos() - QPoint(menu.sizeHint().width(), 0);
    // exec returns null when the menu is dismissed. The action's data holds the command id.
    if (QAction* chosen = menu.exec(at))
        OnEditCommand(chosen->data().toInt());
    event->accept();
}

// The clipboard gets the plain text only: the colours are the control's
// display, not the formula.
QMimeData* CAutoRichEditCtrl::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}

// Qt asks this for pasting and dropping, and canPaste depends on it too, so content without text
// also disables the paste command.
bool CAutoRichEditCtrl::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void CAutoRichEditCtrl::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        textCursor().insertText(source->text());
}

CRichEditFormular::CRichEditFormular(QWidget* parent) : CAutoRichEditCtrl(parent)
{
    m_tip.Create(this);
    // Without tracking, Qt sends move events only while a button is held and no tip would appear
    // on hovering.
    viewport()->setMouseTracking(true);
    // Spans move with the text before the highlighter redraws the changed
    // block (this connection is made before the highlighter's), so a compile
    // error keeps the colours where they were.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int pos, int removed, int added) { OnContentsChange(pos, removed, added); });
    m_highlighter = new FormulaSourceHighlighter(document());
    // Does nothing until ColourAsTyped supplies a parameter table.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_params)
            ColorizeSource(*m_params);
    });
}

CRichEditFormular::~CRichEditFormular() = default;

QString CRichEditFormular::GetWordAt(int pos) const { return FormulaWordAt(toPlainText(), pos); }

// Returns the character under the point, or -1. The hit test alone gives the nearest cursor
// position, which over the right half of a character is already the next one, so the line
// containing the point is asked again with CursorOnCharacter.
int CRichEditFormular::CharFromPoint(const QPoint& viewportPoint) const
{
    // Scroll offsets turn viewport coordinates into document coordinates.
    const QPointF at = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const int near = layout->hitTest(at, Qt::FuzzyHit);
    if (near < 0)
        return -1;
    const QTextBlock block = document()->findBlock(near);
    const QTextLayout* textLayout = block.layout();
    if (!textLayout)
        return near;
    const QPointF inBlock = at - layout->blockBoundingRect(block).topLeft();
    for (int i = 0; i < textLayout->lineCount(); ++i) {
        const QTextLine line = textLayout->lineAt(i);
        if (inBlock.y() >= line.y() && inBlock.y() < line.y() + line.height())
            return block.position() + line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
    }
    return near;
}

void CRichEditFormular::mouseMoveEvent(QMouseEvent* event)
{
    CAutoRichEditCtrl::mouseMoveEvent(event);
    if (!hasFocus()) {
        m_tip.Hide();
        return;
    }
    const QString text = toPlainText();
    const int pos = CharFromPoint(event->position().toPoint());
    QString tip;
    if (pos >= 0 && pos < text.size()) {
        const QString word = FormulaWordAt(text, pos);
        // FormulaWordAt removes blanks but not tabs or line ends, which an unclosed argument can
        // run into.
        int end = int(word.size());
        while (end > 0 && word[end - 1].isSpace())
            --end;
        tip = FunctionTipText(word.left(end));
    }
    if (tip.isEmpty()) {
        m_tip.Hide();
        return;
    }
    m_tip.ShowTipAt(tip, viewport()->mapTo(this, event->position().toPoint()));
}

SourceColouring CRichEditFormular::ColorizeSource(FormulaSourceParams& params)
{
    std::vector<FormulaColourSpan> spans;
    const SourceColouring result = ComputeSourceColours(toPlainText(), params, spans);
    if (result == SourceColouring::Refused) {
        // Once per table: a box per keystroke would make typing impossible.
        QString table;
        for (const FormulaTestRow& row : params)
            table += row.name + QLatin1Char('\t') + row.defaultValue + QLatin1Char('\n');
        if (m_refusedTable != table) {
            m_refusedTable = table;
            ShowMessageBox(LoadLangString(kTextParamRefused), 0, this);
        }
        return result;
    }
    if (result != SourceColouring::Coloured)
        return result;
    // A table that was accepted clears the memory, so refusing the earlier one again shows the
    // message again.
    m_refusedTable.reset();
    m_highlighter->spans = std::move(spans);
    m_highlighter->Refresh();
    return result;
}

// Only the pointer is kept, and each later text change uses it, so the table must live as long as
// it is set here. Null stops the colouring and leaves the present colours.
void CRichEditFormular::ColourAsTyped(FormulaSourceParams* params)
{
    m_params = params;
    if (params)
        ColorizeSource(*params);
}

const std::vector<FormulaColourSpan>& CRichEditFormular::ColourSpans() const { return m_highlighter->spans; }

void CRichEditFormular::OnContentsChange(int pos, int removed, int added)
{
    if (removed == 0 && added == 0)
        return;
    // Positions before the change stay, those behind it shift by added - removed, and those inside
    // the removed text go to the end of the insertion. Inserting 2 characters at 5 turns 2..5 into
    // 2..7 and 5..8 into 7..10, so new text first takes the colour of the token before it.
    const auto move = [&](int at) { return at < pos ? at : at >= pos + removed ? at + added - removed : pos + added; };
    std::vector<FormulaColourSpan>& spans = m_highlighter->spans;
    std::vector<FormulaColourSpan> kept;
    kept.reserve(spans.size());
    for (const FormulaColourSpan& span : spans) {
        const FormulaColourSpan moved{move(span.start), move(span.end), span.tokenClass};
        // A span wholly inside removed text collapses and is dropped: deleting 5..9 moves both
        // ends of 6..8 to 5.
        if (moved.end > moved.start)
            kept.push_back(moved);
    }
    spans = std::move(kept);
}
