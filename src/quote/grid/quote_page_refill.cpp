// The refill of the quote grid's rows on screen from the quote store, and
// the small operations around it: cancelling the pending request, the
// selected product, a product's row and the products shown.
#include "quote/grid/quote_grid_manager.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/quote_request_counter.h"
#include "libs/protocol/trade_records.h"
#include "trade/store/trade_data.h"
#include "ui/controls/page_wnd.h"
#include "ui/grid/grid_ctrl.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

using namespace quote_grid;

namespace {

// Selects the fetch by page name in UpdateMarketDataEx and exempts its rows from the market check
// there, since favourites may come from several markets.
constexpr uint32_t kFavouritesKey = 255;

// A zero code is refused before the trade data is asked; for the others the answer rests on the
// trade status alone, not on whether a quote has arrived.
bool IsAllowed(const MarketInfo& m)
{
    if (m.codeId == 0)
        return false;
    ProductTradeStatus status;
    GetTradeData()->GetTradeStatus(m.codeId, &status);
    return status.allowed != 0;
}

// The code at a page index as the selection compares it: 0 when not filled.
int32_t FilledCode(const MarketInfo& m) { return m.valid ? m.codeId : 0; }

}  // namespace

bool CGridManager::HasWindow() const { return m_pGrid && m_pGrid->parentWidget(); }

// Indexed by grid row, header included. A row outside the vector answers 0, which callers read as
// "no product here".
int32_t CGridManager::RowCode(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowCodes.size()) ? m_rowCodes[static_cast<size_t>(row)] : 0;
}

// Takes the top row of the selection and asks that it not lie above the visible rows; below, the
// limit is the list total, so a selected row scrolled off the bottom still counts. *row is written
// even when the final test fails, so a caller must not use it after false.
bool CGridManager::SelectedRow(int* row) const
{
    if (!m_pGrid)
        return false;
    const CGridRange selected = m_pGrid->GetSelectedCellRange();
    const CGridRange visible = m_pGrid->GetVisibleNonFixedCellRange();
    if (!selected.IsValid() || !visible.IsValid())
        return false;
    *row = selected.minRow;
    return selected.minRow >= visible.minRow && selected.minRow <= m_pGrid->m_nListTotal;
}

// 0 stands both for no usable selection and for a selected row that holds no product.
int32_t CGridManager::SelectedCode() const
{
    int row = -1;
    return SelectedRow(&row) ? RowCode(row) : 0;
}

// Copies the whole page, so it has to run before a fetch writes into m_page.
void CGridManager::SavePreviousPage() { *m_previousPage = *m_page; }

// The pointer leads into m_previousPage and holds until the next SavePreviousPage overwrites that
// page. Only the upper bound of pageIndex is tested here; FormatRow has already refused negative
// ones.
const MarketInfo* CGridManager::FindPrevious(const MarketInfo& now, int pageIndex) const
{
    // Mostly the product is where it was; otherwise it is looked up.
    const auto& items = m_previousPage->items;
    if (pageIndex < MarketInfoPage::kCapacity && items[static_cast<size_t>(pageIndex)].codeId == now.codeId &&
        items[static_cast<size_t>(pageIndex)].valid)
        return &items[static_cast<size_t>(pageIndex)];
    for (const MarketInfo& m : items)
        if (m.valid && m.codeId == now.codeId)
            return &m;
    return nullptr;
}

// Loads the texts again only after a language change, as it runs on each refill. Their order
// matters: FormatQuoteCell picks them by index.
void CGridManager::TextsForLanguage()
{
    const int language = GetLangPublic()->GetLanguage();
    if (language == m_stringsLanguage)
        return;
    m_stringsLanguage = language;
    m_strings = {LoadLangString(33634), LoadLangString(33677), LoadLangString(33678)};
}

// Rewrites the store's positions to follow the sorted rows, counting from 1 over the whole list:
// with start 20 and order {3, 0}, the product of page item 3 gets 21 and that of item 0 gets 22.
// The lock is held throughout because codes refers to the store's own set.
void CGridManager::RenumberCryptoCodes(uint32_t listKey, const std::vector<int>& order, int start)
{
    CData* data = GetData();
    CMySingleLock lock(&data->Lock());
    MarketCodeSet& codes = data->FindMarketCodeSet(listKey);
    // Read every old position before the first is written.
    std::unordered_map<int, int32_t> byPosition;
    byPosition.reserve(codes.size());
    for (const auto& [code, position] : codes)
        byPosition.emplace(position, code);
    for (size_t k = 0; k < order.size(); ++k) {
        const MarketInfo& m = m_page->items[static_cast<size_t>(order[k])];
        const auto it = byPosition.find(m.listPosition);
        if (it == byPosition.end())
            continue;
        // The key was read from codes itself, so this changes an existing entry and adds none.
        codes[it->second] = start + static_cast<int>(k) + 1;
    }
}

