// CKLineView: construction, creation, layout, modes, products and notices.
#include "chart/kline/chart_view.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_page_views.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "formula/formula_calendar.h"
#include "platform/notice_codes.h"
#include "shell/chart_line_flags.h"
#include "shell/main_view.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"

#include <QKeyEvent>

#include <algorithm>

// Runs a chart window that holds a K-line chart, a time-sharing chart, a tick chart and a full
// tick list in one host, with a mode number choosing which of them is on screen between the title
// and indicator strips. The parts exist from the constructor on, but the host that shows them is
// made in OnCreate, so methods that can run earlier test m_pHost first. A new product goes through
// SetProduct to the charts and the list together, hidden or not, and SwitchMode then only has to
// swap what is shown and active. Changes in data, settings, language and formulas arrive in
// OnDataUpdate, which passes them to the parts concerned. Rectangles come from RecalcLayout.
int32_t CKLineView::s_lastCodeId = 0;
// Written with s_lastCodeId when a built view is destroyed, and read by InitProduct so the next
// view opens where the last one closed. Zero in either means nothing is remembered.
int CKLineView::s_lastPeriod = 0;

namespace {

constexpr uint32_t kEscapeKey = 27;
constexpr int kTipWidth = 200;

// Gives 0 for a code the dictionary does not know. SelectProduct and NextProduct read that 0 as no
// answer and keep the key they already have.
uint32_t DictionaryMarketKey(int32_t codeId)
{
    SymbolInfo info;
    return GetData()->Dict().GetSymbolInfo(codeId, info) ? info.MarketKey() : 0;
}

}  // namespace

void CKLineView::Register()
{
    RegisterBusinessWindowFactory(BusinessWindowType::ChartView,
                                  {[](CSeparateBar* node) { return new CKLineView(node); },
                                   [] {
                                       CKLineWnd::LoadResources();
                                       CKLineOrderLines::LoadResources();
                                   },
                                   [] { CKLineOrderLines::FreeResources(); }});
}

CKLineView::CKLineView(CSeparateBar* parentNode) :
    IChartViewWnd(parentNode),
    m_pFenShi(CreateIntradayChartPane(kChartTimeSharing)),
    m_pTick(CreateIntradayChartPane(kChartTick)),
    m_pFullTickList(CreateFullTickListPane())
{
    m_titleBorder.m_crColor = kBorderColour;
    m_stripBorder.m_crColor = kBorderColour;
    m_sinceCreation.start();
    // A single-shot QTimer that is started again while waiting begins its wait anew, so a burst of
    // requests ends in one CanRefresh call.
    m_deferredRefresh.setSingleShot(true);
    QObject::connect(&m_deferredRefresh, &QTimer::timeout, this, [this] { CanRefresh(); });
    // The position in this array is the chart kind: m_managers, m_managerLinks and DrawManager use
    // the same 0, 1 and 2. Changing the order would attach managers to another chart's drawing
    // surface.
    IChartDrawHost* hosts[3] = {&m_kline, m_pFenShi->DrawHost(), m_pTick->DrawHost()};
    for (int kind = 0; kind < 3; ++kind)
        for (int pane = 0; pane < kDrawManagerPanes; ++pane) {
            auto& manager = m_managers[size_t(kind)][size_t(pane)];
            manager = CreateChartDrawManager(kind, hosts[kind], pane);
            manager->m_nPane = pane;
            // A plain pointer beside the owning one. DrawManager hands these out, so they are
            // valid only while m_managers keeps the objects.
            m_managerLinks[size_t(kind)][size_t(pane)] = manager.get();
        }
    RegisterCommands();
}

CKLineView::~CKLineView()
{
    // A view that never ran OnCreate skips this block, so it cannot replace the remembered product
    // and period with its own.
    if (m_bBuilt) {
        CDataInterface* data = GetDataInterface();
        data->UnsubscribeCode(m_nSubscribedCode, false);
        data->SendPushCodes(true);
        s_lastCodeId = m_nCodeId;
        s_lastPeriod = m_kline.m_nPeriod;
        if (ActiveBusinessWnd() == this)
            IBusinessWnd::Activate(nullptr);
        if (CMainView* main = GetMainView(); main && m_bLinked)
            main->Layout().SetLinked(this, false);
        GetChartDialogs().ShowDrawingPalette(this, false);
    }
    // The host reaches the panes while it goes: it goes first.
    delete m_pHost.data();
}

IChartDrawManager* CKLineView::DrawManager(int chartKind, int pane) const
{
    // Valid kinds are 0 to 2 and valid panes 0 to kDrawManagerPanes - 1. Anything else gives null,
    // so a caller with unchecked numbers must test the result.
    if (chartKind < 0 || chartKind > 2 || pane < 0 || pane >= kDrawManagerPanes)
        return nullptr;
    return m_managerLinks[size_t(chartKind)][size_t(pane)];
}

