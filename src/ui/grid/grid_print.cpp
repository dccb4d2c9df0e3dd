// CGridCtrl: printing. Pages carry a header (the application title and the
// owner window's text), the column headings, the row buttons (the fixed
// columns) beside each page's rows, and a footer with the page number and the
// date. The grid is laid out in its own screen pixels and scaled to the
// device, shrunk further when its columns are wider than the paper.
#include "ui/grid/grid_ctrl.h"

#include "platform/colorref_qcolor.h"
#include "ui/controls/log_font.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr COLORREF kBlack = 0;

COLORREF PaletteColour(QPalette::ColorRole role)
{
    return platform::FromQColor(QApplication::palette().color(role));
}

}  // namespace

// ---- Cells ----

bool CGridCellBase::PrintCell(paint::Dc* dc, int /*row*/, int /*col*/, paint::Rect rect)
{
    // These checks come before anything on the dc is changed, so a refused cell leaves it as it
    // was. PrintCells ignores the result and goes on with the next cell.
    CGridCtrl* grid = GetGrid();
    const CGridDefaultCell* def = GetDefaultCell();
    if (!grid || !def || !dc || !dc->IsValid() || rect.IsEmpty())
        return false;
    // Text colour, font and background mode are kept here and put back at the end, because all the
    // cells of a page share one dc and a cell without a font of its own draws in whatever font is
    // selected.
    const COLORREF oldText = dc->GetTextColor();
    const QFont oldFont = dc->GetFont();
    const int oldBkMode = dc->SetBkMode(paint::TRANSPARENT);

    COLORREF text = kBlack;
    bool hasBack = false;
    COLORREF back = 0;
    if (grid->m_bShadedPrintOut) {
        if (IsFixed()) {
            back = GetBackClr() == CLR_DEFAULT ? def->GetBackClr() : GetBackClr();
            // A fixed cell is filled even in the default colour. An ordinary cell is filled only
            // when its own colour differs from the default cell's, so default cells leave the
            // paper bare.
            hasBack = true;
        } else if (GetBackClr() != CLR_DEFAULT && GetBackClr() != def->GetBackClr()) {
            back = GetBackClr();
            hasBack = true;
        }
        text = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
        // A two-colour printer shows a coloured text on white as grey.
        if (grid->IsPrintingMonochrome() && !hasBack)
            text = RGB(GetRValue(text) * 3 / 10, GetGValue(text) * 59 / 100, GetBValue(text) * 11 / 100);
    }
    // The rectangle comes in with its right and bottom on the cell's last pixels, while the fill
    // stops short of those edges. A cell 80 wide at 0 has right 79, and adding 1 makes the fill
    // cover all 80 columns.
    if (hasBack)
        dc->FillSolidRect(paint::Rect(rect.left, rect.top, rect.right + 1, rect.bottom + 1), back);
    dc->SetTextColor(text);
    if (const QFont* font = GetFontObject())
        dc->SelectFont(*font);

    // The frame is one continuous path from the bottom left corner: the light pen goes up and
    // across the top, then the shadow pen carries on from the top right down and back. Swapping
    // the pen must not move the current position. The deflate afterwards keeps image and text off
    // the frame.
    if (IsFixed() && grid->GetGridLines() != 0) {
        const paint::Pen old = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, PaletteColour(QPalette::Light)});
        dc->MoveTo(rect.left, rect.bottom);
        dc->LineTo(rect.left, rect.top);
        dc->LineTo(rect.right, rect.top);
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, PaletteColour(QPalette::Shadow)});
        dc->LineTo(rect.right, rect.bottom);
        dc->LineTo(rect.left, rect.bottom);
        dc->SelectPen(old);
        rect.Deflate(1, 1);
    }

    const int margin = GetMargin();
    rect.left += margin;
    rect.right -= margin;
    const std::vector<QImage>* images = grid->GetImageList();
    const int image = GetImage();
    // An index outside the image list prints no image, and the text then starts right at the
    // margin.
    if (images && image >= 0 && image < static_cast<int>(images->size())) {
        const QImage& img = (*images)[image];
        dc->DrawImage(rect.left, rect.top, img);
        // The text begins one pixel clear of the image.
        rect.left += img.width() + 1;
    }
    dc->DrawText(GetText(), rect, GetFormat() | paint::DT_NOPREFIX);

    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
    dc->SetBkMode(oldBkMode);
    return true;
}