// Works in a fixed order: keep the old page, fetch the new one, read the old selection, choose and
// order the rows, draw them, then put the selection back on its product. It answers 0 on every
// path, so the result tells nothing about success.
int CGridManager::UpdateMarketDataEx(const PageTabInfo* page, GridViewRequest* request, bool active)
{
    WriteLog(5, "CGridManager::UpdateMarketDataEx(). Active:%d", active ? 1 : 0);
    if (!m_pGrid || !page)
        return 0;
    CGridCtrl* grid = m_pGrid;
    if (!request)
        request = grid->GetViewRequest();
    if (!request)
        return 0;

    const uint32_t listKey = static_cast<uint32_t>(page->key);
    // Emptied first, so a fetch that sets no count leaves no rows to draw. The saved page
    // therefore also carries count 0, and FindPrevious goes by the valid flags instead.
    m_page->count = 0;
    RequestIds ids;
    // The outstanding request's id and key go along with a fresh id. An inactive refill passes
    // default ids and leaves the pending request as it is.
    if (active)
        ids = {m_pendingId, m_pendingKey, QuoteRequestCounter::Next()};
    // Has to precede the fetch, which fills m_page in place; later, the old figures would be gone
    // and nothing could show as changed.
    SavePreviousPage();

    // The rows on screen, their sort column and direction go to the store.
    const int start = std::max(request->firstRow - 1, 0);
    // The page has kCapacity slots, and a negative row count becomes 0. start is zero-based while
    // firstRow counts the header row: firstRow 21 gives start 20.
    const int count = std::clamp(request->rowCount, 0, MarketInfoPage::kCapacity);
    const int direction = request->direction & 0xFFFF;
    if (listKey == kFavouritesKey)
        GetData()->MarketData().GetZiXuanMarkets(page->name, kFavouritesKey, request->sortId, direction, start,
                                                 *m_page, &ids, active);
    else
        GetData()->MarketData().GetFenLeiMarkets(listKey, request->sortId, direction, start, count, *m_page, &ids,
                                                 active);
    // How many list rows this page should hold, fewer at the end of the list: total 45, start 40
    // and count 20 give 5. CollectListedCodes measures its result against it.
    m_coveredRows = std::clamp(std::min(count, grid->m_nListTotal - start), 0, MarketInfoPage::kCapacity);

    // Read while m_rowCodes still describes the old rows; the drawing loop below overwrites it.
    int selectedRow = -1;
    int32_t selectedCode = 0;
    if (SelectedRow(&selectedRow))
        selectedCode = RowCode(selectedRow);
    else
        selectedRow = -1;

    // Stored only after the fetch, which needed the former pair. CancelRequest later uses both
    // values.
    if (active) {
        m_pendingId = ids.newId;
        m_pendingKey = listKey;
    }

    // The count comes back from the store and bounds the indexing below, so it is held to the
    // page's size.
    const int filled = std::clamp(m_page->count, 0, MarketInfoPage::kCapacity);
    // Page indexes in drawing order, so the page's items themselves stay where the fetch put them.
    std::vector<int> order;
    order.reserve(static_cast<size_t>(filled));
    if (listKey == static_cast<uint32_t>(kCryptoListKey)) {
        std::vector<CryptoRowEntry> entries;
        CTradeData* td = GetTradeData();
        for (int i = 0; i < filled; ++i) {
            const MarketInfo& m = m_page->items[static_cast<size_t>(i)];
            ProductTradeStatus status;
            // The comma fills status before allowed is read, and a zero code is dropped without
            // the lookup.
            if (m.codeId == 0 || (td->GetTradeStatus(m.codeId, &status), status.allowed == 0))
                continue;
            entries.push_back({i, status.symbolName.toStdString()});
        }
        order = OrderCryptoRows(entries);
        RenumberCryptoCodes(listKey, order, start);
    } else {
        for (int i = 0; i < filled; ++i)
            if (IsAllowed(m_page->items[static_cast<size_t>(i)]))
                order.push_back(i);
    }

    // Looks for the old row's code in the new page, so it must run after the fetch and before
    // m_rowCodes changes. It also updates the grid's volume limits.
    const MarketInfo* selected = GetSelectedQuote();
    const int32_t reselect = selected ? selected->codeId : 0;

    TextsForLanguage();
    int remembered = 0;
    // Never starts on a header row. r advances only when a row is drawn, so products that are
    // skipped leave no gap.
    int r = std::max(request->firstRow, grid->GetFixedRowCount());
    const int lastRow = std::min(grid->GetRowCount(), r + count);
    for (const int i : order) {
        if (r >= lastRow)
            break;
        const MarketInfo& m = m_page->items[static_cast<size_t>(i)];
        if (listKey != kFavouritesKey && m.MarketKey() != (listKey & 0xFFFFFF))
            continue;  // another market's snapshot in a market list
        if (m.codeId == reselect && reselect != 0)
            remembered = r;
        // Reports a selected row whose product changed, comparing the same page slot before and
        // after. Message 2 goes out when the row had no product, 1 when another product took over
        // the first data row; on other rows a replacement is not reported.
        if (selectedRow == r && m_parent) {
            const int32_t now = FilledCode(m);
            const int32_t before = FilledCode(m_previousPage->items[static_cast<size_t>(i)]);
            if (now != before && now != -1) {
                if (selectedCode == 0)
                    platform::PostWindowMessage(m_parent.data(), kSelectionMovedMessage, 2, 0);
                else if (selectedCode != now && r == grid->GetFixedRowCount())
                    platform::PostWindowMessage(m_parent.data(), kSelectionMovedMessage, 1, 0);
            }
        }
        if (r < static_cast<int>(m_rowCodes.size()))
            m_rowCodes[static_cast<size_t>(r)] = m.codeId;
        FormatRow(r, i, m.Category());
        ++r;
    }

    const int firstData = grid->GetFixedRowCount();
    // remembered stays 0 unless the selected product was drawn again. The selection then follows
    // the product to its new row, not the old row number.
    if (grid->GetRowCount() > firstData && remembered >= firstData) {
        const int row = remembered >= grid->GetRowCount() ? firstData : remembered;
        // Selects only when something differs, so a plain refresh leaves the user's selection
        // untouched.
        if (!grid->IsCellSelected(row, 0) || grid->GetFocusCell().row != row) {
            grid->SelectRows(CCellID(row, 0));
            grid->SetFocusCell(row, 0);
        }
    } else if (selectedCode != 0) {
        // The selected product left the page: nothing stays selected.
        grid->ClearSelection();
    }
    return 0;
}

