// The trade panel's life around its rows: the pane states it remembers, its
// floating size, the store and preference notices, the language and time
// zone rewrites, settlement, the trade notices grid, the signed colours and
// the positions grid's close tip. The row parts are the trade views'.
#include "tradepanel/trade_panel.h"

#include "tradepanel/panel_row_cells.h"
#include "tradepanel/trade_panel_top.h"
#include "tradepanel/trade_panel_views.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/langtext/text_res.h"
#include "platform/notice_codes.h"
#include "shell/change_color.h"
#include "shell/pane_manager.h"
#include "shell/tip_window.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace {

using namespace panel_cells;

// Lower limits for the remembered floating size; GetFloatSize raises anything smaller to them.
constexpr int kMinFloatWidth = 1130, kMinFloatHeight = 320;
constexpr int kNoticeRowHeight = 30, kCloseColumn = 4, kTipDelayMs = 100;
constexpr int kTextDeviation = 7678, kTextModify = 46114, kTextCancel = 46117;
constexpr int kCommissionNameText = 6;
constexpr COLORREF kStopFrameColour = 0xFF00FF;

const QString kIndentInfo = QStringLiteral("IndentInfo");

// Header texts of the grids, as the panel creates them.
struct HeaderTexts {
    int grid;
    int first;  // first id, then every third; 0: the list
    int count;
    std::vector<int> ids;
};

// Built once, on first use. A grid whose ids are evenly spaced gives the first id and a count:
// 29264 with 12 columns stands for 29264, 29267 and so on up to 29297. The others list each id.
const std::vector<HeaderTexts>& Headers()
{
    static const std::vector<HeaderTexts> headers{
        {CDlgIndent::kGridPositions, 29264, 12, {}},
        {CDlgIndent::kGridSummaryPositions, 25003, 5, {}},
        {CDlgIndent::kGridOrders, 0, 0, {30150, 30153, 30156, 30603, 30159, 30162, 30165, 30168, 30171, 30174}},
        {CDlgIndent::kGridSummaryOrders, 25100, 4, {}},
        {CDlgIndent::kGridDeals, 0, 0, {30087, 30174, 30090, 30093, 30096, 30099, 30102, 31372, 30105, 30108, 61468}},
        {CDlgIndent::kGridSummaryDeals, 25200, 3, {}},
        {CDlgIndent::kGridTodayProfit, 0, 0,
         {30210, 30213, 30216, 30219, 30222, 30225, 31372, 30228, 30234, 30237, 30240, 30243}},
        {CDlgIndent::kGridSummaryProfit, 0, 0, {25300, 25203, 25306, 25309, 31372, 25312}},
        {CDlgIndent::kGridNotices, 30060, 3, {}},
    };
    return headers;
}

// A cell's amount; 0 for an empty or unreadable one.
double CellValue(const CtrlDll::CGridCtrl2* grid, int row, int col)
{
    QString text = grid->GetItemText(row, col);
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// The signed colour without a tolerance: only exactly 0 is neutral.
COLORREF SignColour(double value) { return GetChangeColor(value > 0 ? 1 : value < 0 ? -1 : 0); }

// Row 0 is the header, so a grid with data has at least two rows.
bool HasDataRows(const CtrlDll::CGridCtrl2* grid) { return grid && grid->GetRowCount() > 1; }

}  // namespace

// ---- Notices of the pane manager, the store and the preferences ----