// ---- The grid ----

bool CGridCtrl::Print(QPagedPaintDevice* device)
{
    if (!device)
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const auto* printer = dynamic_cast<QPrinter*>(device);
    // Only a QPrinter set to grey scale counts as monochrome. Another kind of paged device fails
    // the cast and prints in colour.
    m_print.monochrome = printer && printer->colorMode() == QPrinter::GrayScale;
    paint::Dc dc(&painter);
    GridPrintInfo info;
    info.pageRect = QRect(0, 0, device->width(), device->height());
    info.dpi = device->logicalDpiY();
    // This must run before the loop, as it works out the scale and the page breaks and sets
    // maxPage.
    OnBeginPrinting(&dc, &info);
    bool ok = true;
    for (info.page = 1; info.page <= info.maxPage && ok; ++info.page) {
        // Beginning the painter already opened the first page, so a new one is asked for only from
        // the second on. If that fails, nothing is drawn for it and the loop ends.
        if (info.page > 1)
            ok = device->newPage();
        if (ok)
            OnPrint(&dc, &info);
    }
    // Runs after a failed page too, so the job's font and page list do not outlast it.
    OnEndPrinting(&dc, &info);
    m_print.monochrome = false;
    // end() stands first so that the painter is closed even when a page has failed.
    return painter.end() && ok;
}

void CGridCtrl::OnBeginPrinting(paint::Dc* dc, GridPrintInfo* info)
{
    if (!dc || !dc->IsValid() || !info)
        return;
    m_print.font = FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), -10, 400, 1));
    const QFontMetrics fm(m_print.font);
    static const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");
    // Adding 51 before dividing by 52 rounds up: an alphabet 300 wide gives 351 / 52 = 6. Margins
    // across the page are counted in this width, those down the page in charH.
    m_print.charW = std::max(1, (fm.horizontalAdvance(kAlphabet) + 51) / 52);
    m_print.charH = std::max(1, fm.height());

    // Grid pixels to device pixels: the screen's resolution to the device's,
    // less when the columns and side margins are wider than the page.
    const GridPrintMargins& m = m_printMargins;
    const double screenDpi = std::max(1, logicalDpiY());
    const int width = GetVirtualWidth() + (m.left + m.right) * m_print.charW;
    // For example, a 96 dpi screen and a 600 dpi device give 6.25. Columns and margins of 1000
    // pixels would then need 6250, so on a page 4800 wide the scale drops to 4.8. The same factor
    // serves both directions, which keeps the cells' proportions.
    m_print.scale = std::max(1, info->dpi) / screenDpi;
    if (width > 0 && width * m_print.scale > info->pageRect.width())
        m_print.scale = info->pageRect.width() / static_cast<double>(width);
    // A page rectangle without width would give a scale of 0, and the page size below is divided
    // by it.
    if (m_print.scale <= 0)
        m_print.scale = 1;
    // From here the page is measured in grid pixels, like the row heights and column widths it is
    // compared with. A narrower scale therefore also fits more rows on a page.
    m_print.pageW = static_cast<int>(info->pageRect.width() / m_print.scale);
    m_print.pageH = static_cast<int>(info->pageRect.height() / m_print.scale);
    m_print.bodyTop = (m.top + m.header + m.gap) * m_print.charH;
    m_print.bodyBottom = m_print.pageH - (m.bottom + m.footer + m.gap) * m_print.charH;

    // Rows per page: as many whole rows as fit under the headings; a row
    // taller than that gets a page of its own.
    m_print.pageFirstRows.clear();
    // The headings are printed again on every page, so their height is taken off each page's room.
    const int room = m_print.bodyBottom - m_print.bodyTop - GetFixedRowHeight();
    int used = 0;
    for (int r = m_nFixedRows; r < m_nRows; ++r) {
        const int h = GetRowHeight(r);
        // The first row always opens a page, and used > 0 stops a tall row from leaving an empty
        // page before it. With room 100, one fixed row and rows 1 to 4 of heights 40, 40, 40 and
        // 150, pages start at rows 1, 3 and 4.
        if (m_print.pageFirstRows.empty() || (used > 0 && used + h > room)) {
            m_print.pageFirstRows.push_back(r);
            used = 0;
        }
        used += h;
    }
    if (m_print.pageFirstRows.empty())
        m_print.pageFirstRows.push_back(m_nRows);  // the headings alone
    info->maxPage = static_cast<int>(m_print.pageFirstRows.size());
}

