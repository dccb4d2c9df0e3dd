#pragma once
// CGridManager: the table half of the quote list. It owns the list's grid
// control, builds its header from the view's column list, creates and styles
// the rows, and refills the rows on screen from the quote store's sorted
// pages under request ids (quote_page_refill.cpp), formatting every row by
// quote kind (quote_row_format.h). UI thread only.

#include "app/catalogues/stock_public.h"
#include "app/config/config.h"
#include "data/quote_store.h"
#include "platform/window_message.h"
#include "quote/grid/quote_row_format.h"
#include "ui/grid/grid_types.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CGridCellBase;
class CGridCtrl;
struct PageTabInfo;

namespace quote_grid {
// Posted to the view when the product under the selected row changed with
// the data: wParam 2 the selection had no product, 1 another product moved
// onto the first row; lParam 0.
constexpr uint32_t kSelectionMovedMessage = platform::WM_USER + 333;
}  // namespace quote_grid

class CGridManager {
public:
    static constexpr int kGridControlId = 12348;
    static constexpr int kRowHeight = 30;
    static constexpr int kLotsColumnId = 30;

    CGridManager();
    virtual ~CGridManager();
    CGridManager(const CGridManager&) = delete;
    CGridManager& operator=(const CGridManager&) = delete;

    // Creates the grid window as a child of the view; false (and no grid)
    // when it cannot.
    bool CreateGrid(QWidget* parent);
    CGridCtrl* Grid() const;

    // Fonts and palette from the display options, then every cell restyled.
    void LoadStyle();
    // Rebuilds the whole table for a column list.
    void ResetGridTitle(const ColumnList& columns);
    // The set-up proper: 1 done, 0 no grid window or a failed resize.
    int InitGridList(const ColumnList& columns);
    // Captions and the price columns' tips for the current language and trade mode.
    void ReloadTitles();
    void ApplyColumnWidths(const ColumnList& columns);
    // Shows the request's sort column and direction in the header.
    void SetSortColumn(GridViewRequest request);
    // All data rows replaced by count styled placeholder rows.
    void CreateRows(int count);
    void FitRowCount();
    void StyleRow(int row);

    // ---- the page refill (quote_page_refill.cpp) ----
    // Refills the rows on screen; request null takes the grid's own view
    // request. active: the list is shown, so a new request may go out.
    int UpdateMarketDataEx(const PageTabInfo* page, GridViewRequest* request, bool active);
    void CancelRequest();
    // The current-page snapshot of the product in the selected row, or null.
    MarketInfo* GetSelectedQuote();
    // The row showing the product, or -1; select also selects it.
    int FindRowOfCode(int32_t codeId, bool select);
    // The products of the current page; -1 when their number differs from the
    // rows the page covers, else 0.
    int CollectListedCodes(std::vector<int32_t>& codes) const;
    // Whether the current page still lists these codes in this order; reads
    // no trade status, so it may run after every notice.
    bool PageListsCodes(const std::vector<int32_t>& codes) const;
    void Refresh();
    void Redraw();
    void FormatRow(int row, int pageIndex, int kind);
    void SavePreviousPage();

    // The product shown in a row (0 none).
    int32_t RowCode(int row) const;
    int32_t SelectedCode() const;
    uint32_t PendingRequestId() const { return m_pendingId; }
    uint32_t PendingListKey() const { return m_pendingKey; }
    const MarketInfoPage& CurrentPage() const { return *m_page; }
    const MarketInfoPage& PreviousPage() const { return *m_previousPage; }
    const quote_grid::PriceDirectionTable& Directions() const { return m_directions; }
    const quote_grid::QuotePalette& Palette() const { return m_palette; }

private:
    bool HasWindow() const;
    // Palette from display options [16]..[22].
    void LoadPalette();
    // The column id kept in a header cell; -1 without one.
    int ColumnId(int col) const;
    // Font and colour of a data cell by its column id.
    // The font and text colour of a column's data cells, by its column id.
    struct CellStyle {
        const LogFontRecord* font = nullptr;
        bool standardFont = false;  // the data cells' default font
        std::optional<COLORREF> colour;
    };
    std::vector<CellStyle> ColumnStyles(const LogFontRecord& cellFont, const LogFontRecord& nameFont) const;
    static void StyleCellWith(CGridCellBase* cell, const CellStyle& style, COLORREF back);
    void SetPriceTips(const QString& tip);
    QString PriceTipText() const;
    // The bid and ask columns, which show the price tip.
    bool IsPriceTipColumn(int col) const;
    static constexpr int kPriceTipDelay = 100;
    // The selected data row and its product, as the refill and the selection read them.
    bool SelectedRow(int* row) const;
    const MarketInfo* FindPrevious(const MarketInfo& now, int pageIndex) const;
    void ApplyCell(int row, int col, const quote_grid::CellFormat& f);
    void RenumberCryptoCodes(uint32_t listKey, const std::vector<int>& order, int start);
    void TextsForLanguage();

    std::unique_ptr<MarketInfoPage> m_page;
    std::unique_ptr<MarketInfoPage> m_previousPage;
    quote_grid::PriceDirectionTable m_directions;
    LogFontRecord m_cellFont;
    LogFontRecord m_nameFont;
    LogFontRecord m_priceFont;
    LogFontRecord m_headerFont;
    LogFontRecord m_sharedFont;
    quote_grid::QuotePalette m_palette;
    COLORREF m_headerText = 0xCCCCCC;
    QPointer<CGridCtrl> m_pGrid;
    uint32_t m_pendingId = 0;
    uint32_t m_pendingKey = 0;
    QPointer<QWidget> m_parent;
    // The product of every grid row, kept for every quote kind.
    std::vector<int32_t> m_rowCodes;
    // Rows the last refill's page covers (the request's rows inside the list).
    int m_coveredRows = 0;
    std::array<QString, 3> m_strings;
    int m_stringsLanguage = -1;
};
