/*
 * Paints and measures grid cells, keeps their attributes and mouse state, and serves their memory
 * from per-thread pools. What a cell leaves unset comes from the grid's default cell for its kind
 * of row and column, so a cell without a grid cannot be drawn. Draw works from the bottom up, from
 * background through lines, images and text to the hover frame, and narrows one rectangle on the
 * way. The extent methods must allow for the margins and gaps Draw uses. The mouse handlers set
 * the state that the next Draw reads.
 */
#include "ui/grid/grid_cell.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_kept_text.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRID_CELL_POOL 0  // the sanitizers watch each cell's own allocation
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GRID_CELL_POOL 0
#endif
#endif
#ifndef GRID_CELL_POOL
#define GRID_CELL_POOL 1
#endif

// Free cells by size in steps of 16 bytes, and the rest of the last block.
struct CellPool {
    static constexpr std::size_t kStep = 16, kLargest = 1024, kBlock = 64 * 1024;
    void* free[kLargest / kStep + 1] = {};
    char* next = nullptr;
    std::size_t left = 0;
};
thread_local CellPool t_cellPool;  // trivially destroyed: blocks outlive threads' cells

}  // namespace

void* CGridCellBase::operator new(std::size_t size)
{
    // Rounds up to a multiple of 16, which divided by 16 gives the list index: 200 bytes become
    // 208 and use list 13, and the largest pooled size, 1024, uses list 64, the last in the array.
    const std::size_t rounded = (size + CellPool::kStep - 1) & ~(CellPool::kStep - 1);
    if (!GRID_CELL_POOL || rounded > CellPool::kLargest)
        return ::operator new(size);
    CellPool& pool = t_cellPool;
    void*& head = pool.free[rounded / CellPool::kStep];
    // The first bytes of a free cell hold the pointer to the next free one, so taking a cell moves
    // that link into the head.
    if (head) {
        void* p = head;
        head = *static_cast<void**>(p);
        return p;
    }
    if (pool.left < rounded) {
        // The tail of the old block serves smaller cells later on.
        while (pool.left >= CellPool::kStep) {
            // Blocks and the pieces cut from them are multiples of 16, and the tail here is
            // shorter than a request of at most 1024, so one pass files it whole: 96 bytes left
            // over go to list 6. The cap keeps the index inside the array.
            const std::size_t piece = std::min(pool.left & ~(CellPool::kStep - 1), CellPool::kLargest);
            void*& list = pool.free[piece / CellPool::kStep];
            *reinterpret_cast<void**>(pool.next) = list;
            list = pool.next;
            pool.next += piece;
            pool.left -= piece;
        }
        pool.next = static_cast<char*>(::operator new(CellPool::kBlock));
        pool.left = CellPool::kBlock;
    }
    void* p = pool.next;
    pool.next += rounded;
    pool.left -= rounded;
    return p;
}

void CGridCellBase::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    // The virtual destructor makes size that of the real class even when deleting through a base
    // pointer, so the rounding finds the list operator new used. A cell deleted on another thread
    // joins that thread's list.
    const std::size_t rounded = (size + CellPool::kStep - 1) & ~(CellPool::kStep - 1);
    // Must stay the same test as in operator new, or memory cut from a block would reach the
    // general allocator.
    if (!GRID_CELL_POOL || rounded > CellPool::kLargest) {
        ::operator delete(p);
        return;
    }
    void*& head = t_cellPool.free[rounded / CellPool::kStep];
    *static_cast<void**>(p) = head;
    head = p;
}

namespace {

// The measurements of the live GridTextMeasureScope: advances by font and
// text (the font's value: a virtual grid's cell may change its font in
// place between rows); null when none lives.
QHash<std::pair<QFont, QString>, int>* g_textAdvances = nullptr;

int TextAdvance(const QFontMetrics& fm, const QFont& font, const QString& text)
{
    if (!g_textAdvances)
        return fm.horizontalAdvance(text);
    const auto key = std::make_pair(font, text);
    auto it = g_textAdvances->constFind(key);
    if (it == g_textAdvances->constEnd())
        it = g_textAdvances->insert(key, fm.horizontalAdvance(text));
    return it.value();
}

}  // namespace

