#pragma once
// CDlgProduct: the product code table by sector, 100 rows a page, with a
// search by code, name or pinyin initials. Mode -1 is the code table; modes
// 2 (another product for the chart) and 3 (a product to overlay) choose a
// product, which the opener reads after an accepted run. The sectors are
// the [SELECTBLOCK] entries of the client configuration. Modal. UI thread
// only.

#include "data/market_stores.h"
#include "platform/window_message.h"

#include <QDialog>
#include <QFont>

#include <cstdint>
#include <optional>
#include <vector>

class CGridCtrl;
class CPngButtonEx;
class CTabCtlBarEx;
class QLineEdit;
class TradeProduct;

// The sector keys of the product table, in tab order, with their [SELECTBLOCK]
// numbers: the list ends at the first blockid that is 0 or missing; hidden
// sectors and sectors without a tradable code (but for the currency and the
// metals sectors) are left out.
struct ProductSector {
    uint32_t key = 0;
    int number = 0;
};
std::vector<ProductSector> ReadProductSectors();

class CDlgProduct : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kTabId = 1025, kGridId = 1026, kLabelId = 1046, kSearchEditId = 1047, kSearchId = 1048,
                         kPrevId = 2003, kNextId = 2002, kOkId = 1;
    static constexpr uint32_t kTabMessage = platform::WM_USER + 100, kOkMessage = platform::WM_USER + 111,
                              kPrevMessage = platform::WM_USER + 112, kNextMessage = platform::WM_USER + 113,
                              kSearchMessage = platform::WM_USER + 114;
    static constexpr int kPageRows = 100;
    static constexpr int kWidth = 430, kHeight = 560;
    static constexpr int kModeTable = -1, kModeChange = 2, kModeOverlay = 3;
    static constexpr int kTextBadSearch = 4936, kTextNoRow = 4937;

    explicit CDlgProduct(int mode, QWidget* parent = nullptr);
    ~CDlgProduct() override;

    const std::vector<ProductSector>& Sectors() const { return m_sectors; }
    int CurrentSector() const { return m_nSector; }
    int PageStart() const { return m_nPageStart; }
    // The product confirmed in modes 2 and 3 (a copy).
    const std::optional<SymbolInfo>& Chosen() const { return m_chosen; }
    // The records of the grid's data rows, top to bottom.
    const std::vector<SymbolInfo>& Rows() const { return m_rows; }

    CTabCtlBarEx* TabBar() const { return m_tabs; }
    CGridCtrl* Grid() const { return m_grid; }
    QLineEdit* SearchEdit() const { return m_search; }
    CPngButtonEx* Button(int id) const;

    void ShowSector();
    void OnNextPage();
    void OnPrevPage();
    void OnSearch();
    void OnTabChanged();
    // Button 1: closes in mode -1; in modes 2 and 3 takes the focused row.
    void OnConfirm();
    void OnGridDoubleClick();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ClearRows();
    // Positions [start, start + 100) of the current sector; filtered: the
    // company and tradability tests too.
    void ListPage(bool filtered);
    // product: the info's trade store product, null when none.
    void AddRow(const SymbolInfo& info, const TradeProduct* product);
    QRect GridRect() const;

    int m_nMode;
    std::vector<ProductSector> m_sectors;
    int m_nSector = 0;
    int m_nPageStart = 0;
    std::vector<SymbolInfo> m_rows;
    std::optional<SymbolInfo> m_chosen;
    QFont m_font;
    CTabCtlBarEx* m_tabs = nullptr;
    CGridCtrl* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    CPngButtonEx* m_searchButton = nullptr;
    CPngButtonEx* m_prev = nullptr;
    CPngButtonEx* m_next = nullptr;
    CPngButtonEx* m_ok = nullptr;
    bool m_bCentred = false;
};
