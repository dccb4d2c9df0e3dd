#pragma once
// The quote list's tile mode: the products of one list (a classification or
// a favourites block) as a scrolling grid of quick-trade tiles. It owns the
// tile host and the tiles, asks the quote store for the quotes of the
// products on screen and hands each to its tile, and relays the stores'
// notices to the tiles. Tiles exist only for the places the host can show
// (they are recycled as it scrolls); the host counts the list's products.
// UI thread only.

#include "data/quote_request_counter.h"
#include "data/quote_store.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"
#include "quote/tiles/trade_cell.h"
#include "quote/tiles/trade_virtual_wnd.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// The list the panel shows, as the quote list hands it in.
struct TileListRecord {
    QString name;     // a favourites block's name
    int second = 0;   // kept, not used here
    int key = -1;     // 255 a favourites block, else a classification's market key
};

// The quote-page request the tile panels share: the last live one.
struct TilePageRequest {
    uint32_t id = 0;
    uint32_t listKey = 0;
};
TilePageRequest& LastTilePageRequest();
// Cancels the shared request at the quote library (when bound) and clears it.
void CancelQuotePageRequest();

class CDeepReportWnd : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kControlId = 50005;
    static constexpr int kTileWidth = 198;
    static constexpr int kTileHeight = 130;
    static constexpr int kScrollBarTopInset = 12;
    static constexpr int kDirectionTimer = 2;
    static constexpr int kDirectionTimerMs = 2000;
    static constexpr uint32_t kRebuildMessage = 0x369;
    static constexpr uint32_t kShowLotsMessage = platform::WM_USER + 101;

    // The request range built before every request.
    struct RequestRange {
        int start = 0;
        int count = MarketInfoPage::kCapacity;
        int sortColumn = 0;
        int sortOrder = 1;
        bool operator==(const RequestRange&) const = default;
    };

    explicit CDeepReportWnd(const TileHostTimings& timings = {});
    ~CDeepReportWnd() override;

    bool Create(const QRect& rect, QWidget* parent);
    void SetList(int count, int ignored, const TileListRecord* list);
    void SetCellCount(int count);
    int UpdateRptMarketData(const TileListRecord& list, int ignored, int active);
    int GetTileCodes(std::vector<int32_t>& codes) const;
    virtual void ShowLotsBoxes();
    void ReLayout();
    RequestRange BuildRequestRange() const;

    CTradeVirtualWnd& Host() { return m_host; }
    const std::vector<std::unique_ptr<CTradeCell>>& ActiveTiles() const { return m_active; }
    size_t SpareTileCount() const { return m_spare.size(); }
    const TileListRecord& List() const { return m_list; }
    int ReturnedCount() const { return m_nReturned; }
    const RequestRange& LastRange() const { return m_range; }
    const MarketInfoPage& QuoteBuffer() const { return *m_page; }
    // The selected tile's product, 0 when none.
    int32_t SelectedCodeId() const;

    int m_nSortColumn = 0;
    int m_bAscending = 1;
    int m_bWholeList = 1;

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTimer(int id);
    void OnNotice(int code);
    // Tiles the host can show at its size: rows on screen plus one, times columns.
    int SlotCount() const;
    void RefreshIdleTile(CTradeCell& tile, bool lots);

    TileListRecord m_list;
    std::vector<std::unique_ptr<CTradeCell>> m_active;
    std::vector<std::unique_ptr<CTradeCell>> m_spare;
    int m_nTileWidth = kTileWidth;
    int m_nTileHeight = kTileHeight;
    int m_nProductCount = 0;
    int m_nSlots = 0;  // the slot count the tiles were made for
    CTradeVirtualWnd m_host;
    std::unique_ptr<MarketInfoPage> m_page;
    int m_nReturned = 0;
    RequestRange m_range;
    platform::IdTimers m_timers;
};