GridTextMeasureScope::GridTextMeasureScope()
{
    // A nested scope finds the table in place and leaves m_owner false, so its end does not delete
    // measurements the outer scope still uses. The outermost scope must therefore end last.
    if (!g_textAdvances) {
        g_textAdvances = new QHash<std::pair<QFont, QString>, int>();
        m_owner = true;
    }
}

GridTextMeasureScope::~GridTextMeasureScope()
{
    if (m_owner) {
        delete g_textAdvances;
        g_textAdvances = nullptr;
    }
}

namespace {

constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kSortArrowColour = RGB(213, 135, 19);

using SolidUnder = GridTextUnder;

void DrawCellText(paint::Dc* dc, CGridCtrl* grid, const QString& text, const paint::Rect& rect, uint32_t format,
                  const SolidUnder* under)
{
    DrawKeptText(dc, GridKeptText{grid->TextCache(), grid->PriceGlyphs(), &grid->TextImageCache(), grid->AddsTextPictures()},
                 text, rect, format, under);
}

// A keyed copy of part of a picture at its own size.
void DrawKeyed(paint::Dc* dc, const QImage* image, int x, int y, const QRect& src, COLORREF key)
{
    DrawNineGridBitmap(dc, image, paint::Rect(x, y, x + src.width(), y + src.height()), src, false, 0, 0, true, key);
}

}  // namespace

LogFontRecord SystemMessageFont() { return MakeLogFont(QStringLiteral("Microsoft Sans Serif"), -12, 400, 1); }

// ---- CGridCellBase ----

const CGridDefaultCell* CGridCellBase::GetDefaultCell() const
{
    // The result is null while the cell has no grid, so callers test it before use.
    const CGridCtrl* grid = GetGrid();
    if (!grid)
        return nullptr;
    return grid->GetDefaultCell(IsFixedRow(), IsFixedCol());
}

const QFont* CGridCellBase::GetFontObject() const
{
    // An own font needs the grid's cache. Without a grid the code falls through to the default
    // cell, which is then missing too, and the result is null.
    if (!IsDefaultFont()) {
        if (CGridCtrl* grid = GetGrid())
            return grid->CachedFont(*GetFont());
    }
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFontObject() : nullptr;
}

void CGridCellBase::SetSplitText(const QString& separator, COLORREF c1, COLORREF c2, uint32_t f1, uint32_t f2)
{
    m_strSplit = separator;
    m_crSplit1 = c1;
    m_crSplit2 = c2;
    m_nSplitFormat1 = f1;
    m_nSplitFormat2 = f2;
    m_bSplitText = true;
}

void CGridCellBase::SetNumericEdit(bool numeric, const CellEditFormat* format, bool spin, const CellSpinRange* range)
{
    m_bNumeric = numeric;
    m_bSpin = spin;
    // A null format keeps the one set before. A range is taken over only together with spin, and
    // an earlier range stays stored when spin is turned off. The existing objects are reused
    // rather than allocated again.
    if (format) {
        if (!m_pEditFormat)
            m_pEditFormat = std::make_unique<CellEditFormat>();
        *m_pEditFormat = *format;
    }
    if (spin && range) {
        if (!m_pSpinRange)
            m_pSpinRange = std::make_unique<CellSpinRange>();
        *m_pSpinRange = *range;
    }
}

// Copies the attributes listed here and no decorations: icon, check box, toggle picture, split
// text and tip stay as they were in the target, and so do its coordinates. A default font is
// passed as null, so the copy goes on following its default cell instead of owning a font.
void CGridCellBase::CopyFrom(const CGridCellBase& other)
{
    if (&other == this)
        return;
    SetGrid(other.GetGrid());
    SetText(other.GetText());
    SetImage(other.GetImage());
    SetData(other.GetData());
    SetState(other.GetState());
    SetFormat(other.GetFormat());
    SetTextClr(other.GetTextClr());
    SetBackClr(other.GetBackClr());
    SetSelBackClr(other.GetSelBackClr());
    SetFont(other.IsDefaultFont() ? nullptr : other.GetFont());
    SetMargin(other.GetMargin());
}