// Null is an expected answer here: mode 4 is the full tick list, which SwitchMode handles apart
// from the charts, and -1 is the state before the first mode. Check the mode or the pointer before
// using the result.
CVirtualWnd* CKLineView::ModeChart(int mode)
{
    switch (mode) {
    case 0: return &m_kline;
    case 1: return m_pFenShi.get();
    case 2: return m_pTick.get();
    default: return nullptr;
    }
}

void CKLineView::SetPageViews(IChartPageViews* views)
{
    m_pPageViews = views;
    m_title.SetPageViews(views);
    m_strip.SetPageViews(views);
}

IChartPageViews& CKLineView::PageViews() const { return m_pPageViews ? *m_pPageViews : DefaultChartPageViews(); }

bool CKLineView::DataEnabled() const { return GetState()->m_bDataEnabled.load() != 0; }

// ---- creation

void CKLineView::LinkParts()
{
    const int slot = m_nChartIndex;
    // One value is filled once and reused: the view, slot and strips are common to the charts, and
    // only drawManagers is replaced before the next SetViewLinks call. Each replacement must stay
    // directly ahead of its own chart's call, or that chart is linked to another kind's managers.
    ChartViewLinks links;
    links.view = this;
    links.slot = slot;
    links.titleStrip = &m_title;
    links.indicatorStrip = &m_strip;
    links.drawManagers = ManagerLinks(kChartKLine);
    m_kline.SetViewLinks(links);
    m_kline.m_pOrderLines = &m_orderLines;
    links.drawManagers = ManagerLinks(kChartTimeSharing);
    m_pFenShi->SetViewLinks(links);
    links.drawManagers = ManagerLinks(kChartTick);
    m_pTick->SetViewLinks(links);

    m_title.SetView(this);
    m_title.SetKLineChart(&m_kline);
    m_title.SetIntradayPanes(m_pFenShi.get(), m_pTick.get());
    m_strip.SetView(this);
    m_strip.SetKLineChart(&m_kline);
    m_strip.SetIntradayPanes(m_pFenShi.get(), m_pTick.get());

    m_orderLines.SetOwner(&m_kline);
    m_orderLines.LoadShowFlag(slot);
}

void CKLineView::AddCharts()
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    const int slot = m_nChartIndex;
    // The K-line chart is the one chart added visible. A saved pane count is applied only if the
    // habits hold one for this slot; otherwise the chart keeps the count it has.
    m_pHost->AddVirtualWnd(&m_kline, nullptr, true, paint::Rect());
    if (habits->HasViewCount(kChartKLine, slot))
        m_kline.SetPaneCount(habits->LoadKLineViewCount(slot));
    m_pFenShi->LoadSettings();
    // Hidden until its mode shows it: over the K-line chart it would take
    // the pointer of a view opened on the K-line mode.
    m_pHost->AddVirtualWnd(m_pFenShi.get(), nullptr, false, paint::Rect());
    if (habits->HasViewCount(kChartTimeSharing, slot))
        m_pFenShi->SetPaneCount(habits->LoadFenShiViewCount(slot));
    m_pTick->LoadSettings();
    m_pHost->AddVirtualWnd(m_pTick.get(), nullptr, false, paint::Rect());
    if (habits->HasViewCount(kChartTick, slot))
        m_pTick->SetPaneCount(habits->LoadTickViewCount(slot));
}

void CKLineView::OnCreate()
{
    // Set before anything else, because UpdateSkin calls OnCreate whenever there is a handle and
    // this flag is still clear. A skin update raised while the parts are being built would
    // otherwise create them a second time.
    m_bBuilt = true;
    // -1 stands for no mode. While m_nMode holds it, SetProduct and InitProduct open mode 0 if
    // their caller names none; in m_nPreviousMode it means there is nothing to go back to.
    m_nMode = -1;
    m_nPreviousMode = -1;
    const CConfig* config = GetConfig();
    m_bInfoBar = config->DisplayOption(279);
    m_bIndicatorStrip = config->DisplayOption(298);
    m_bTitleStrip = config->DisplayOption(284);
    m_nListKind = 0;
    LinkParts();

    m_pHost = new CVirtualScreen(this);
    m_pHost->setObjectName(QStringLiteral("chartViewHost"));
    m_pHost->setGeometry(QRect());
    m_pHost->show();
    // The layers are made before any part is added. RepaintModeChart counts on layer 2 being there
    // for the K-line chart's price lines, and UpdateSkin redraws from layer 0.
    for (int layer : {0, 1, 2})
        m_pHost->CreateLayer(layer);
    m_pHost->AddVirtualWnd(&m_title, nullptr, m_bTitleStrip != 0, paint::Rect());
    m_pHost->AddVirtualWnd(&m_titleBorder, nullptr, m_bTitleStrip != 0, paint::Rect());
    AddCharts();
    m_pHost->AddVirtualWnd(&m_stripBorder, nullptr, true, paint::Rect());
    m_pHost->AddVirtualWnd(&m_strip, nullptr, true, paint::Rect());
    m_pHost->AddVirtualWnd(m_pFullTickList.get(), nullptr, false, paint::Rect());
    // The host's one tip follows the pane under the pointer.
    m_pHost->TitleTip()->setMaximumWidth(kTipWidth);
    if (CaptionButton())
        CaptionButton()->raise();
    GetChartDialogs().CreateDrawingPalette(this);

    FormulaTimeZoneHours = GetDisplayTimeZone();
    RegisterObservers();
    // Posted rather than called, so the habits are restored from the message loop, after the
    // layout below and the rest of the creation are done.
    platform::PostWindowMessage(this, kMsgRestoreHabits);
    RecalcLayout();
}