void CGridCtrl::OnPrint(paint::Dc* dc, GridPrintInfo* info)
{
    // The page list is filled by OnBeginPrinting and emptied by OnEndPrinting, so outside that
    // span no page number passes.
    if (!dc || !dc->IsValid() || !info || info->page < 1 || info->page > static_cast<int>(m_print.pageFirstRows.size()))
        return;
    QPainter* p = dc->painter();
    p->save();
    // The page's offset is in device pixels and has to be applied before the scale. Everything
    // drawn after the scale is in grid pixels.
    p->translate(info->pageRect.topLeft());
    p->scale(m_print.scale, m_print.scale);
    const QFont oldFont = dc->SelectFont(m_print.font);
    // Header and footer are placed from the page's corner, so they come before the origin moves to
    // the body.
    PrintHeader(dc, info);
    PrintFooter(dc, info);
    dc->SelectFont(oldFont);

    const int page = info->page - 1;
    m_print.firstRow = m_print.pageFirstRows[page];
    // A page ends just before the next page's first row, and the last page ends with the grid's
    // last row.
    m_print.lastRow =
        page + 1 < static_cast<int>(m_print.pageFirstRows.size()) ? m_print.pageFirstRows[page + 1] - 1 : m_nRows - 1;
    p->translate(m_printMargins.left * m_print.charW, m_print.bodyTop);
    PrintFixedCells(dc, info);
    PrintColumnHeadings(dc, info);
    PrintRowButtons(dc, info);

    // The page's own cells and the lines between them.
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // Cells go first and lines after them, as a shaded cell fills its whole rectangle and would
    // cover a line drawn earlier.
    PrintCells(dc, m_print.firstRow, m_print.lastRow, fixedH, m_nFixedCols, m_nCols - 1, fixedW);
    const COLORREF lines = m_bShadedPrintOut ? m_crGridLineColour : kBlack;
    int y = fixedH;
    for (int r = m_print.firstRow; r <= m_print.lastRow; ++r) {
        const int h = GetRowHeight(r);
        // y adds up even when horizontal lines are off, because the vertical lines below end at
        // it. Each line lies on the last pixel of its row or column, and hidden ones get none,
        // since theirs would fall on the line before.
        y += h;
        if ((m_nGridLines & GVL_HORZ) && h > 0)
            dc->FillSolidRect(paint::Rect(fixedW, y - 1, GetVirtualWidth(), y), lines);
    }
    if (m_nGridLines & GVL_VERT) {
        int x = fixedW;
        for (int c = m_nFixedCols; c < m_nCols; ++c) {
            x += GetColumnWidth(c);
            if (GetColumnWidth(c) > 0)
                dc->FillSolidRect(paint::Rect(x - 1, fixedH, x, y), lines);
        }
    }
    // Undoes the offset, scale and body origin, so the next page starts again from device pixels.
    p->restore();
}

void CGridCtrl::OnEndPrinting(paint::Dc*, GridPrintInfo*)
{
    m_print.font = QFont();
    m_print.pageFirstRows.clear();
}

