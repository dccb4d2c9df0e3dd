/*
 * Keeps a pool of quote tiles matched to the list length and the panel size, and fills it from the
 * quote store. SetList stores the list and sizes the pool through SetCellCount;
 * UpdateRptMarketData fetches one page into m_page and deals its records out to m_active in order.
 * m_active owns the tiles in use and m_spare those set aside, while m_host.m_children holds raw
 * pointers to the active ones and has to be rebuilt when m_active changes. Create must run before
 * these, since it creates the host that tiles are made on.
 */
#include "quote/tiles/deep_report_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/quote_request_port.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_types.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kFavouritesKey = 255;
// Records a classification request asks for at least, so that products
// the trade side does not know leave no tile empty.
constexpr int kClassificationRequest = 100;

// Code 0 is turned down before the trade store is asked. The fetched status is dropped; only the
// success of the lookup counts.
bool KnownToTradeSide(int32_t codeId)
{
    ProductTradeStatus status;
    return codeId != 0 && GetTradeData()->GetTradeStatus(codeId, &status);
}

}  // namespace

TilePageRequest& LastTilePageRequest()
{
    static TilePageRequest request;
    return request;
}

// An id of 0 means no request is pending, so a second call sends nothing. The record is cleared
// even when the library is not bound, so a later active request does not name a dead id as its
// predecessor.
void CancelQuotePageRequest()
{
    TilePageRequest& last = LastTilePageRequest();
    if (last.id != 0 && quote_requests::IsBound()) {
        WriteLog(3, "REQ Cancel, ID:%d, CodeID:%d.", static_cast<int>(last.id), 0);
        quote_requests::SendCancel(last.listKey, 0, last.id);
    }
    last = {};
}

CDeepReportWnd::CDeepReportWnd(const TileHostTimings& timings)
    : m_host(timings), m_page(std::make_unique<MarketInfoPage>()), m_timers([this](int id) { OnTimer(id); })
{
}

CDeepReportWnd::~CDeepReportWnd()
{
    // The order matters: with the timers stopped no tick can reach a dying tile, and the host
    // drops its raw pointers before the tiles go. Members are destroyed in reverse order of
    // declaration, so without the explicit clears m_host would be gone before the tiles created on
    // it.
    m_timers.KillAll();
    m_host.m_children.clear();
    m_active.clear();
    m_spare.clear();
}

bool CDeepReportWnd::Create(const QRect& rect, QWidget* parent)
{
    setParent(parent);
    setGeometry(rect);
    setProperty("controlId", kControlId);
    GetDeepReportData()->AddObserver(this);
    GetData()->MarketData().AddObserver(this);
    GetData()->AddObserver(this);
    GetData()->ZiXuan().AddObserver(this);
    GetLangPublic()->AddObserver(this);
    GetConfig()->AddObserver(this);
    GetTradeData()->AddObserver(this);
    if (!m_host.Create(QRect(0, 0, 100, 100), this))
        return false;
    m_host.m_nTileWidth = kTileWidth;
    m_host.m_nTileHeight = kTileHeight;
    m_host.m_nScrollBarTopInset = kScrollBarTopInset;
    m_host.m_pNotifyWnd = parent;
    platform::PostWindowMessage(this, platform::msg::Notify, platform::notice::ConfigChanged, 0);
    m_timers.Set(kDirectionTimer, kDirectionTimerMs);
    return true;
}

// Rows are rounded up and one is added, so a partly scrolled view still has tiles at both edges: a
// host 3.5 cells high gives 4 + 1 = 5 rows. Columns are rounded down, with at least one, so a host
// narrower than a tile still gets a column.
int CDeepReportWnd::SlotCount() const
{
    const int cellW = m_nTileWidth + CTradeVirtualWnd::kGap;
    const int cellH = m_nTileHeight + CTradeVirtualWnd::kGap;
    const int columns = std::max(1, (m_host.width() - CTradeVirtualWnd::kGap) / cellW);
    const int rows = std::max(1, (m_host.height() + cellH - 1) / cellH) + 1;
    return columns * rows;
}