void CKLineView::RegisterObservers()
{
    CData* data = GetData();
    data->MarketData().AddObserver(this);
    data->KLineData().AddObserver(this);
    data->UptrendData().AddObserver(this);
    data->DetailData().AddObserver(this);
    data->BuySellData().AddObserver(this);
    GetState()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    GetConfig()->AddObserver(this);
    GetUserUsageHabit()->AddObserver(this);
    data->AddObserver(this);
    // Every view rebuilds its product menus after a dictionary rebuild.
    data->Dict().AddObserver(this);
}

// ---- layout

void CKLineView::Layout()
{
    IChartViewWnd::Layout();
    RecalcLayout();
}

void CKLineView::resizeEvent(QResizeEvent* event)
{
    IChartViewWnd::resizeEvent(event);
    RecalcLayout();
}

void CKLineView::OnSplitterMoved(int) { RecalcLayout(); }

// The strip and its border line are switched as a pair so neither is left alone on screen;
// ShowTitle does the same for the title.
void CKLineView::ShowStrip(bool show)
{
    if (!m_pHost)
        return;
    m_pHost->ShowVirtualWnd(&m_stripBorder, show);
    m_pHost->ShowVirtualWnd(&m_strip, show);
}

void CKLineView::ShowTitle(bool show)
{
    if (!m_pHost)
        return;
    m_pHost->ShowVirtualWnd(&m_titleBorder, show);
    m_pHost->ShowVirtualWnd(&m_title, show);
}

void CKLineView::RecalcLayout()
{
    if (!m_pHost)
        return;
    // The host leaves one pixel free on every side: an 800 by 600 view gives a host of 798 by 598
    // placed at 1, 1. The lower bound of 0 keeps a view narrower than two pixels from producing a
    // negative size.
    const int w = std::max(0, width() - 2);
    const int h = std::max(0, height() - 2);
    m_pHost->setGeometry(1, 1, w, h);
    const CConfig* config = GetConfig();
    // Read again on each layout, so a changed option takes effect with the next resize or splitter
    // move even before a ConfigChanged notice is handled.
    m_bIndicatorStrip = config->DisplayOption(298);
    // Only the chart modes decide about the indicator strip here. In mode 4 SwitchMode has already
    // hidden it, and showing it again would put it over the full tick list, which reaches down to
    // the host's bottom edge.
    if (m_nMode == 0 || m_nMode == 1 || m_nMode == 2) {
        ShowStrip(m_bIndicatorStrip != 0);
        if (m_nMode == 0 || !m_bIndicatorStrip)
            m_pHost->ShowVirtualWnd(ModeChart(m_nMode), true);
    }
    // t and s18 include the one-pixel line next to a strip, t24 and s17 do not. If the title were
    // 30 high, the indicator strip 20 and h 600, the first branch below would run the charts from
    // 31 to 579 and the strip from 580 to 600.
    const int t = m_bTitleStrip ? kTitleHeight + 1 : 0;
    const int t24 = m_bTitleStrip ? kTitleHeight : 0;
    const int s17 = m_bIndicatorStrip ? kStripHeight : 0;
    const int s18 = m_bIndicatorStrip ? kStripHeight + 1 : 0;
    paint::Rect title, border, charts, strip;
    if (config->DisplayOption(279) && config->DisplayOption(280)) {
        // In this branch the parts shift one pixel to the right and keep their width w, except
        // that mode 4 leaves the title and its border at 0. The title's place therefore depends on
        // the mode, and SwitchMode must lay out again when it enters or leaves mode 4.
        const int x = m_nMode == 4 ? 0 : 1;
        title = paint::Rect(x, 0, w + x, kTitleHeight);
        border = paint::Rect(x, kTitleHeight, w + x, kTitleHeight + 1);
        charts = paint::Rect(1, t, w + 1, h - s18);
        strip = paint::Rect(1, h - kStripHeight, w + 1, h);
    } else {
        title = paint::Rect(0, 0, w, kTitleHeight);
        border = paint::Rect(0, kTitleHeight, w, kTitleHeight + 1);
        charts = paint::Rect(0, t, w, t + (h - t24 - s17));
        strip = paint::Rect(0, h - kStripHeight, w, h);
    }
    m_pHost->MoveVirtualWnd(&m_title, title);
    m_pHost->MoveVirtualWnd(&m_titleBorder, border);
    // The charts share one rectangle and are moved even while hidden, so a switch between the
    // K-line and tick charts needs no new layout.
    m_pHost->MoveVirtualWnd(&m_kline, charts);
    m_pHost->MoveVirtualWnd(m_pFenShi.get(), charts);
    m_pHost->MoveVirtualWnd(m_pTick.get(), charts);
    m_pHost->MoveVirtualWnd(&m_strip, strip);
    m_pHost->MoveVirtualWnd(m_pFullTickList.get(), paint::Rect(0, t, w, h));
    m_pHost->update();
}