// Returns the state bits and decorations to their initial values so that a cell can be used again.
// Clearing the state also drops the fixed flags, which choose the default cell, so a fixed cell
// needs them set again. An open editor is not touched.
void CGridCellBase::Reset()
{
    m_nState = 0;
    m_bButtonFace = m_bChanged = false;
    m_nMouseState = 0;
    m_bCheckBox = m_bCheckDisabled = m_bHandCursor = false;
    m_nMarkColour = -1;
    m_pCellBitmap = nullptr;
    m_bSelectionShown = true;
    m_bCellBitmapCentred = false;
    m_pIcon = nullptr;
    m_bIconFirst = true;
    m_pSkinBitmap = nullptr;
    m_bSkinAlpha = false;
    m_strTip.clear();
    m_nToggleTag = 0;
    m_pToggleStrip = nullptr;
    m_nToggleCount = 0;
    m_bToggleVertical = true;
    m_bToggled = false;
    m_bSplitText = false;
    m_strSplit.clear();
    m_crSplit1 = m_crSplit2 = 0;
    m_nSplitFormat1 = m_nSplitFormat2 = 0x8024;
    m_bNumeric = m_bSpin = false;
    m_pEditFormat.reset();
    m_pSpinRange.reset();
    m_pLeftImage = m_pRightImage = nullptr;
    m_nArrowFlag = 0;
    m_bMouseMovePic = false;
    m_crMouseFrame = CLR_DEFAULT;
    m_userData = {};
}

// Moves the left edge past the cell's image, if its index is valid: with a margin of 3 and an
// image 16 wide, the text starts 20 pixels further right. Without a grid, an image list or a valid
// index the rectangle stays as it is.
void CGridCellBase::GetTextRect(paint::Rect& rect) const
{
    const CGridCtrl* grid = GetGrid();
    const int image = GetImage();
    if (grid && grid->GetImageList() && image >= 0 && image < static_cast<int>(grid->GetImageList()->size()))
        rect.left += GetMargin() + (*grid->GetImageList())[image].width() + 1;
}

// The cell's own strip goes before the grid's. A button-face cell must have a grid when this is
// called, since the fallback reads from it; PaintsWholeSlot tests that first.
const QImage* CGridCellBase::ButtonFaceStrip() const
{
    if (!m_bButtonFace)
        return nullptr;
    const QImage* strip = m_pSkinBitmap;
    if (!strip)
        strip = GetGrid()->GetSkinBitmap();
    return strip && !strip->isNull() ? strip : nullptr;
}

bool CGridCellBase::PaintsWholeSlot(int row, const paint::Rect& rect) const
{
    const CGridCtrl* grid = GetGrid();
    // A button face fills only rect, without the extra pixel right and down, so it cannot promise
    // the whole slot. A cell that is focused but not selected and has no colour of its own does
    // not count either, as its fill depends on the erase argument.
    if (!grid || rect.IsEmpty() || !GetDefaultCell() || ButtonFaceStrip() ||
        (m_pCellBitmap && !m_pCellBitmap->isNull()))
        return false;
    // Draw's plain branch fills when it erases or shows the selection.
    return IsSelected() || GetBackClr() != CLR_DEFAULT ||
           (grid->m_bParityRowColours && row >= grid->GetFixedRowCount());
}