void CDlgIndent::OnDataUpdate(int code, int64_t value)
{
    namespace n = platform::notice;
    // Each case updates the stored state first and repaints or lays out afterwards. Codes not
    // listed are ignored.
    switch (code) {
    case CDlgIndentTop::kNoticePaneState:
        // The header strip follows the state (re-skinned), the layout its top.
        if (m_pTop)
            platform::SendWindowMessage(m_pTop, platform::msg::Notify, static_cast<platform::WPARAM>(code),
                                        static_cast<platform::LPARAM>(value));
        // The state is remembered before the layout. The layout resets the tab widths, so the
        // captions come last.
        RememberPaneState(static_cast<int>(value));
        LayoutControls();
        UpdateTabCaptions();
        return;
    case n::ThemeChanged:
        // The grid cells hold their own colours, so a repaint alone would keep those of the
        // previous theme.
        RecolorProfitCells();
        UpdateAccountInfo();
        update();
        return;
    case n::TradeSymbolUpdated: {
        // The value is a symbol id here. It is resolved to a symbol, then by name to a trade
        // product, and the product's quote code is what the hub is told about. If either lookup
        // fails, nothing is posted.
        const QMR7_DATA_SYMBOL* symbol = GetInterfaceSymbol()->Find(static_cast<uint32_t>(value));
        const TradeProduct* product = symbol ? GetTradeData()->GetProductOfSymbol(symbol->Name) : nullptr;
        // The panel's own hub goes first; the trading module's is used only when that one is not
        // set.
        QObject* hub = m_pHub ? m_pHub.data() : static_cast<QObject*>(TradingModule().hub.get());
        if (product && hub)
            platform::PostWindowMessage(hub, platform::msg::Notify, n::QuoteChanged,
                                        static_cast<platform::LPARAM>(product->quoteCodeId));
        return;
    }
    case n::TradeAccountUpdated:
        UpdateAccountInfo();
        update();
        return;
    default:
        return;
    }
}

void CDlgIndent::RememberPaneState(int state)
{
    // A close during a reconnect is not remembered: the panel comes back.
    const int net = GetState()->m_nQuoteState.load();
    // Quote states 1 and 3 count as connected; any other value keeps a change of the closed flag
    // from being saved.
    const bool linkUp = net == 1 || net == 3;
    const int closed = state == IBottomPane::kClosed ? 1 : 0, floating = state == IBottomPane::kFloating ? 1 : 0;
    CUserUsageHabit* habit = GetUserUsageHabit();
    int& keptClosed = habit->m_nTradePanelValue[0];
    int& keptFloating = habit->m_nTradePanelValue[1];
    // Read again from storage before comparing, so the copy in memory is brought into line even
    // when nothing gets written. With 0 stored, closing the pane in quote state 1 writes 1, while
    // in state 2 both copies stay 0.
    keptClosed = habit->ReadInt(kIndentInfo, QStringLiteral("ClosePane"), 0);
    if (keptClosed != closed && linkUp) {
        keptClosed = closed;
        habit->WriteInt(kIndentInfo, QStringLiteral("ClosePane"), closed);
    }
    keptFloating = habit->ReadInt(kIndentInfo, QStringLiteral("FloatPane"), 0);
    // Unlike the closed flag, the floating flag is saved whatever the connection state.
    if (keptFloating != floating) {
        keptFloating = floating;
        habit->WriteInt(kIndentInfo, QStringLiteral("FloatPane"), floating);
    }
}

void CDlgIndent::GetFloatSize()
{
    const QSize extra = GetPaneFrameExtra();
    CUserUsageHabit* habit = GetUserUsageHabit();
    // A stored width of 900 becomes 1130 and a missing one also gives 1130. The remembered values
    // are kept without the frame extra, so the extra does not pile up from call to call.
    habit->m_nFloatWidth = std::max(kMinFloatWidth, habit->ReadInt(kIndentInfo, QStringLiteral("FloatWidth"), kMinFloatWidth));
    habit->m_nFloatHeight =
        std::max(kMinFloatHeight, habit->ReadInt(kIndentInfo, QStringLiteral("FloatHeight"), kMinFloatHeight));
    // The extra height is taken off as the floating window asks for it.
    const QSize size(habit->m_nFloatWidth + extra.width(), habit->m_nFloatHeight - extra.height());
    setGeometry(0, 0, size.width(), size.height());
    // Centred within the parent. A panel larger than its parent gets a negative position and
    // sticks out equally on both sides.
    if (const QWidget* parent = parentWidget())
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
}

void CDlgIndent::ShowWindowScrolled(bool show)
{
    ScrollGridsHome();
    setVisible(show);
}

void CDlgIndent::OnTradeLoginState()
{
    UpdateAccountInfo();
    update();
}

void CDlgIndent::OnSettlement()
{
    // Settlement empties the deals, today profit and its summary; the positions, orders and
    // notices keep their rows.
    for (CtrlDll::CGridCtrl2* grid : {m_gridDeals, m_gridTodayProfit, m_gridSummary[3]}) {
        if (!grid)
            continue;
        // Drawing is off while the rows go, so the grid does not repaint half emptied.
        grid->SetRedraw(false, false);
        grid->DeleteNonFixedRows();
        grid->SetRedraw(true, false);
    }
    // The counts behind the captions may have changed with the rows, but before initialisation
    // there is nothing to refresh.
    if (m_bInitialised)
        UpdateTabCaptions();
}