// Kinds 1 to 3 use the quote layout, 4 and 8 the trade layout; another kind is just repainted with
// the contents it has.
void CGridManager::FormatRow(int row, int pageIndex, int kind)
{
    if (!m_pGrid || pageIndex < 0 || pageIndex >= MarketInfoPage::kCapacity)
        return;
    CGridCtrl* grid = m_pGrid;
    MarketInfo& m = m_page->items[static_cast<size_t>(pageIndex)];
    if (kind >= 1 && kind <= 3) {
        QuoteRowInputs in;
        in.snapshot = &m;
        in.previous = FindPrevious(m, pageIndex);
        in.digits = GetSymbolDigits(m.codeId);
        in.skin = GetColorManager()->m_nSkin == 1 ? 1 : 0;
        in.palette = &m_palette;
        in.row = row;
        in.strings = m_strings;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            ApplyCell(row, c, FormatQuoteCell(kind, ColumnId(c), in, grid->GetItemText(row, c)));
        return;
    }
    if (kind == 4 || kind == 8) {
        if (row >= grid->GetRowCount())
            return;
        QuoteRowInputs in;
        in.snapshot = &m;
        in.previous = FindPrevious(m, pageIndex);
        in.skin = GetColorManager()->m_nSkin == 1 ? 1 : 0;
        in.palette = &m_palette;
        in.row = row;
        GatherTradeInputs(in, GetConfig()->m_nNameDisplay);
        // The scroll range depends on the row heights, so the bars are reset only when a height
        // really changes.
        if (grid->GetRowHeight(row) != kRowHeight) {
            grid->SetRowHeight(row, kRowHeight);
            grid->ResetScrollBars();
        }
        for (int c = 0; c < grid->GetColumnCount(); ++c) {
            const CGridCellBase* cell = grid->GetCell(row, c);
            const CellFormat f = FormatTradeCell(ColumnId(c), in, grid->GetItemText(row, c),
                                                 cell ? cell->GetBackClr() : 0, m_directions);
            // Kept in the page item too, so the lots stay with the snapshot as well as in the cell
            // text.
            if (f.lots)
                m.lots = *f.lots;
            ApplyCell(row, c, f);
        }
        return;
    }
    grid->RedrawRow(row);
}