// ---- modes

void CKLineView::SetChartActive(int mode, bool active)
{
    switch (mode) {
    case 0: m_kline.SetActive(active ? 1 : 0); break;
    case 1: m_pFenShi->SetActive(active); break;
    case 2: m_pTick->SetActive(active); break;
    case 4: m_pFullTickList->SetActive(active); break;
    default: break;
    }
}

// The old part is made inactive and hidden while m_nMode still names it; then the mode changes,
// and the new part is shown before it is made active. Asking for the current mode, or for a number
// other than 0, 1, 2 and 4, changes nothing.
void CKLineView::SwitchMode(int mode)
{
    if (mode == m_nMode || !(mode == 0 || mode == 1 || mode == 2 || mode == 4))
        return;
    if (m_nMode == -1 && mode != 0) {
        // The K-line chart is shown from creation on: out of sight when the
        // first mode is another one, its request and loading picture end.
        m_kline.SetActive(0);
        if (m_pHost)
            m_pHost->ShowVirtualWnd(&m_kline, false);
    }
    if (m_nMode >= 0 && m_nMode <= 2) {
        SetChartActive(m_nMode, false);
        if (m_pHost) {
            m_pHost->ShowVirtualWnd(ModeChart(m_nMode), false);
            ShowStrip(false);
        }
    } else if (m_nMode == 4 && m_pHost) {
        m_pHost->ShowVirtualWnd(m_pFullTickList.get(), false);
    }
    m_nPreviousMode = m_nMode;
    m_nMode = mode;
    if (mode <= 2) {
        CVirtualWnd* chart = ModeChart(mode);
        if (m_pHost) {
            m_pHost->ShowVirtualWnd(chart, true);
            // The new chart takes the focus only if nobody has it or the chart just left had it,
            // so focus resting on another part, such as a strip, is not pulled away.
            if (!m_pHost->GetFocusWnd() || m_pHost->GetFocusWnd() == ModeChart(m_nPreviousMode))
                m_pHost->SetFocusWnd(chart);
        }
        // While data is disabled the chart is shown but not activated here.
        if (DataEnabled())
            SetChartActive(mode, true);
        ShowStrip(m_bIndicatorStrip != 0);
    } else {
        m_pFullTickList->ResetFilter();
        // The list and its volume filter fill the view below the title strip.
        if (m_pHost)
            m_pHost->ShowVirtualWnd(m_pFullTickList.get(), true);
        if (DataEnabled())
            m_pFullTickList->SetActive(true);
    }
    if (m_nPreviousMode == 4 || mode == 4 || mode == 1)
        RecalcLayout();
    // The full tick list is not a place to go back to: after leaving it, OnBack hands the command
    // to the parent instead of reopening the list. The layout test above still needs the old
    // value, so this reset has to follow it.
    if (m_nPreviousMode == 4)
        m_nPreviousMode = -1;
    // The mode's buttons, placed for the strip's width.
    m_title.RecalcLayout();
    m_title.UpdateModeText();
    m_strip.UpdateIndicatorList();
    if (m_pHost)
        m_pHost->update();
    if (HasHandle())
        IBusinessWnd::Activate(this);
}