// ---- Language and time zone ----

void CDlgIndent::RewriteHeaders()
{
    for (const HeaderTexts& h : Headers()) {
        CtrlDll::CGridCtrl2* grid = Grid(h.grid);
        if (!grid)
            continue;
        const int count = h.first ? h.count : static_cast<int>(h.ids.size());
        // Evenly spaced ids are computed, the rest come from the list: column 2 of the positions
        // grid loads 29264 + 6 = 29270. The loop also stops at the grid's own column count, so a
        // longer list does no harm.
        for (int c = 0; c < count && c < grid->GetColumnCount(); ++c)
            SetText(grid, 0, c, LoadTextRes(h.first ? h.first + 3 * c : h.ids[static_cast<size_t>(c)]));
    }
    // Comes after the loop, which would otherwise overwrite the header it sets.
    ApplyCommissionHeader();
}

void CDlgIndent::ReloadTexts()
{
    // The buttons and most grids are used below without null checks, so this flag is what guards
    // them.
    if (!m_bInitialised)
        return;
    // One caption serves both the button and the positions grid's tip, which keeps the two in the
    // same wording.
    const QString closeCaption = CloseModeCaption();
    UpdateSummaryToggleText();
    m_btnCloseMode->setWindowTitle(closeCaption);
    m_btnCloseMode->update();
    m_btnDeviation->setWindowTitle(LoadTextRes(kTextDeviation));
    m_btnDeviation->update();
    UpdateToolTipText(this, m_gridPositions, closeCaption);
    if (m_pTop)
        m_pTop->update();
    m_btnModify->setWindowTitle(LoadTextRes(kTextModify));
    m_btnCancel->setWindowTitle(LoadTextRes(kTextCancel));

    // Headers and row texts are replaced before any column is measured, since the widths have to
    // fit the new language.
    RewriteHeaders();
    if (m_pRows)
        m_pRows->ReloadRowTexts();
    // The names of another language have other widths.
    for (CtrlDll::CGridCtrl2* summary : {m_gridSummary[0], m_gridSummary[3]})
        if (HasDataRows(summary))
            summary->AutoSizeColumns(0, 20);
    // A notice row holds only the text of the language it was inserted in, so the rows are built
    // again from the history.
    if (HasDataRows(m_gridNotices))
        RebuildNotices();

    LayoutControls();
    UpdateTabCaptions();
    const CClientConfig* config = GetClientConfig();
    const QString commission = config ? config->GetText(kCommissionNameText) : QString();
    // Written after RewriteHeaders so that a configured name wins over the resource text. An empty
    // one leaves the header as it is.
    if (!commission.isEmpty())
        m_gridSummary[3]->SetItemText(0, 4, commission);
    for (CtrlDll::CGridCtrl2* grid : {m_gridPositions, m_gridDeals, m_gridOrders, m_gridTodayProfit, m_gridSummary[0],
                                      m_gridSummary[1], m_gridSummary[2], m_gridSummary[3]})
        grid->update();
    update();
}

// Times are stored in the cells as finished text, so a new time zone means writing them again from
// the records. The layout then fits the columns to the new texts.
void CDlgIndent::RefreshTimeColumns()
{
    if (!m_bInitialised)
        return;
    if (m_pRows)
        m_pRows->RefreshRowTimes();
    if (HasDataRows(m_gridNotices))
        RebuildNotices();
    LayoutControls();
    UpdateTabCaptions();
    for (CtrlDll::CGridCtrl2* grid : {m_gridPositions, m_gridDeals, m_gridOrders, m_gridTodayProfit})
        grid->update();
    update();
}

// ---- Trade notices ----