void CDeepReportWnd::SetList(int count, int, const TileListRecord* list)
{
    // The record must be stored before SetCellCount, which copies its key into the tiles. A null
    // list keeps the previous record and changes only the count.
    if (list)
        m_list = *list;
    SetCellCount(count);
    m_nSortColumn = 0;
    m_bAscending = 1;
    if (!m_active.empty()) {
        if (m_host.m_nSelectedIndex >= 0 && m_host.m_nSelectedIndex < static_cast<int>(m_host.m_children.size()))
            m_host.m_children[static_cast<size_t>(m_host.m_nSelectedIndex)]->Deselect();
        m_host.m_nSelectedIndex = 0;
        m_active.front()->Select();
    }
}

// Uses the smaller of the product count and the slot count: 40 products on 24 slots make 24 tiles,
// while the host still counts 40 for its scrolling. A negative count changes nothing; 0 sets all
// tiles aside.
void CDeepReportWnd::SetCellCount(int count)
{
    if (count < 0)
        return;
    m_nProductCount = count;
    m_nTileWidth = m_host.m_nTileWidth = kTileWidth;
    m_nTileHeight = m_host.m_nTileHeight = kTileHeight;
    m_host.m_nTileCount = count;
    m_nSlots = SlotCount();
    const size_t want = static_cast<size_t>(std::min(count, m_nSlots));
    // Surplus tiles are hidden and parked rather than destroyed. Growing takes from m_spare first
    // and creates new tiles only when it runs out.
    while (m_active.size() > want) {
        m_active.back()->Show(0, 1);
        m_spare.push_back(std::move(m_active.back()));
        m_active.pop_back();
    }
    while (m_active.size() < want && !m_spare.empty()) {
        m_active.push_back(std::move(m_spare.front()));
        m_spare.erase(m_spare.begin());
        m_active.back()->Show(5, 0);
    }
    while (m_active.size() < want) {
        auto tile = std::make_unique<CTradeCell>();
        tile->Create(&m_host, kTileWidth, kTileHeight);
        tile->Show(5, 0);
        m_active.push_back(std::move(tile));
    }
    m_host.m_children.clear();
    for (auto& tile : m_active) {
        m_host.m_children.push_back(tile.get());
        tile->m_nListKey = m_list.key;
        RefreshIdleTile(*tile, true);
        tile->Show(5, 0);
    }
    // A shrunken pool may leave the selection past its end; it falls back to the first tile, or to
    // -1 when there is none.
    if (m_host.m_nSelectedIndex >= static_cast<int>(m_active.size()))
        m_host.m_nSelectedIndex = m_active.empty() ? -1 : 0;
    ReLayout();
    platform::PostWindowMessage(this, kShowLotsMessage, 0, 0);
}

void CDeepReportWnd::RefreshIdleTile(CTradeCell& tile, bool lots)
{
    tile.ResetQuote();
    tile.UpdateButtons(1);
    if (lots)
        tile.UpdateLotsEnabled();
    tile.ApplyButtonImages();
}

// The sizes and each tile's trade settings are set before the host places the tiles, because
// RecalcLayout works from them.
void CDeepReportWnd::ReLayout()
{
    m_nTileWidth = m_host.m_nTileWidth = kTileWidth;
    m_nTileHeight = m_host.m_nTileHeight = kTileHeight;
    for (auto& tile : m_active)
        tile->ApplyTradeSettings();
    m_host.RecalcLayout();
}

CDeepReportWnd::RequestRange CDeepReportWnd::BuildRequestRange() const
{
    RequestRange range;
    int start = 0;
    int count = 0;
    if (m_bWholeList) {
        count = static_cast<int>(m_host.m_children.size());
    } else {
        // The products on screen: from the first visible one to the last placed.
        start = m_host.m_nFirstVisible;
        count = m_host.m_nLastPlaced - m_host.m_nFirstVisible + 1;
    }
    // An empty host, or a last placed index before the first visible one, leaves the default
    // range: start 0, a full page, column 0, ascending. The panel's own sort choice is not applied
    // in that case.
    if (start < 0 || count <= 0)
        return range;
    range.start = start;
    range.count = std::min(count, MarketInfoPage::kCapacity);
    range.sortColumn = m_nSortColumn;
    range.sortOrder = m_bAscending ? 1 : 2;
    return range;
}