// A nonzero value steps through modes 0, 1, 2 and round to 0, and does nothing in mode 4. Zero
// returns to the remembered mode, if there is one.
void CKLineView::ToggleMode(int forward)
{
    if (!forward) {
        // A chart's Escape goes back at most; it never leaves the view.
        const int previous = TakePreviousMode();
        if (previous >= 0) {
            SwitchMode(previous);
            // SwitchMode has just stored the mode it left. Clearing it stops a second step back
            // from bouncing: after going from 0 to 1 and back to 0, the stored mode is -1 and not
            // 1.
            m_nPreviousMode = -1;
        }
        return;
    }
    switch (m_nMode) {
    case 0:
        // The time-sharing chart shows the day under the K-line cursor.
        m_pFenShi->ShowDay(m_kline.GetCursorDay());
        SwitchMode(1);
        break;
    case 1: SwitchMode(2); break;
    case 2: SwitchMode(0); break;
    default: break;
    }
    if (m_pHost)
        m_pHost->UpdateTipText(QString());
}

int CKLineView::TakePreviousMode() { return std::exchange(m_nPreviousMode, -1); }

void CKLineView::OnBack()
{
    if (m_nPreviousMode == -1) {
        // The pointer is converted to IBusinessWnd before it becomes a number, so the receiver
        // must cast it back to exactly that type; another base class could sit at another address.
        // Since the message is posted, this method has returned before the parent acts on it.
        if (QWidget* parent = parentWidget())
            platform::PostWindowMessage(parent, platform::msg::PageCommand, platform::WPARAM(page_cmd::Back),
                                        reinterpret_cast<platform::LPARAM>(static_cast<IBusinessWnd*>(this)));
        return;
    }
    const int previous = TakePreviousMode();
    SwitchMode(previous);
    m_nPreviousMode = -1;
}

int CKLineView::GetPaneCount()
{
    switch (m_nMode) {
    case 0: return m_kline.GetPaneCount();
    case 1:
    case 2: return ModeChart(m_nMode) == m_pFenShi.get() ? m_pFenShi->GetPaneCount() : m_pTick->GetPaneCount();
    default: return 0;
    }
}

// ---- products

void CKLineView::ShowProductInTitle()
{
    m_title.FillBlockList();
    m_title.BuildProductLists();
}

void CKLineView::SetProduct(int32_t codeId, uint32_t marketKey, int mode, bool keepDrawings)
{
    // Compared with the subscribed code and not with m_nCodeId, because NextProduct has already
    // moved m_nCodeId to the new product when it calls here. Testing that one would skip the
    // switch and leave the old product subscribed.
    if (codeId != m_nSubscribedCode)
        GetDataInterface()->SwitchSubscribedCode(m_nSubscribedCode, codeId, false);
    m_nCodeId = codeId;
    m_nSubscribedCode = codeId;
    // Only the low three bytes identify the market here: 0x12345678 is kept as 0x345678.
    m_nMarketKey = marketKey & 0xFFFFFF;
    m_kline.SetProduct(codeId, keepDrawings ? 1 : 0);
    m_pFenShi->SetProduct(codeId, keepDrawings);
    m_pTick->SetProduct(codeId, keepDrawings);
    m_pFullTickList->SetProduct(codeId);
    m_strip.UpdateIndicatorList();
    m_title.UpdateButtons();
    // The mode changes after the parts have their product, so a chart that SwitchMode activates
    // starts on the new product and not the old one. A mode of -1 means keep the present one.
    if (mode != -1)
        SwitchMode(mode);
    else if (m_nMode == -1)
        SwitchMode(0);
    ShowProductInTitle();
}

void CKLineView::InitProduct(int32_t codeId, uint32_t marketKey, int mode)
{
    // A remembered product wins over the one passed in. The passed key belongs to codeId alone, so
    // another product's key is looked up: with 7 remembered and 9 passed, the view opens 7 with
    // the dictionary's key for 7.
    const int32_t id = s_lastCodeId != 0 ? s_lastCodeId : codeId;
    m_nCodeId = id;
    m_nMarketKey = (id == codeId ? marketKey : DictionaryMarketKey(id)) & 0xFFFFFF;
    m_kline.SetProduct(id, 0);
    m_pFenShi->SetProduct(id, false);
    m_pTick->SetProduct(id, false);
    m_pFullTickList->SetProduct(id);
    m_strip.UpdateIndicatorList();
    if (s_lastPeriod != 0)
        m_kline.SetPeriod(s_lastPeriod, 1);
    if (mode != -1)
        SwitchMode(mode);
    else if (m_nMode == -1)
        SwitchMode(0);
    ShowProductInTitle();
    m_title.UpdateButtons();
}

void CKLineView::SelectProduct(int32_t codeId, uint32_t marketKey)
{
    // A key without its three bytes: the dictionary's, else the one shown.
    if (marketKey & 0xFFFFFF)
        m_nMarketKey = marketKey & 0xFFFFFF;
    else if (const uint32_t key = DictionaryMarketKey(codeId))
        m_nMarketKey = key;
    SetProduct(codeId, m_nMarketKey, -1, false);
    m_title.SetProductText(codeId);
}