void CDlgIndent::InsertNoticeCells(const TradeNoticeItem& item)
{
    const CTextRes* res = CTextRes::GetInstance();
    // Without text resources the notice falls back to language 0.
    const int lang = res ? res->GetLangType() : 0;
    const QString& type = item.TitleIn(lang);
    const QString& content = item.TextIn(lang);
    const QString time = FormatDisplayTime(item.time);
    // Each notice goes in at row 1, directly under the header, so the latest insertion is on top.
    const int row = m_gridNotices->InsertRow(time, 1);
    if (row < 0)
        return;
    m_gridNotices->SetItemText(row, 0, time);
    m_gridNotices->SetItemText(row, 1, type);
    m_gridNotices->SetItemText(row, 2, content);
    TradePanelViews::StyleListRow(m_gridNotices, row, kNoticeRowHeight);
    // Clearing the centre flag leaves the long content text left-aligned while the cell's other
    // format flags stay.
    if (CGridCellBase* cell = m_gridNotices->GetCell(row, 2))
        cell->SetFormat(cell->GetFormat() & ~paint::DT_CENTER);
    // Also used outside the grid: a click on the notice band opens the notices tab only while this
    // text is not empty.
    m_strLatestNotice = QStringLiteral("  ") + content;
    m_strLatestNoticeTime = time;
}

void CDlgIndent::FinishNoticeRows()
{
    // Kept apart from the cell writing so that a rebuild sizes, scrolls and colours once, not once
    // for each notice.
    m_gridNotices->AutoSizeColumns(0, 20);
    platform::PostWindowMessage(m_gridNotices, gridmsg::WM_VSCROLL, SB_TOP);
    ApplyTradeGridColors(m_gridNotices, false);
    m_gridNotices->update();
}

void CDlgIndent::InsertNoticeRow(const TradeNoticeItem* item)
{
    if (!item || !m_gridNotices)
        return;
    InsertNoticeCells(*item);
    FinishNoticeRows();
}

void CDlgIndent::RebuildNotices()
{
    if (!m_gridNotices)
        return;
    m_gridNotices->SetRedraw(false, false);
    // The grid is emptied before the history is asked for. With no history source, or a null
    // result from it, only the header remains.
    m_gridNotices->DeleteNonFixedRows();
    const std::deque<TradeNoticeItem>* history = m_noticeHistory ? m_noticeHistory() : nullptr;
    // Walks the history from front to back. As each insertion lands on row 1, the back item ends
    // on top and is also the one left as the latest notice.
    if (history)
        for (const TradeNoticeItem& item : *history)
            InsertNoticeCells(item);
    m_gridNotices->SetRedraw(true, false);
    FinishNoticeRows();
}

// ---- Colours ----

void CDlgIndent::ApplyRowSkin()
{
    // All three grids below are used unchecked, so this waits until the panel is initialised.
    if (!m_bInitialised)
        return;
    for (int r = 1; r < m_gridPositions->GetRowCount(); ++r)
        for (int c : {5, 6})
            m_gridPositions->SetItemMouseOnAndClickFrame(r, c, kStopFrameColour);
    for (int r = 1; r < m_gridTodayProfit->GetRowCount(); ++r)
        m_gridTodayProfit->SetItemFgColour(r, 7, GetChangeColor(CellValue(m_gridTodayProfit, r, 7)));
    // Any skin other than 1 uses the arrow images of skin 0.
    const int skin = GetConfig()->m_nSkin == 1 ? 1 : 0;
    for (int r = 1; r < m_gridOrders->GetRowCount(); ++r)
        m_gridOrders->SetCellTextLeftRightImage(r, 4, PriceCellUpArrow(skin), PriceCellDownArrow(skin));
}

void CDlgIndent::RecolorProfitCells()
{
    // As in the layout, the positions grid stands for the others: the today profit and summary
    // grids are used below without a check.
    if (!m_gridPositions)
        return;
    for (int r = 1; r < m_gridPositions->GetRowCount(); ++r) {
        ColourCell(m_gridPositions, r, 9, SignColour(CellValue(m_gridPositions, r, 9)));
        int direction = 0, digits = 2;
        // The profit in column 9 is already coloured by now. A row whose record is gone only keeps
        // its old price colour.
        if (!m_pRows || !m_pRows->PositionRowSide(r, &direction, &digits))
            continue;
        const double now = CellValue(m_gridPositions, r, 4), open = CellValue(m_gridPositions, r, 3);
        // Direction 1 gains when the price rises, the other one when it falls. Opened at 1950.10
        // and now at 1950.60, the result is about +0.50 for direction 1 and -0.50 otherwise.
        const double diff = direction == 1 ? now - open : open - now;
        // A tenth of the price's last digit: 2 digits give 0.001. Subtracting two doubles can
        // leave a tiny remainder, which must not colour an unchanged price.
        const double tolerance = std::pow(10.0, -(digits + 1));
        ColourCell(m_gridPositions, r, 4, diff > -tolerance && diff < tolerance ? SignColour(0) : SignColour(diff));
    }
    for (int r = 1; r < m_gridTodayProfit->GetRowCount(); ++r)
        ColourCell(m_gridTodayProfit, r, 7, SignColour(CellValue(m_gridTodayProfit, r, 7)));
    for (int r = 1; r < m_gridSummary[3]->GetRowCount(); ++r)
        ColourCell(m_gridSummary[3], r, 5, SignColour(CellValue(m_gridSummary[3], r, 5)));
}