// Fetches one page and hands it to the tiles; answers 1 when the page looks incomplete, else 0.
// Only an active call takes a new request id and replaces the shared record. An inactive one
// passes empty ids and leaves the pending request as it is.
int CDeepReportWnd::UpdateRptMarketData(const TileListRecord& list, int, int active)
{
    WriteLog(5, "CDeepReportWnd::UpdateRptMarketData(). Active:%d", active);
    m_range = BuildRequestRange();
    m_nReturned = 0;
    RequestIds ids;
    TilePageRequest& last = LastTilePageRequest();
    if (active) {
        ids.previousId = last.id;
        ids.previousMarketKey = last.listKey;
        ids.newId = QuoteRequestCounter::Next();
    }
    CMarketData& market = GetData()->MarketData();
    const auto key = static_cast<uint32_t>(list.key);
    const int column = static_cast<uint16_t>(m_range.sortColumn);
    const int order = static_cast<uint16_t>(m_range.sortOrder);
    const int start = static_cast<uint16_t>(m_range.start);
    if (list.key == kFavouritesKey) {
        m_nReturned = market.GetZiXuanMarkets(list.name, key, column, order, start, *m_page, &ids, active != 0);
    } else {
        // A range of 12 products still asks for 100 records, and the page capacity is the upper
        // limit, since the store writes into m_page.
        const int count = std::min(std::max(m_range.count, kClassificationRequest), MarketInfoPage::kCapacity);
        m_nReturned = market.GetFenLeiMarkets(key, column, order, start, count, *m_page, &ids, active != 0);
    }
    // The count bounds the indexing of m_page below, so a negative answer becomes 0 and the tiles
    // all go idle.
    m_nReturned = std::clamp(m_nReturned, 0, MarketInfoPage::kCapacity);
    if (active) {
        last.id = ids.newId;
        last.listKey = key & 0xFFFFFF;
    }

    // The store skipped the first start products already; products the
    // trade side does not know take no tile.
    int result = 0;
    // i counts tiles and r counts records, and i moves on only for known products: with records A,
    // unknown, B, tile 0 takes A and tile 1 takes B.
    size_t i = 0;
    const size_t tiles = m_active.size();
    for (int r = 0; r < m_nReturned && i < tiles; ++r) {
        const MarketInfo& record = m_page->items[static_cast<size_t>(r)];
        if (!KnownToTradeSide(record.codeId))
            continue;
        CTradeCell& tile = *m_active[i++];
        if (!record.valid) {
            result = 1;
            tile.ResetQuote();
            tile.UpdateButtons(1);
            tile.UpdateLotsEnabled();
            tile.ApplyButtonImages();
        } else if (tile.IsVisibleInTree()) {
            // A hidden tile still uses up its place but keeps its old quote, so the tiles after it
            // stay matched to their records.
            tile.ApplyQuote(record);
        }
    }
    // The count checks come first because they keep tiles - 1 a valid index. The same product in
    // the first and the last tile's record also marks the page as incomplete.
    if (list.key != kFavouritesKey && m_nReturned > static_cast<int>(tiles) && tiles > 0 &&
        m_page->items[0].codeId == m_page->items[tiles - 1].codeId)
        result = 1;
    // Tiles left without a record are reset, or they would go on showing products of an earlier
    // page.
    for (; i < tiles; ++i)
        RefreshIdleTile(*m_active[i], true);
    return result;
}

// Scans the whole page, not just the returned records. The codes are filled in either case; 0 says
// there is exactly one per active tile, -1 that the numbers differ.
int CDeepReportWnd::GetTileCodes(std::vector<int32_t>& codes) const
{
    codes.clear();
    for (int r = 0; r < MarketInfoPage::kCapacity; ++r) {
        const int32_t code = m_page->items[static_cast<size_t>(r)].codeId;
        if (KnownToTradeSide(code))
            codes.push_back(code);
    }
    return codes.size() == m_active.size() ? 0 : -1;
}