// Walks the custom block m_strBlockName when m_nListKind is nonzero, otherwise the tradable codes
// of the current market, until it meets a code that has a trade product. The result goes to this
// view, or to the linked windows as well if it is linked.
void CKLineView::NextProduct(int forward)
{
    CData* data = GetData();
    const int32_t start = m_nCodeId;
    // At most one pass over the list: a withdrawn start code may never come back.
    const int steps =
        std::max(1, m_nListKind != 0 ? data->ZiXuan().GetCount(m_strBlockName) : data->FenLei().GetCount(m_nMarketKey));
    for (int i = 0; i < steps; ++i) {
        const int32_t current = m_nCodeId;
        int32_t next;
        if (m_nListKind != 0)
            next = forward ? data->ZiXuan().GetNextCode(m_strBlockName, current)
                           : data->ZiXuan().GetPrevCode(m_strBlockName, current);
        else
            next = forward ? data->FenLei().GetNextTradableCode(current, m_nMarketKey)
                           : data->FenLei().GetPrevTradableCode(current, m_nMarketKey);
        // m_nCodeId moves along with the search, so each step asks for the neighbour of the last
        // code tried. It is not the shown product again until SetProduct runs.
        m_nCodeId = next;
        if (next == current || next == start || FindTradeProductOfQuoteCode(next))
            break;
    }
    // The step limit can run out on a code without a trade product. If two steps are allowed and
    // neither code tried has one, the view returns to the product it started from.
    if (m_nCodeId != start && !FindTradeProductOfQuoteCode(m_nCodeId))
        m_nCodeId = start;
    if (m_nCodeId == 0)
        m_nCodeId = GetDataSettings().firstQueryId;
    const int32_t code = m_nCodeId;
    const uint32_t key = DictionaryMarketKey(code) ? DictionaryMarketKey(code) : m_nMarketKey;
    if (!m_bLinked) {
        SetProduct(code, key, -1, false);
        return;
    }
    // A QPointer turns null when its widget is destroyed, so a window that closes while an earlier
    // one takes the product is skipped in the loop below.
    std::vector<QPointer<IBusinessWnd>> linked;
    if (CMainView* main = GetMainView()) {
        std::vector<QPointer<IBusinessWnd>> panes = main->Layout().RegisteredPanes();
        std::sort(panes.begin(), panes.end(), [](const auto& a, const auto& b) {
            return a && b && a->CreationSerial() < b->CreationSerial();
        });
        for (const QPointer<IBusinessWnd>& pane : panes)
            if (pane && main->Layout().IsLinked(pane))
                linked.push_back(pane);
    }
    // This view must change product even if there is no main window or the layout does not list it
    // as linked, so it is then added at the front.
    if (std::find(linked.begin(), linked.end(), QPointer<IBusinessWnd>(this)) == linked.end())
        linked.insert(linked.begin(), QPointer<IBusinessWnd>(this));
    for (const QPointer<IBusinessWnd>& pane : linked) {
        if (!pane)
            continue;
        // Other K-line views take over the list kind and block as well, so stepping on from any of
        // them walks the same list. Other chart windows receive just the product.
        if (auto* view = dynamic_cast<CKLineView*>(pane.data())) {
            view->m_nListKind = m_nListKind;
            view->m_strBlockName = m_strBlockName;
        }
        if (auto* chart = dynamic_cast<IChartViewWnd*>(pane.data()))
            chart->SetProduct(code, key, -1, false);
        if (PageViews().CanSyncProduct())
            PageViews().SyncSelectedProduct(code);
    }
}

// ---- notices