// ---- The close tip ----

void CDlgIndent::OnCloseTipRange(bool entered)
{
    // Stored before the tip is looked up, so the event filter sees the change as handled even when
    // there is no tip.
    m_bInCloseTipRange = entered;
    CDialogToolTip* tip = ToolTipFor(m_gridPositions);
    if (!tip)
        return;
    const bool on = entered && GetTradeData()->Settings().closeMode != 0;
    tip->SetActive(on);
    // The tip is passed as the timer's context, so the delayed call is dropped if the tip is
    // destroyed within those 100 ms.
    if (on && !tip->IsShown())
        QTimer::singleShot(kTipDelayMs, tip, [tip] { tip->ShowNow(); });
}

bool CDlgIndent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_gridPositions) {
        // Starts from the last known state, so events other than a move, leave or hide change
        // nothing.
        bool inside = m_bInCloseTipRange;
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const CCellID cell = m_gridPositions->GetCellFromPt(p, false);
            // The header row does not count as inside, nor does a point below the last row or
            // outside the close column.
            inside = cell.row >= 1 && cell.row < m_gridPositions->GetRowCount() && cell.col == kCloseColumn;
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            inside = false;
        }
        // Moves within the same cell arrive in great number; only crossing the border switches the
        // tip.
        if (inside != m_bInCloseTipRange)
            OnCloseTipRange(inside);
    }
    // The event is only watched and goes on to the base filter, so the grid's own mouse handling
    // is not cut off here.
    return platform::MessageWindow<QWidget>::eventFilter(watched, event);
}

// ---- The trade views' row parts ----

void TradePanelViews::ReloadRowTexts()
{
    const CTradeData& td = Store();
    const int language = ProductNameLanguage();
    const auto name = [&](const QString& code) { return td.GetProductShowNameByLang(language, code.toStdString()); };

    CtrlDll::CGridCtrl2* positions = PositionsGrid();
    if (HasDataRows(positions)) {
        for (int r = 1; r < positions->GetRowCount(); ++r) {
            // The row's id cell is the link to its record. A row whose record is not found keeps
            // its old texts.
            const QMR7_CHICANG_INDENT* rec = td.FindPositionRow(positions->GetItemText(r, kPositionIdColumn));
            if (!rec)
                continue;
            SetText(positions, r, 0, name(QString::fromStdString(rec->code)));
            SetText(positions, r, 1, GetDirectionText(rec->direction));
        }
        RenameSummaryRows(CDlgIndent::kGridSummaryPositions);
    }

    CtrlDll::CGridCtrl2* deals = DealsGrid();
    if (HasDataRows(deals)) {
        for (int r = 1; r < deals->GetRowCount(); ++r) {
            if (const QMR7_DATA_DEAL* deal = td.FindDeal(deals->GetItemText(r, kDealIdColumn).toUInt()))
                WriteDealTexts(deals, r, *deal);
        }
        RenameSummaryRows(CDlgIndent::kGridSummaryDeals);
    }

    CtrlDll::CGridCtrl2* orders = OrdersGrid();
    if (HasDataRows(orders)) {
        for (int r = 1; r < orders->GetRowCount(); ++r) {
            bool ok = false;
            const uint32_t id = orders->GetItemText(r, kOrderIdColumn).toUInt(&ok);
            // An order row must carry item data other than 0 and an id that parses. toUInt gives 0
            // on failure, so ok is tested rather than the number.
            const QMR7_DATA_ORDER* order = ok && orders->GetItemData(r, 0) != 0 ? td.FindOrder(id) : nullptr;
            if (!order)
                continue;
            SetText(orders, r, 0, name(order->symbol));
            SetText(orders, r, 1, GetDirectionText(order->dir));
            SetText(orders, r, 3, OrderTypeText(order->type));
            SetText(orders, r, 7, OrderExpiryText(*order));
        }
        RenameSummaryRows(CDlgIndent::kGridSummaryOrders);
    }

    CtrlDll::CGridCtrl2* profit = TodayWinGrid();
    if (HasDataRows(profit)) {
        for (int r = 1; r < profit->GetRowCount(); ++r) {
            const QMR7_DATA_DEAL* deal = td.FindDeal(profit->GetItemText(r, kWinDealIdColumn).toUInt());
            if (!deal)
                continue;
            SetText(profit, r, 0, name(deal->Symbol));
            SetText(profit, r, 1, GetDirectionText(deal->dr));
        }
        RefreshSummaryTotalNames();
    }
    // Fitted last, when all names are in place, as another language changes the widths.
    for (CtrlDll::CGridCtrl2* grid : {positions, deals, orders, profit})
        if (grid)
            FitColumns(grid);
}