bool CGridCellBase::Draw(paint::Dc* dc, int row, int col, paint::Rect rect, bool erase)
{
    CGridCtrl* grid = GetGrid();
    if (!grid || !dc || !dc->IsValid() || rect.IsEmpty())
        return false;
    const CGridDefaultCell* def = GetDefaultCell();
    if (!def)
        return false;
    // Kept because rect is narrowed by margins, check box and image below, while the hover
    // decorations at the end need the full cell.
    const paint::Rect cellRect = rect;
    // The early returns lie above this point, so the text colour, font and background mode saved
    // here are put back on every path that changes them.
    const COLORREF oldText = dc->GetTextColor();
    const QFont oldFont = dc->GetFont();
    const int oldBkMode = dc->SetBkMode(paint::TRANSPARENT);

    COLORREF textClr = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
    // For a selected cell the grid's colour wins over the cell's own and the default; CLR_DEFAULT
    // from the grid leaves the choice made above.
    if (IsSelected()) {
        const COLORREF selFg = grid->GetItemSelectedFgColour(row, col);
        if (selFg != CLR_DEFAULT)
            textClr = selFg;
    }
    COLORREF backClr, selBackClr;
    // The two background colours go in pairs: a cell with its own background also uses its own
    // selected colour, otherwise both come from the default cell. A cell's selected colour thus
    // has no effect here until its background is set.
    if (GetBackClr() == CLR_DEFAULT) {
        backClr = def->GetBackClr();
        selBackClr = def->GetSelBackClr();
        // Parity counts from the top of the grid, fixed rows included: below two fixed rows the
        // first data row is row 2 and takes the even colour.
        if (grid->m_bParityRowColours && row >= grid->GetFixedRowCount()) {
            backClr = (row % 2) ? grid->m_crOddRow : grid->m_crEvenRow;
            erase = true;
        }
    } else {
        backClr = GetBackClr();
        selBackClr = GetSelBackClr();
        erase = true;
    }
    // Remembered because backClr is overwritten with the selected colour when the cell is both
    // focused and selected.
    const COLORREF plainBackClr = backClr;

    // The alpha flag is chosen along with the strip it belongs to, so a cell's own strip is not
    // drawn with the grid's setting.
    const QImage* strip = m_pSkinBitmap;
    bool skinAlpha = m_bSkinAlpha;
    if (!strip) {
        strip = grid->GetSkinBitmap();
        skinAlpha = grid->m_bSkinWhiteKey;
    }
    // The extra pixel right and down is where fixed cells draw their right and bottom lines.
    const paint::Rect grown(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    // Set while nothing but one solid fill lies under the text.
    std::optional<SolidUnder> under;

    if (m_bButtonFace && strip && !strip->isNull()) {
        if (erase) {
            dc->FillSolidRect(rect, backClr);
            const int h = strip->height();
            QRect src;
            // The slice height is the difference of two rounded edges, so the slices meet without
            // gaps and use the full strip: at a height of 90, four slices start at 0, 22, 45 and
            // 67. Part 3 exists only in a four-picture strip and shows the disabled look, whatever
            // the mouse state.
            if (IsFourStateSkin()) {
                const int part = IsSkinDisabled() ? 3 : m_nMouseState;
                src = QRect(0, part * h / 4, strip->width(), (part + 1) * h / 4 - part * h / 4);
            } else {
                src = QRect(0, m_nMouseState * h / 3, strip->width(), (m_nMouseState + 1) * h / 3 - m_nMouseState * h / 3);
            }
            DrawNineGridBitmap(dc, strip, rect, src, skinAlpha, 8, 8, !skinAlpha, kMagenta);
        }
        dc->SetTextColor(textClr);
    } else if (m_pCellBitmap && !m_pCellBitmap->isNull()) {
        if (erase)
            dc->FillSolidRect(grown, backClr);
        const QRect src = m_pCellBitmap->rect();
        if (m_bCellBitmapCentred)
            DrawKeyed(dc, m_pCellBitmap, rect.left + (rect.Width() - src.width()) / 2,
                      rect.top + (rect.Height() - src.height()) / 2, src, kMagenta);
        else
            DrawNineGridBitmap(dc, m_pCellBitmap, rect, src, false, 8, 8, true, kMagenta);
        dc->SetTextColor(textClr);
    } else {
        // Each fill replaces the record, so it describes the last colour painted. Anything drawn
        // later that is not one solid colour must reset it, or the text would be drawn for a
        // background that is no longer there.
        const auto fill = [&](const paint::Rect& r, COLORREF c) {
            dc->FillSolidRect(r, c);
            under = SolidUnder{r.ToQRect(), c};
        };
        // A selected cell without focus is filled regardless of erase. A focused one is filled if
        // erase is set or it is selected, so focus alone brings no colour of its own.
        if (!IsFocused() && !IsSelected()) {
            if (erase)
                fill(grown, backClr);
        } else if (!IsFocused()) {
            fill(grown, selBackClr);
        } else {
            if (IsSelected()) {
                backClr = selBackClr;
                erase = true;
            }
            if (erase)
                fill(grown, backClr);
        }
        dc->SetTextColor(textClr);
        // Paints the unselected colour over the selection fill, for cells that must not look
        // selected.
        if (!m_bSelectionShown && erase)
            fill(grown, plainBackClr);
        // Comes last so that the highlight covers both the normal and the selected colour. It
        // fills rect only, and the record for the text shrinks with it.
        if (m_bChanged && erase)
            fill(rect, grid->m_crHighlight);
    }

    // Fixed cells draw their own lines.
    if (IsFixed() && grid->GetGridLines() != 0) {
        const unsigned lines = grid->GetGridLines();
        const COLORREF lineClr = row < grid->GetFixedRowCount() ? grid->m_crFixedLineColour : grid->m_crGridLineColour;
        const paint::Pen old = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, lineClr});
        // Bits 2 and 8 ask for vertical lines in fixed rows and fixed columns, bits 1 and 4 for
        // horizontal ones. A cell draws its right and bottom edges; column 0 adds the left edge
        // and row 0 the top one, having no neighbour there to draw it.
        if ((IsFixedRow() && (lines & 2)) || (IsFixedCol() && (lines & 8))) {
            dc->MoveTo(rect.right, rect.top);
            dc->LineTo(rect.right, rect.bottom + 1);
            if (col == 0) {
                dc->MoveTo(rect.left, rect.top);
                dc->LineTo(rect.left, rect.bottom + 1);
            }
        }
        if ((IsFixedRow() && (lines & 1)) || (IsFixedCol() && (lines & 4))) {
            dc->MoveTo(rect.left - 1, rect.bottom);
            dc->LineTo(rect.right + 1, rect.bottom);
            if (row == 0) {
                dc->MoveTo(rect.left - 1, rect.top);
                dc->LineTo(rect.right + 1, rect.top);
            }
        }
        dc->SelectPen(old);
        // Leaves the line pixels out of the solid area: a cell from 10 to 60 keeps 11 to 59, clear
        // of the lines at 10 and 60.
        if (under)
            under->rect &= QRect(rect.left + 1, rect.top + 1, rect.Width() - 1, rect.Height() - 1);
    }

    // Must precede the GetTextExtent calls below, which place the arrow, icon and mark by the
    // width of the text in the selected font.
    if (const QFont* font = GetFontObject())
        dc->SelectFont(*font);

    const std::vector<QImage>* images = grid->GetImageList();
    const int image = GetImage();
    if (images && image >= 0 && image < static_cast<int>(images->size())) {
        const QImage& img = (*images)[image];
        // Centres the image in the cell; in a direction where it does not fit, it starts at the
        // left or top edge instead.
        const int x = rect.Width() > img.width() ? rect.left + (rect.Width() - img.width()) / 2 : rect.left;
        const int y = rect.Height() > img.height() ? rect.top + (rect.Height() - img.height()) / 2 : rect.top;
        dc->DrawImage(x, y, img);
        under.reset();
    }

    const int margin = GetMargin();
    rect.left += margin;
    rect.right -= margin;
    rect.right += 1;
    rect.bottom += 1;

    const QString text = GetText();
    const uint32_t format = GetFormat();
    if (grid->m_bSortOnClick && grid->m_bShowSortArrow && col == grid->GetSortColumn() && row == grid->m_nTitleRow) {
        const int textWidth = dc->GetTextExtent(text).width();
        paint::Rect arrow(rect.left + textWidth + 1, rect.top + 1, rect.right, rect.bottom);
        dc->SetTextColor(kSortArrowColour);
        dc->DrawText(grid->GetSortAscending() ? QStringLiteral("\u2191") : QStringLiteral("\u2193"), arrow,
                     format | paint::DT_NOPREFIX);
        under.reset();
    }

    const QImage* checks = grid->GetCheckBoxStrip();
    if (m_bCheckBox && checks && !checks->isNull()) {
        // The strip holds three pictures side by side: checked, unchecked and disabled, the last
        // winning over the check state. In a strip 48 wide, an unchecked box is copied from x 16
        // to 32, and the text area then moves 18 pixels right.
        const int w = checks->width() / 3;
        const int pic = m_bCheckDisabled ? 2 : ((GetState() & GVIS_CHECKED) ? 0 : 1);
        int x = rect.left;
        if (text.isEmpty() && (format & paint::DT_CENTER))
            x += (rect.Width() - checks->width()) / 2 + 2;
        // The box stands at the bottom of the cell; the maximum with rect.top below keeps a tall
        // one from starting above it.
        const int y = rect.bottom - checks->height() - 1;
        dc->DrawImage(paint::Rect(x, std::max(rect.top, y), x + w, std::max(rect.top, y) + checks->height()), *checks,
                      QRect(pic * w, 0, w, checks->height()));
        rect.left += w + 2;
        under.reset();
    }

    GetTextRect(rect);
    rect.right += 1;
    rect.bottom += 1;

    // Without this flag an ampersand in the text would be taken as a mnemonic prefix and not be
    // drawn as itself.
    const uint32_t textFormat = format | paint::DT_NOPREFIX;
    if (m_pIcon && !m_pIcon->isNull()) {
        const int iw = m_pIcon->width(), ih = m_pIcon->height();
        const int iy = rect.top + (rect.Height() - ih) / 2;
        const int tw = dc->GetTextExtent(text).width();
        // Icon and text are placed as one block with a gap of 6. An icon 16 wide and a text of 40
        // make 62; centred in a width of 100 with the icon first, the icon starts at 19 and the
        // text at 41. A block that does not fit starts 3 pixels from the left, so its beginning
        // stays visible.
        const int block = iw + tw + 6;
        int iconX, textLeft;
        if (m_bIconFirst) {
            if (format & paint::DT_CENTER)
                iconX = block <= rect.Width() ? rect.left + (rect.Width() - block) / 2 : rect.left + 3;
            else if (format & paint::DT_RIGHT)
                iconX = block <= rect.Width() ? rect.right - block : rect.left + 3;
            else
                iconX = rect.left + 3;
            textLeft = iconX + iw + 6;
        } else {
            textLeft = rect.left + 3;
            if ((format & paint::DT_CENTER) && block <= rect.Width())
                textLeft = rect.left + (rect.Width() - block) / 2;
            else if ((format & paint::DT_RIGHT) && block <= rect.Width())
                textLeft = rect.right - tw;
            iconX = (format & paint::DT_RIGHT) && block <= rect.Width() ? textLeft - 6 - iw : textLeft + tw + 6;
        }
        DrawKeyed(dc, m_pIcon, iconX, iy, m_pIcon->rect(), kMagenta);
        paint::Rect tr(textLeft, rect.top, m_bIconFirst ? rect.right : textLeft + tw + 1, rect.bottom);
        // The alignment is already worked into tr, so the centre and right flags are taken out;
        // left in, they would shift the text a second time.
        dc->DrawText(text, tr, (textFormat & ~(paint::DT_CENTER | paint::DT_RIGHT)));
    } else if (m_pToggleStrip && !m_pToggleStrip->isNull() && m_nToggleCount > 0) {
        const int pw = m_bToggleVertical ? m_pToggleStrip->width() : m_pToggleStrip->width() / m_nToggleCount;
        const int ph = m_bToggleVertical ? m_pToggleStrip->height() / m_nToggleCount : m_pToggleStrip->height();
        // Uses the first two pictures of the strip, whatever its count; with a single picture both
        // states look the same.
        const int index = m_bToggled && m_nToggleCount > 1 ? 1 : 0;
        const QRect src = m_bToggleVertical ? QRect(0, index * ph, pw, ph) : QRect(index * pw, 0, pw, ph);
        DrawKeyed(dc, m_pToggleStrip, rect.right - 10 - pw, rect.top + (rect.Height() - ph) / 2, src, 0xFFFFFF);
        dc->DrawText(text, rect, textFormat);
    } else if (m_bSplitText) {
        // With the separator "/", the text "12/34" gives "12" and "34", the separator itself being
        // dropped. If it is empty or not found, the whole text goes into the first half and the
        // second stays blank.
        const int at = m_strSplit.isEmpty() ? -1 : text.indexOf(m_strSplit);
        const QString first = at < 0 ? text : text.left(at);
        const QString second = at < 0 ? QString() : text.mid(at + m_strSplit.size());
        const int w = rect.Width(), m = margin;
        const int half = (w - m) / 2;
        dc->SetTextColor(m_crSplit1);
        dc->DrawText(first, paint::Rect(rect.left + m, rect.top, rect.left + m + half, rect.bottom), m_nSplitFormat1);
        dc->SetTextColor(m_crSplit2);
        dc->DrawText(second, paint::Rect(rect.left + 2 * m + half, rect.top, rect.left + 2 * m + 2 * half, rect.bottom),
                     m_nSplitFormat2);
    } else {
        DrawCellText(dc, grid, text, rect, textFormat, under ? &*under : nullptr);
    }

    // The mark measures the text again, so it must be drawn before the old font is put back.
    DrawMark(dc, rect);
    DrawHoverDecorations(dc, grid, cellRect);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
    dc->SetBkMode(oldBkMode);
    return true;
}