int CKLineView::OnDataUpdate(int notice, platform::LPARAM lParam)
{
    namespace n = platform::notice;
    // Read as a product code for every notice, though cases such as LanguageChanged ignore it, and
    // DayDataCleared and TimesRedraw use the view's own product instead.
    const auto code = static_cast<int32_t>(lParam);
    switch (notice) {
    case n::QuoteChanged:
    case 4:
        m_pFenShi->UpdateData(code, false);
        m_kline.UpdateData(code, 0);
        m_pTick->UpdateData(code, false);
        break;
    case n::BarsReceived: m_kline.UpdateData(code, 0); break;
    case n::TrendReceived: m_pFenShi->UpdateData(code, false); break;
    case n::TicksReceived: m_pTick->UpdateData(code, false); break;
    case n::BlockListChanged:
    case n::DictionaryRebuilt:
        m_title.FillBlockList();
        m_title.BuildProductLists();
        break;
    case n::ConfigChanged: {
        const CConfig* config = GetConfig();
        m_bInfoBar = config->DisplayOption(279);
        m_bIndicatorStrip = config->DisplayOption(298);
        m_bTitleStrip = 1;
        ShowTitle(true);
        RecalcLayout();
        if (m_pHost)
            m_pHost->InvalidateVirtualWnd(0, &m_title);
        m_kline.RecalcRanges();
        m_pFenShi->RecalcRanges();
        m_pTick->RecalcRanges();
        if (m_pHost)
            m_pHost->InvalidateVirtualWnd(0, &m_strip);
        UpdateSkin();
        break;
    }
    case n::LanguageChanged:
        m_title.UpdateLang();
        m_kline.BuildCursorInfo();
        m_kline.Redraw();
        m_pFenShi->BuildCursorInfo();
        m_pTick->BuildCursorInfo();
        m_pFullTickList->UpdateLang();
        if (m_pHost) {
            m_pHost->InvalidateVirtualWnd(0, m_pFenShi.get());
            m_pHost->InvalidateVirtualWnd(0, m_pTick.get());
            m_pHost->InvalidateVirtualWnd(0, &m_strip);
        }
        GetChartDialogs().ReloadDrawingPalette(this);
        break;
    case n::FormulasChanged:
        m_kline.ReloadFormulas();
        m_pFenShi->ReloadFormulas();
        m_pTick->ReloadFormulas();
        m_strip.UpdateIndicatorList();
        break;
    case n::DayDataCleared:
        m_kline.UpdateData(m_nCodeId, 1);
        m_pFenShi->SetActive(true);
        m_pTick->UpdateData(m_nCodeId, true);
        break;
    case n::DataReplaced:
        m_pTick->UpdateData(code, false);
        m_pFenShi->UpdateData(code, false);
        m_kline.UpdateData(code, 0);
        break;
    case n::SymbolRemoved:
        if (code != m_nCodeId)
            break;
        // Leaves m_nCodeId as it was when the list offers no other product. The unchanged code is
        // the sign, tested next, to fall back to the dictionary's first product.
        NextProduct(1);
        if (m_nCodeId == code) {
            // The default product, subscribed in place of the withdrawn one
            // (the last closed view's product may be the withdrawn one).
            const int32_t first = GetData()->Dict().GetFirstQueryCode();
            // The link is recorded both here and in the main layout, and the two are set together:
            // the destructor clears the layout's entry only when this flag is set.
            m_bLinked = 1;
            if (CMainView* main = GetMainView())
                main->Layout().SetLinked(this, true);
            SetProduct(first, DictionaryMarketKey(first), -1, false);
        }
        break;
    case n::TradeViewsRefresh: m_title.BuildProductLists(); break;
    case n::TimesRedraw:
        // Set before the updates below, so whatever they compute from it uses the new zone.
        // OnCreate writes the same variable, which is shared by the open views.
        FormulaTimeZoneHours = GetDisplayTimeZone();
        m_pFenShi->UpdateData(m_nCodeId, false);
        m_kline.UpdateData(m_nCodeId, 0);
        m_pTick->UpdateData(m_nCodeId, false);
        m_kline.Redraw();
        if (m_pHost) {
            m_pHost->InvalidateVirtualWnd(0, m_pFenShi.get());
            m_pHost->InvalidateVirtualWnd(0, m_pTick.get());
        }
        break;
    case n::ThemeChanged: m_kline.OnTradeDataChanged(); break;
    default: break;
    }
    return 0;
}

// ---- skin, focus and keys

void CKLineView::UpdateSkin()
{
    // A view with a handle that is not built yet is created by its first skin update, and the
    // parts are then coloured in the same call. Without a handle only the base class is updated.
    if (HasHandle() && !m_bBuilt)
        OnCreate();
    if (m_bBuilt) {
        m_title.ApplySkin();
        m_titleBorder.m_crColor = GetConfig()->DisplayOption(354) == 1 ? kLightTitleBorder : kDarkTitleBorder;
        m_kline.ApplySkinToSplitters();
        m_pTick->ApplySettings();
        m_pFenShi->ApplySettings();
        m_orderLines.UpdateSkin();
        GetChartDialogs().ReloadDrawingPalette(this);
        for (const auto& manager : m_managers[kChartKLine])
            manager->ApplyMarkerColor();
        for (int kind : {kChartTimeSharing, kChartTick})
            for (const auto& manager : m_managers[size_t(kind)])
                manager->UpdateTextColors();
        // The host keeps every layer's picture between paints: all of them
        // are drawn again in the new skin (from layer 0 up).
        if (m_pHost)
            m_pHost->InvalidateLayerRect(0, paint::Rect(0, 0, m_pHost->width(), m_pHost->height()));
    }
    IChartViewWnd::UpdateSkin();
}

void CKLineView::HideDrawingToolPopup() { GetChartDialogs().ShowDrawingPalette(this, false); }

void CKLineView::OnKeyDown(uint32_t key)
{
    if (!m_pHost)
        return;
    if (CVirtualWnd* pane = m_pHost->GetFocusWnd())
        pane->OnKeyDown(key);
    m_pHost->update();
}