void TradePanelViews::RefreshRowTimes()
{
    const CTradeData& td = Store();
    // Only time cells are rewritten: column 10 for positions, 8 for orders, 9 for deals, and 10
    // and 11 for today profit.
    if (CtrlDll::CGridCtrl2* positions = PositionsGrid())
        for (int r = 1; r < positions->GetRowCount(); ++r)
            if (const QMR7_CHICANG_INDENT* rec = td.FindPositionRow(positions->GetItemText(r, kPositionIdColumn)))
                SetText(positions, r, 10, FormatDisplayTime(rec->openTime));
    if (CtrlDll::CGridCtrl2* orders = OrdersGrid())
        for (int r = 1; r < orders->GetRowCount(); ++r)
            if (const QMR7_DATA_ORDER* order = td.FindOrder(orders->GetItemText(r, kOrderIdColumn).toUInt()))
                SetText(orders, r, 8, FormatDisplayTime(order->orderTime));
    if (CtrlDll::CGridCtrl2* deals = DealsGrid())
        for (int r = 1; r < deals->GetRowCount(); ++r)
            if (const QMR7_DATA_DEAL* deal = td.FindDeal(deals->GetItemText(r, kDealIdColumn).toUInt()))
                SetText(deals, r, 9, FormatDisplayTime(deal->time));
    if (CtrlDll::CGridCtrl2* profit = TodayWinGrid()) {
        for (int r = 1; r < profit->GetRowCount(); ++r) {
            const QMR7_DATA_DEAL* deal = td.FindDeal(profit->GetItemText(r, kWinDealIdColumn).toUInt());
            if (!deal)
                continue;
            double openPrice = 0;
            int64_t openTime = 0;
            // The opening time has to be found from the closing deal. If that fails, column 10
            // keeps its text and column 11 is still updated; the price is fetched only because the
            // call returns both.
            if (OpeningOf(*deal, &openPrice, &openTime))
                SetText(profit, r, 10, FormatDisplayTime(openTime));
            SetText(profit, r, 11, FormatDisplayTime(deal->time));
        }
    }
}

// Fails for the header, a row out of range or a row without a record, and then leaves both outputs
// untouched. RecolorProfitCells relies on the result to skip such rows.
bool TradePanelViews::PositionRowSide(int row, int* direction, int* digits)
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    const QMR7_CHICANG_INDENT* rec =
        grid && row >= 1 && row < grid->GetRowCount() ? Store().FindPositionRow(grid->GetItemText(row, kPositionIdColumn))
                                                      : nullptr;
    if (!rec)
        return false;
    *direction = rec->direction;
    *digits = PositionDigits(rec->code);
    return true;
}

void TradePanelViews::UpdateAccountInfo()
{
    // The views can run without a panel; the calls forwarded from here on then do nothing.
    if (panel_)
        panel_->UpdateAccountInfo();
}

void TradePanelViews::ApplyCloseMode()
{
    if (panel_)
        panel_->ApplyCloseMode();
}

void TradePanelViews::RedrawTimes()
{
    if (panel_)
        panel_->RefreshTimeColumns();
}

void TradePanelViews::OnTradeNotice(const TradeNoticeItem& item)
{
    // The item is read during the call only, as InsertNoticeRow keeps no pointer to it.
    if (panel_)
        panel_->InsertNoticeRow(&item);
}