// An optional that is not set leaves that property of the cell alone, which is how the formatters
// say "keep what is there".
void CGridManager::ApplyCell(int row, int col, const CellFormat& f)
{
    CGridCtrl* grid = m_pGrid;
    CGridCellBase* cell = grid->GetCell(row, col);
    if (!cell)
        return;
    // Only a cell that looks different is painted again.
    bool dirty = false;
    if (f.clearFlag)
        grid->ClearCellFlag(row, col);
    if (cell->GetText() != f.text) {
        grid->SetItemText(row, col, f.text);
        dirty = true;
    }
    if (f.textColour && cell->GetTextClr() != *f.textColour) {
        cell->SetTextClr(*f.textColour);
        dirty = true;
    }
    if (f.background && cell->GetBackClr() != *f.background) {
        cell->SetBackClr(*f.background);
        dirty = true;
    }
    if (f.selectedBackground && cell->GetSelBackClr() != *f.selectedBackground) {
        cell->SetSelBackClr(*f.selectedBackground);
        dirty = true;
    }
    const LogFontRecord* font = nullptr;
    switch (f.font) {
    case CellFont::Cell: font = &m_cellFont; break;
    case CellFont::Name: font = &m_nameFont; break;
    case CellFont::Price: font = &m_priceFont; break;
    case CellFont::Shared: font = &m_sharedFont; break;
    case CellFont::Keep: break;
    }
    if (font) {
        const LogFontRecord* current = cell->GetFont();
        // Compares the whole record byte by byte; a cell without a font of its own always takes
        // the new one.
        if (!current || std::memcmp(current, font, sizeof *font) != 0) {
            cell->SetFont(font);
            dirty = true;
        }
    }
    if (f.flash)
        grid->FlashCell(row, col);
    if (f.changed) {
        grid->SetCellChanged(row, col);
        dirty = true;
    }
    // Item data is not visible, so a change to it asks for no repaint.
    if (f.itemData && cell->GetData() != *f.itemData)
        cell->SetData(*f.itemData);
    if (dirty)
        grid->RedrawCell(row, col);
}

// Id 0 means nothing is pending. Both fields are cleared after the cancel, so a second call does
// nothing.
void CGridManager::CancelRequest()
{
    if (m_pendingId == 0)
        return;
    // Logs "REQ Cancel, ID:%d, CodeID:%d." when the quote library is there.
    GetDataInterface()->RequestCancel(m_pendingId, m_pendingKey, 0);
    m_pendingId = 0;
    m_pendingKey = 0;
}

// Besides finding the quote, sets the grid's number limits to the product's volume range; without
// a trade symbol the former limits remain. The pointer leads into m_page, whose items the next
// refill overwrites.
MarketInfo* CGridManager::GetSelectedQuote()
{
    int row = -1;
    if (!SelectedRow(&row))
        return nullptr;
    const int32_t code = RowCode(row);
    if (code <= 0)
        return nullptr;
    MarketInfo* found = nullptr;
    for (MarketInfo& m : m_page->items)
        if (m.codeId == code) {
            found = &m;
            break;
        }
    if (!found)
        return nullptr;
    const TradeProduct* product = FindTradeProductOfQuoteCode(code);
    if (product && product->symbol) {
        m_pGrid->m_fNumberMin = static_cast<float>(product->symbol->minVolume);
        m_pGrid->m_fNumberMax = static_cast<float>(product->symbol->maxVolume);
    }
    return found;
}

// Row 0 is taken as the header. Pass a nonzero code, since rows without a product also read as 0.
int CGridManager::FindRowOfCode(int32_t codeId, bool select)
{
    if (!HasWindow() || m_pGrid->GetRowCount() <= 1)
        return -1;
    for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
        if (RowCode(r) != codeId)
            continue;
        if (select)
            m_pGrid->SelectRow(r);
        return r;
    }
    return -1;
}

// Answers 0 only if the allowed products are exactly as many as the rows the last refill covered,
// otherwise -1. codes is filled in both cases.
int CGridManager::CollectListedCodes(std::vector<int32_t>& codes) const
{
    codes.clear();
    for (const MarketInfo& m : m_page->items)
        if (IsAllowed(m))
            codes.push_back(m.codeId);
    return static_cast<int>(codes.size()) == m_coveredRows ? 0 : -1;
}

// The codes must appear in the given order, but others may stand between them: {5, 9} matches a
// page of 5, 7, 9 and not one of 9, 5. An empty list matches.
bool CGridManager::PageListsCodes(const std::vector<int32_t>& codes) const
{
    size_t next = 0;
    for (const MarketInfo& m : m_page->items)
        if (next < codes.size() && m.codeId != 0 && m.codeId == codes[next])
            ++next;
    return next == codes.size();
}

void CGridManager::Refresh()
{
    if (m_pGrid)
        m_pGrid->Redraw();
}

// Unlike Refresh, does nothing until the grid has a parent widget.
void CGridManager::Redraw()
{
    if (HasWindow())
        m_pGrid->Redraw();
}