void CGridCellBase::DrawMark(paint::Dc* dc, const paint::Rect& rect)
{
    // A negative index means no mark. Indexes 0 to 2 pick from the table, and larger ones give
    // white instead of reading past its end.
    if (m_nMarkColour < 0 || rect.Height() <= 0)
        return;
    const int left = rect.left + dc->GetTextExtent(GetText()).width() + 6;
    if (left == rect.right)
        return;
    static const COLORREF kMarks[] = {RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 255, 0)};
    const COLORREF old = dc->SetTextColor(m_nMarkColour < 3 ? kMarks[m_nMarkColour] : RGB(255, 255, 255));
    dc->DrawText(QStringLiteral("#"), paint::Rect(left, rect.top, rect.right, rect.bottom),
                 paint::DT_VCENTER | paint::DT_SINGLELINE);
    dc->SetTextColor(old);
}

QSize CGridCellBase::GetTextExtent(const QString& text) const
{
    const CGridDefaultCell* def = GetDefaultCell();
    if (!def)
        return QSize();
    // An empty text measures as the default cell's size, so empty cells still hold a column or row
    // open.
    if (text.isEmpty())
        return QSize(def->GetWidth(), def->GetHeight());
    const QFont* font = GetFontObject();
    const QFont measured = font ? *font : QFont();
    const QFontMetrics fm(measured);
    QSize size;
    const uint32_t format = GetFormat();
    // Breaks only at line feeds, since no width is given to wrap to: the widest line sets the
    // width and the number of lines the height. A line feed at the end counts as one more, empty
    // line.
    if ((format & paint::DT_WORDBREAK) && !(format & paint::DT_SINGLELINE)) {
        int widest = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            widest = std::max(widest, TextAdvance(fm, measured, line));
        size = QSize(widest, fm.height() * static_cast<int>(lines.size()));
    } else {
        size = QSize(TextAdvance(fm, measured, text), fm.height());
    }
    const int margin = GetMargin();
    // A fixed row gets the margin above and below, other cells get it once.
    size.rheight() += IsFixedRow() ? 2 * margin : margin;
    size.rwidth() += 2 * margin;
    const LogFontRecord* lf = GetFont();
    // Escapement is in tenths of a degree, so 900 is a quarter turn and width and height change
    // places. With a margin of 3, an extent of 46 by 18 becomes 18 by 58.
    if (lf && (lf->lfEscapement == 900 || lf->lfEscapement == -900))
        size = QSize(size.height(), size.width() + 4 * margin);
    return size;
}