void CGridCtrl::PrintHeader(paint::Dc* dc, GridPrintInfo*)
{
    const int top = m_printMargins.top * m_print.charH;
    const paint::Rect band(m_printMargins.left * m_print.charW, top,
                           m_print.pageW - m_printMargins.right * m_print.charW,
                           top + m_printMargins.header * m_print.charH);
    const QWidget* owner = parentWidget();
    dc->SetTextColor(kBlack);
    dc->SetBkMode(paint::TRANSPARENT);
    const uint32_t format = paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_NOPREFIX | paint::DT_END_ELLIPSIS;
    dc->DrawText(QApplication::applicationDisplayName(), band, format | paint::DT_LEFT);
    // Both texts share one band, the title at the left and the window's text at the right. A grid
    // without a parent prints the title alone.
    if (owner)
        dc->DrawText(owner->windowTitle(), band, format | paint::DT_RIGHT);
    dc->FillSolidRect(paint::Rect(band.left, band.bottom - 1, band.right, band.bottom), kBlack);
}

void CGridCtrl::PrintFooter(paint::Dc* dc, GridPrintInfo* info)
{
    // Measured up from the page's bottom edge. bodyBottom leaves the gap margin above this band,
    // so rows that fit do not reach it.
    const int bottom = m_print.pageH - m_printMargins.bottom * m_print.charH;
    const paint::Rect band(m_printMargins.left * m_print.charW, bottom - m_printMargins.footer * m_print.charH,
                           m_print.pageW - m_printMargins.right * m_print.charW, bottom);
    dc->SetTextColor(kBlack);
    dc->SetBkMode(paint::TRANSPARENT);
    const uint32_t format = paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_NOPREFIX;
    dc->DrawText(QStringLiteral("Page %1 of %2").arg(info->page).arg(info->maxPage), band, format | paint::DT_LEFT);
    dc->DrawText(QDate::currentDate().toString(Qt::ISODate), band, format | paint::DT_RIGHT);
    dc->FillSolidRect(paint::Rect(band.left, band.top, band.right, band.top + 1), kBlack);
}

void CGridCtrl::PrintFixedCells(paint::Dc* dc, GridPrintInfo*)
{
    // The corner where fixed rows and fixed columns meet. Without either, the last index is -1 and
    // nothing is printed.
    PrintCells(dc, 0, m_nFixedRows - 1, 0, 0, m_nFixedCols - 1, 0);
}

void CGridCtrl::PrintColumnHeadings(paint::Dc* dc, GridPrintInfo*)
{
    PrintCells(dc, 0, m_nFixedRows - 1, 0, m_nFixedCols, m_nCols - 1, GetFixedColumnWidth());
}

void CGridCtrl::PrintRowButtons(paint::Dc* dc, GridPrintInfo*)
{
    PrintCells(dc, m_print.firstRow, m_print.lastRow, GetFixedRowHeight(), 0, m_nFixedCols - 1, 0);
}

// Prints a block of cells with its top left corner at (left, top). The four blocks of a page
// differ only in their ranges and this corner, so they join up as long as the corners come from
// the fixed sizes.
void CGridCtrl::PrintCells(paint::Dc* dc, int firstRow, int lastRow, int top, int firstCol, int lastCol, int left)
{
    int y = top;
    for (int r = firstRow; r <= lastRow; ++r) {
        const int h = GetRowHeight(r);
        int x = left;
        for (int c = firstCol; c <= lastCol && h > 0; ++c) {
            const int w = GetColumnWidth(c);
            // Hidden columns and missing cells are skipped, but x still moves on by the column's
            // width, so a missing cell leaves its place blank.
            if (CGridCellBase* cell = w > 0 ? GetCell(r, c) : nullptr) {
                cell->SetCoords(r, c);
                cell->PrintCell(dc, r, c, paint::Rect(x, y, x + w - 1, y + h - 1));
            }
            x += w;
        }
        y += h;
    }
}