int32_t CDeepReportWnd::SelectedCodeId() const
{
    const int index = m_host.m_nSelectedIndex;
    if (index < 0 || index >= static_cast<int>(m_active.size()))
        return 0;
    return m_active[static_cast<size_t>(index)]->Quote().codeId;
}

void CDeepReportWnd::ShowLotsBoxes()
{
    for (auto& tile : m_active) {
        // Hidden tiles and tiles without a box are passed over; for the rest a trade mode of 0
        // hides the box.
        if (!tile->IsVisible() || !tile->LotsBox())
            continue;
        tile->SetLotsBoxShown(tile->TradeMode() != 0);
    }
}

void CDeepReportWnd::OnNotice(int code)
{
    namespace n = platform::notice;
    switch (code) {
    case n::QuoteChanged:
    case n::ConfigChanged:
        for (auto& tile : m_active) {
            tile->Invalidate(false);
            tile->ApplyButtonImages();
        }
        // The host's kept pictures must go before the repaint, or it could draw the tiles in their
        // former look.
        m_host.DropTilePictures();
        m_host.update();
        break;
    case n::BlockProductsChanged:
        for (auto& tile : m_active)
            tile->OnMessage(platform::msg::Notify, n::BlockProductsChanged, 0);
        break;
    case n::LanguageChanged:
        for (CVirtualWndBase* tile : m_host.m_children)
            tile->OnLanguageChanged();
        break;
    case n::DeepReportChanged:
        ReLayout();
        break;
    case n::TradeSymbolUpdated:
        for (auto& tile : m_active) {
            tile->UpdateButtons(1);
            tile->UpdateLotsEnabled();
        }
        // A second pass, so the default lots are loaded after the buttons and boxes of all tiles
        // follow the new symbol data.
        for (auto& tile : m_active)
            if (tile->LotsBox() && tile->IsVisible() && tile->TradeMode() != 0)
                tile->LoadDefaultLots();
        break;
    default:
        break;
    }
}

platform::LRESULT CDeepReportWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Notify) {
        OnNotice(static_cast<int>(m.wParam));
        return 1;
    }
    if (m.message == gridmsg::WM_NOTIFY && m.wParam == CTradeVirtualWnd::kControlId) {
        const auto* header = reinterpret_cast<const NotifyHeader*>(m.lParam);
        if (header && header->code == gridmsg::NmRClick && parentWidget()) {
            // The click is passed on under this panel's own id, so the parent need not know the
            // host. The header lives on the stack, which is why the message is sent and not
            // posted.
            NotifyHeader own{this, kControlId, gridmsg::NmRClick};
            return platform::SendWindowMessage(parentWidget(), gridmsg::WM_NOTIFY, kControlId,
                                               reinterpret_cast<platform::LPARAM>(&own));
        }
        return 0;
    }
    if (m.message == kRebuildMessage && m.wParam == CTradeVirtualWnd::kControlId) {
        SetCellCount(m_host.m_nTileCount);
        return 0;
    }
    if (m.message == kShowLotsMessage) {
        ShowLotsBoxes();
        return 0;
    }
    return 0;
}

void CDeepReportWnd::OnTimer(int id)
{
    if (id != kDirectionTimer)
        return;
    for (auto& tile : m_active)
        tile->OnDirectionTimer();
}

// The host takes its new size first because SlotCount measures the host, not the panel. Tiles are
// rebuilt only when the slot count changes; smaller size changes are left to the host.
void CDeepReportWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_host.setGeometry(rect());
    m_host.show();
    // A larger panel shows more places than there are tiles.
    if (SlotCount() != m_nSlots)
        SetCellCount(m_nProductCount);
    update();
}

void CDeepReportWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const COLORREF ground = GetColorManager()->m_nSkin == 1 ? 0xEEEEEE : 0x1A1A1A;
    painter.fillRect(rect(), platform::ToQColor(ground));
}