QSize CGridCellBase::GetCellExtent() const
{
    QSize size = GetTextExtent(GetText());
    const CGridCtrl* grid = GetGrid();
    const int image = GetImage();
    if (grid && grid->GetImageList() && image >= 0 && image < static_cast<int>(grid->GetImageList()->size())) {
        const QImage& img = (*grid->GetImageList())[image];
        const int margin = GetMargin();
        // The margin between image and text is added only if the extent is wider than its two
        // margins. With margin 3, an extent of 46 and an image 16 wide give 65.
        size.rwidth() += img.width() + (2 * margin < size.width() ? margin : 0);
        size.setHeight(std::max(size.height(), img.height() + 2 * margin));
    }
    // The arrow beside the text: the wider of the pair, with its gap.
    const int arrow = std::max(m_pLeftImage ? m_pLeftImage->width() : 0, m_pRightImage ? m_pRightImage->width() : 0);
    // Taking the wider picture keeps the extent the same when the arrow flag switches sides. The 9
    // pixels are the 3 before the icon and the 6 between icon and text in Draw.
    if (arrow > 0)
        size.rwidth() += arrow + 9;
    size += QSize(1, 1);
    if (IsFixed())
        size += QSize(1, 1);
    return size;
}

void CGridCellBase::DrawHoverDecorations(paint::Dc* dc, const CGridCtrl* grid, const paint::Rect& cellRect)
{
    if (m_nMouseState == 0)
        return;
    // Drawn a pixel inside the cell on each side, so the frame does not cover the grid lines.
    const paint::Rect cell(cellRect.left + 1, cellRect.top + 1, cellRect.right - 1, cellRect.bottom - 1);
    if (m_bMouseMovePic && m_nMouseState == 1) {
        if (const QImage* pic = grid->GetMouseMovePicture(); pic && !pic->isNull()) {
            const int x = cell.right - pic->width() - 2;
            dc->DrawImage(std::max(cell.left, x), cell.top + (cell.Height() - pic->height()) / 2, *pic);
        }
    }
    if (m_crMouseFrame != CLR_DEFAULT) {
        dc->FrameRect(cell, m_crMouseFrame);
    }
}