// Returns true only for Escape. Other keys with a virtual key code are given to the focused part
// and still reported as unused, and a key without such a code is not passed on at all.
bool CKLineView::ForwardKey(int qtKey)
{
    const uint32_t key = VirtualKeyFromQtKey(qtKey);
    if (key == 0)
        return false;
    // Escape reaches the focused chart and goes no further: leaving the
    // view is the back command's.
    OnKeyDown(key);
    return key == kEscapeKey;
}

bool CKLineView::KeepsKey(QObject* receiver) { return m_pFullTickList && m_pFullTickList->IsOwnEdit(receiver); }

bool CKLineView::eventFilter(QObject* watched, QEvent* event)
{
    // focusInEvent hands the keyboard to the host, so keys sent there are caught by this filter,
    // while keyPressEvent takes those that reach the view itself. Both end in ForwardKey, so a key
    // acts the same either way.
    if (m_keys.OnHostEvent(watched, m_pHost, event, [this](int key) { return ForwardKey(key); }))
        return true;
    return IChartViewWnd::eventFilter(watched, event);
}

void CKLineView::keyPressEvent(QKeyEvent* event)
{
    if (!m_keys.OnViewKeyPress(event, [this](int key) { return ForwardKey(key); }))
        IChartViewWnd::keyPressEvent(event);
}

void CKLineView::focusInEvent(QFocusEvent* event)
{
    IChartViewWnd::focusInEvent(event);
    update();
    if (m_pHost)
        m_pHost->setFocus(Qt::OtherFocusReason);
}

void CKLineView::showEvent(QShowEvent* event) { IChartViewWnd::showEvent(event); }

void CKLineView::hideEvent(QHideEvent* event)
{
    IChartViewWnd::hideEvent(event);
    // The palette is made in OnCreate, so a view hidden before that has none to put away.
    if (m_bBuilt)
        GetChartDialogs().ShowDrawingPalette(this, false);
}

// ---- price and order lines

void CKLineView::SetBidPriceLine(bool show)
{
    // The flag goes to all three charts so that it survives a mode switch, but only the chart on
    // screen is repainted.
    m_kline.m_bBidLine = show ? 1 : 0;
    m_pFenShi->m_bBidLine = show;
    m_pTick->m_bBidLine = show;
    RepaintModeChart();
}

void CKLineView::SetAskPriceLine(bool show)
{
    m_kline.m_bAskLine = show ? 1 : 0;
    m_pFenShi->m_bAskLine = show;
    m_pTick->m_bAskLine = show;
    RepaintModeChart();
}

void CKLineView::SetAveragePriceLine()
{
    // The order lines draw on the price pane only.
    if (m_kline.m_panes[0].visible) {
        // The flag is passed on before Rebuild, so the rebuilt lines already follow the new
        // choice.
        m_orderLines.SetShowAverageLines(GetChartLineFlags().DealAverageLine);
        Rebuild(m_nCodeId);
    }
    RepaintModeChart();
}

void CKLineView::SetPendingOrderLines()
{
    if (m_kline.m_panes[0].visible) {
        m_orderLines.SetShowPendingLines(GetChartLineFlags().ConsignLine);
        Rebuild(m_nCodeId);
    }
    RepaintModeChart();
}

void CKLineView::RepaintModeChart()
{
    // The K-line chart from its price-line layer, the others whole.
    if (CVirtualWnd* chart = ModeChart(m_nMode); chart && m_pHost)
        m_pHost->InvalidateVirtualWnd(m_nMode == 0 ? 2 : 0, chart);
}

void CKLineView::SetShowTradeLines(bool show)
{
    m_orderLines.SetShowTradeLines(show ? 1 : 0);
    m_kline.Redraw();
}

void CKLineView::OnTradeEvent(uint32_t id, int kind, int action, int32_t codeId)
{
    // Kind and action are cut to 16 bits, so they must lie within 0 to 65535; 65537 would arrive
    // as 1.
    m_orderLines.OnTradeEvent(id, uint16_t(kind), uint16_t(action), codeId);
}

void CKLineView::Rebuild(int32_t codeId)
{
    m_orderLines.Rebuild(codeId);
    m_kline.Redraw();
}

void CKLineView::SetRightSpace(bool on)
{
    const int n = on ? CKLineWnd::kDefaultRightSpace : 0;
    // Only the chart on screen is changed, and modes 1 and 4 ignore the call. The K-line chart is
    // laid out again before it is redrawn, so the picture uses the new space.
    if (m_nMode == 0) {
        m_kline.SetRightSpace(n);
        m_kline.LayoutPanes();
        m_kline.Redraw();
    } else if (m_nMode == 2) {
        m_pTick->SetRightSpace(n);
    }
}