void CGridCellBase::OnMouseEnter(QWidget* grid, const paint::Rect& rect)
{
    m_nMouseState = 1;
    if (grid)
        grid->update(rect.ToQRect());
}

void CGridCellBase::OnMouseLeave(QWidget* grid, const paint::Rect& rect)
{
    m_nMouseState = 0;
    if (grid)
        grid->update(rect.ToQRect());
}

// Only records the press; unlike entering and leaving, it asks for no repaint itself.
void CGridCellBase::OnClickDown(QWidget*, const paint::Rect&) { m_nMouseState = 2; }

void CGridCellBase::OnClick(QWidget* gridWnd, const paint::Rect& rect)
{
    m_nMouseState = 0;
    // A button face takes the click first, so a cell that has both a button face and a toggle
    // strip does not toggle.
    if (m_bButtonFace) {
        if (gridWnd)
            gridWnd->update(rect.ToQRect());
        return;
    }
    if (m_pToggleStrip) {
        // Flipped before the parent is told, so a handler that asks the cell finds the same state
        // as in the message.
        m_bToggled = !m_bToggled;
        if (CGridCtrl* grid = GetGrid())
            grid->SendMessageToParent(GetRow(), GetColumn(), gridmsg::NmToggle, m_bToggled ? 1 : 0);
    }
}

// ---- CGridCell ----

int CGridCell::GetRow() const
{
    if (m_pGrid)
        m_pGrid->RefreshCellCoords();
    return m_nRow;
}

void CGridCell::SetFont(const LogFontRecord* font)
{
    m_bOwnFont = font != nullptr;
    if (!font)
        return;
    if (m_pFont)
        *m_pFont = *font;
    else
        m_pFont = std::make_unique<LogFontRecord>(*font);
}

uint32_t CGridCell::GetFormat() const
{
    // 0xFFFFFFFF marks a format that was not set, as -1 does for the margin. The default is looked
    // up on each call, so a later change of the default cell reaches such cells at once; without a
    // grid the answer is 0.
    if (m_nFormat != 0xFFFFFFFF)
        return m_nFormat;
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFormat() : 0;
}

const LogFontRecord* CGridCell::GetFont() const
{
    // The pointer belongs to this cell or to its default cell, so callers must not delete it. It
    // is null when the cell has neither an own font nor a grid.
    if (m_bOwnFont)
        return m_pFont.get();
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFont() : nullptr;
}

int CGridCell::GetMargin() const
{
    if (m_nMargin != -1)
        return m_nMargin;
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetMargin() : 0;
}

// Puts the inherited attributes back to their unset markers, so the cell follows its default cell
// again. The grid pointer and the coordinates survive, so a cell used again need not be attached
// anew.
void CGridCell::Reset()
{
    CGridCellBase::Reset();
    m_nUserInt = 0;
    m_strText.clear();
    m_lParam = 0;
    m_nImage = -1;
    m_nFormat = 0xFFFFFFFF;
    m_crFgClr = m_crBkClr = CLR_DEFAULT;
    m_crSelBkClr = 0x202020;
    m_bOwnFont = false;
    m_nMargin = -1;
}

// ---- CGridDefaultCell ----

CGridDefaultCell::CGridDefaultCell()
{
    const LogFontRecord font = SystemMessageFont();
    // During construction this virtual call reaches the override of this class, so font object,
    // margin and default size are ready before the cell is used.
    SetFont(&font);
}

void CGridDefaultCell::SetFont(const LogFontRecord* font)
{
    // Stores the record first, so GetFont returns it. A null font leaves the font object and the
    // measurements as they were.
    CGridCell::SetFont(font);
    if (!font)
        return;
    m_font = FontFromLogFont(*font);
    const QFontMetrics fm(m_font);
    // Setting a font overwrites margin, width and height, so values of the caller's own must be
    // set after it. The margin is one space wide, and the height one and a half lines, rounded
    // down: a font height of 15 gives 22.
    m_nDefMargin = fm.horizontalAdvance(QLatin1Char(' '));
    m_nWidth = fm.horizontalAdvance(QStringLiteral(" XXXXXXXXXXXX "));
    m_nHeight = fm.height() * 3 / 2;
}
