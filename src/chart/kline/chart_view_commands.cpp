// CKLineView: the command table and its handlers (modes, periods and the
// period order, styles, axes, overlays, adjustment, pane counts, day
// ranges, strips, linkage, products, watch lists, display options and the
// indicator commands), and the shell calls they make.
#include "chart/kline/chart_view.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_page_views.h"
#include "chart/kline/kline_period_table.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "platform/command_ids.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/tool_bar.h"
#include "trade/hub/trading_module.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <limits>
#include <set>

namespace cmd = platform::cmd;

namespace chart_view_cmd {

namespace {

struct FixedIndicator {
    int id;
    const char16_t* name;
};

// The fixed indicator commands of the menus, in the menus' order.
constexpr std::array<FixedIndicator, 74> kFixedIndicators = {{
    {33250, u"MA"},       {33251, u"BOLL"},     {33252, u"MIKE"},     {33268, u"ENV"},      {33269, u"PBX"},
    {33270, u"SAR"},      {33253, u"BBI"},      {33271, u"BBIBOLL"},  {33272, u"CDP"},      {33273, u"DKX"},
    {33274, u"EXPMA"},    {33275, u"RAIL"},     {33276, u"DMA"},      {33277, u"DMI"},      {33255, u"MACD"},
    {33278, u"MTM"},      {33279, u"PRICEOSC"}, {33280, u"TRIX"},     {33281, u"DDI"},      {33282, u"VMACD"},
    {33283, u"STD"},      {33284, u"ZIG"},      {33262, u"BIAS"},     {33264, u"CCI"},      {33285, u"DBCD"},
    {33286, u"DPO"},      {33257, u"KD"},       {33258, u"KDJ"},      {33260, u"LW&R"},     {33287, u"ROC"},
    {33256, u"RSI"},      {33288, u"SI"},       {33289, u"SLOWKD"},   {33290, u"SRDM"},     {33291, u"VROC"},
    {33292, u"VRSI"},     {33259, u"W&R"},      {33293, u"B3612"},    {33261, u"ARBR"},     {33294, u"CR"},
    {33295, u"PSY"},      {33296, u"VR"},       {33297, u"ASI"},      {33263, u"OBV"},      {33298, u"PVT"},
    {33299, u"SOBV"},     {33300, u"WVAD"},     {33254, u"VOL"},      {33301, u"AMOUNT"},   {33302, u"OI"},
    {33303, u"ADTM"},     {33304, u"MFI"},      {33305, u"AD"},       {33306, u"ATR"},      {33307, u"MI"},
    {33308, u"MICD"},     {33309, u"RC"},       {33310, u"RCCD"},     {33311, u"SRMI"},     {33312, u"ZDZB"},
    {33313, u"QSS"},      {33314, u"QHLSR"},    {33315, u"LONG"},     {33316, u"SHORT"},    {33318, u"波段看盘"},
    {33319, u"波段预警"}, {33436, u"股市黑洞"}, {33437, u"天河彩虹"}, {33438, u"天河飞龙"}, {33439, u"天河江龙"},
    {33440, u"天河魔王"}, {33321, u"ZVOL"},     {33322, u"ZAMOUNT"},  {33441, u"BDDTQ"},
}};

// Style order: candles, OHLC bars, tower, opens, closes, highs, lows.
constexpr std::array<int, 7> kStyleCommands = {33471, 33472, 33473, 33480, 33474, 33478, 33477};

struct PeriodCommand {
    int id;
    int code;
};
constexpr std::array<PeriodCommand, 11> kPeriodCommands = {{{cmd::PeriodMinute1, 35},
                                                            {cmd::PeriodCode36, 36},
                                                            {cmd::PeriodMinute5, 1},
                                                            {cmd::PeriodMinute15, 2},
                                                            {cmd::PeriodMinute30, 3},
                                                            {cmd::PeriodHour1, 4},
                                                            {cmd::PeriodCode37, 37},
                                                            {cmd::PeriodCode38, 38},
                                                            {cmd::PeriodDay, 5},
                                                            {cmd::PeriodWeek, 6},
                                                            {cmd::PeriodMonth, 7}}};

// The tick chart (0) or a period the chart knows.
bool IsKnownPeriod(int code) { return code == 0 || (code > 0 && kline_period::PeriodDuration(uint32_t(code), {}) > 0); }

}  // namespace

int ChartStyleOfCommand(int id)
{
    const auto it = std::find(kStyleCommands.begin(), kStyleCommands.end(), id);
    return it == kStyleCommands.end() ? -1 : int(it - kStyleCommands.begin());
}

int PeriodOfCommand(int id)
{
    for (const PeriodCommand& p : kPeriodCommands)
        if (p.id == id)
            return p.code;
    return 0;
}

int CommandOfChartStyle(int style)
{
    return style >= 0 && style < int(kStyleCommands.size()) ? kStyleCommands[size_t(style)] : 0;
}

int CommandOfPeriod(int code)
{
    if (code >= 15 && code <= 17)
        return cmd::PeriodCustom;
    for (const PeriodCommand& p : kPeriodCommands)
        if (p.code == code)
            return p.id;
    return 0;
}

QString FixedIndicatorName(int id)
{
    for (const FixedIndicator& f : kFixedIndicators)
        if (f.id == id)
            return QString::fromUtf16(f.name);
    return {};
}

int CyclePeriod(const std::vector<PeriodOrderItem>& order, int current, bool forward)
{
    const int n = int(order.size());
    if (n == 0)
        return -1;
    // The current entry: the first from the front going forward, the last
    // from the back going back; else as if the first (last) were current.
    int at = forward ? 0 : n - 1;
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k : n - 1 - k;
        if (order[size_t(i)].code == current) {
            at = i;
            break;
        }
    }
    // n steps: the current entry itself comes last.
    for (int step = 1; step <= n; ++step) {
        const int i = forward ? (at + step) % n : (at - step % n + n) % n;
        const PeriodOrderItem& item = order[size_t(i)];
        if (item.enabled && IsKnownPeriod(item.code))
            return item.code;
    }
    return -1;
}

}  // namespace chart_view_cmd

// ---- the shell's calls

void IChartViewShellCalls::HighlightToolBarCommand(int id) { ::HighlightToolBarCommand(id); }

void IChartViewShellCalls::RestoreToolBarCommand() { ::RestoreToolBarCommand(); }

void IChartViewShellCalls::ApplyDefaultPageLayout()
{
    CMainView* main = GetMainView();
    if (auto* frame = main ? dynamic_cast<CMainFrame*>(main->window()) : nullptr; frame && frame->isVisible())
        frame->ApplyDefaultPageLayout();
}

void IChartViewShellCalls::PostToMainView(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (CMainView* main = GetMainView())
        platform::PostWindowMessage(main, message, wParam, lParam);
}

void IChartViewShellCalls::OpenOrderDialog(int32_t codeId) { ::OpenOrderDialog(codeId, 0, 0); }

void IChartViewShellCalls::FormulaSaved()
{
    if (CMainView* main = GetMainView()) {
        // The analysis menu goes and comes back when the view activates.
        main->Menu().ShiftMenuPositions();
        main->m_nLastChartMode = -1;
    }
}

bool IChartViewShellCalls::AskYesNo(QWidget* owner, int textId)
{
    constexpr uint32_t kYesNoQuestion = 0x24;
    IMessageBoxService* box = GetAppServices().messageBox;
    return box && box->DoModal(LoadLangString(textId), QString(), kYesNoQuestion, owner, QString(), QString()) == 1;
}

IChartViewShellCalls& DefaultChartViewShellCalls()
{
    static IChartViewShellCalls shell;
    return shell;
}

// ---- the table

IChartViewShellCalls& CKLineView::ShellCalls() const { return m_pShellCalls ? *m_pShellCalls : DefaultChartViewShellCalls(); }

void CKLineView::RegisterCommands()
{
    namespace c = chart_view_cmd;
    CommandTable& t = m_commands;
    auto on = [this](void (CKLineView::*handler)(int)) { return [this, handler](int id) { (this->*handler)(id); }; };
    // The title strip's buttons, its drawing-tool button and refresh, the back command.
    t.AddRange(kCmdTitleButtonFirst, kCmdTitleButtonLast, [this](int id) { m_title.OnButtonClicked(id - 9500); });
    t.AddRange(kCmdIgnoredFirst, kCmdIgnoredLast, [](int) {});
    t.Add(kCmdDrawToolButton, [this](int) { m_title.OnButtonClicked(CTitleWnd::kBtnDrawTool); });
    t.Add(kCmdRefresh, [this](int) { CanRefresh(); });
    t.Add(c::kBack, [this](int) { OnBack(); });
    // Modes and the view's strips, linkage and product.
    t.Add(cmd::ChartKLine, [this](int) { SwitchMode(0); });
    t.Add(cmd::ChartTimeSharing, on(&CKLineView::OnShowFenShi));
    t.Add(cmd::ChartTick, [this](int) { SwitchMode(2); });
    t.Add(c::kToggleInfoBar, on(&CKLineView::OnToggleInfoBar));
    t.Add(c::kToggleIndicatorStrip, on(&CKLineView::OnToggleIndicatorStrip));
    t.Add(c::kToggleTitleStrip, on(&CKLineView::OnToggleTitleStrip));
    t.Add(c::kToggleLinkage, [this](int) { ToggleLinkage(); });
    t.Add(c::kToggleScrollLinkage, on(&CKLineView::OnToggleScrollLinkage));
    t.Add(c::kChangeProduct, on(&CKLineView::OnChangeProduct));
    t.Add(c::kAddToWatchList, on(&CKLineView::OnAddToWatchList));
    t.AddRange(c::kAddToBlockFirst, c::kAddToBlockLast, on(&CKLineView::OnAddToBlock));
    t.Add(c::kNewOrder, on(&CKLineView::OnNewOrder));
    t.AddRange(c::kLayoutOneChart, c::kLayoutFourCharts, on(&CKLineView::OnPageLayoutCommand));
    // Periods.
    for (int id : {cmd::PeriodMinute1, cmd::PeriodCode36, cmd::PeriodMinute5, cmd::PeriodMinute15, cmd::PeriodMinute30,
                   cmd::PeriodHour1, cmd::PeriodCode37, cmd::PeriodCode38, cmd::PeriodDay, cmd::PeriodWeek,
                   cmd::PeriodMonth})
        t.Add(id, on(&CKLineView::OnPeriodCommand));
    t.Add(cmd::PeriodCustom, on(&CKLineView::OnCustomPeriod));
    t.Add(cmd::PeriodNext, on(&CKLineView::OnCyclePeriod));
    t.Add(cmd::PeriodPrevious, on(&CKLineView::OnCyclePeriod));
    // Styles, axes, overlays, adjustment.
    for (int id = 33471; id <= 33480; ++id)
        if (c::ChartStyleOfCommand(id) >= 0)
            t.Add(id, on(&CKLineView::OnChartStyle));
    for (int id : {cmd::AxisNumeric, cmd::AxisPercent, cmd::AxisLogarithmic, cmd::AxisReversed})
        t.Add(id, on(&CKLineView::OnAxisCommand));
    t.Add(c::kReverseSubPanes, on(&CKLineView::OnReverseSubPanes));
    t.Add(c::kOverlayProduct, on(&CKLineView::OnOverlayProduct));
    t.Add(c::kRemoveOverlay, [this](int) { m_kline.RemoveAllOverlays(); });
    t.AddRange(c::kNoAdjust, c::kBackwardAdjust, on(&CKLineView::OnAdjust));
    // Panes, the cross cursor, the time-sharing days, display options.
    t.AddRange(cmd::PanesOne, cmd::PanesFive, on(&CKLineView::OnPaneLayout));
    t.Add(c::kCrossCursor, on(&CKLineView::OnCrossCursor));
    t.Add(c::kTimeSharingOfCursorDay, on(&CKLineView::OnTimeSharingDays));
    t.Add(c::kTimeSharingToday, on(&CKLineView::OnTimeSharingDays));
    t.AddRange(c::kRecentDaysFirst, c::kRecentDaysLast, on(&CKLineView::OnTimeSharingDays));
    t.Add(c::kSelectDay, on(&CKLineView::OnSelectDay));
    t.AddRange(c::kToggleHollowFall, c::kToggleAntiAlias, on(&CKLineView::OnToggleDisplayOption));
    // Indicators.
    for (int id = 33250; id <= 33441; ++id)
        if (!c::FixedIndicatorName(id).isEmpty())
            t.Add(id, on(&CKLineView::OnIndicatorCommand));
    t.AddRange(c::kIndicatorMenuFirst, c::kIndicatorMenuLast, on(&CKLineView::OnIndicatorMenuCommand));
    t.Add(cmd::SubIndicatorNext, on(&CKLineView::OnCycleSubIndicator));
    t.Add(cmd::SubIndicatorPrevious, on(&CKLineView::OnCycleSubIndicator));
    t.Add(c::kIndicatorOverlay, on(&CKLineView::OnIndicatorOverlay));
    t.Add(c::kDeleteIndicator, on(&CKLineView::OnDeleteIndicator));
    t.Add(c::kIndicatorParameters, on(&CKLineView::OnIndicatorParams));
    t.Add(c::kEditFormula, on(&CKLineView::OnEditFormula));
    t.Add(c::kFormulaNote, on(&CKLineView::OnFormulaNote));
    RegisterDrawCommands();
}

bool CKLineView::OnViewCommand(int id) { return m_commands.Run(id); }

// ---- modes, strips, linkage

void CKLineView::OnShowFenShi(int)
{
    m_pFenShi->ShowDays(0, 1);
    SwitchMode(1);
}

void CKLineView::OnToggleInfoBar(int)
{
    if (m_nMode == 4)
        return;
    m_bInfoBar = m_bInfoBar ? 0 : 1;
    GetConfig()->SetDisplayOption(279, m_bInfoBar);
    RecalcLayout();
}

void CKLineView::OnToggleIndicatorStrip(int)
{
    if (m_nMode == 4)
        return;
    m_bIndicatorStrip = m_bIndicatorStrip ? 0 : 1;
    ShowStrip(m_bIndicatorStrip != 0);
    GetConfig()->SetDisplayOption(298, m_bIndicatorStrip);
    RecalcLayout();
}

void CKLineView::OnToggleTitleStrip(int)
{
    m_bTitleStrip = m_bTitleStrip ? 0 : 1;
    ShowTitle(m_bTitleStrip != 0);
    RecalcLayout();
}

void CKLineView::OnToggleScrollLinkage(int)
{
    m_kline.m_bLinkage = m_kline.m_bLinkage ? 0 : 1;
    if (!m_kline.m_bLinkage)
        m_kline.m_bLinkagePending = 0;
}

// ---- products, watch lists, orders, page layouts

void CKLineView::OnChangeProduct(int)
{
    ChartProductChoice choice;
    if (!GetChartDialogs().ChooseProduct(this, 2, &choice) || choice.codeId <= 0)
        return;
    const int32_t code = choice.codeId;
    const uint32_t key =
        choice.marketKey[0] | uint32_t(choice.marketKey[1]) << 8 | uint32_t(choice.marketKey[2]) << 16;
    std::vector<QPointer<IChartViewWnd>> views{QPointer<IChartViewWnd>(this)};
    if (m_bLinked)
        for (IChartViewWnd* v : PageViews().ChartViews())
            if (v && v != this && v->m_bLinked)
                views.emplace_back(v);
    for (const QPointer<IChartViewWnd>& v : views) {
        if (!v)
            continue;
        auto* chart = dynamic_cast<CKLineView*>(v.data());
        if (chart)
            chart->m_nListKind = 0;
        v->SetProduct(code, key, -1, false);
        if (chart)
            chart->m_title.SetProductText(code);
    }
    if (m_bLinked && PageViews().CanSyncProduct())
        PageViews().SyncSelectedProduct(code);
}

void CKLineView::OnAddToWatchList(int)
{
    // A full block or a product already there changes nothing; nothing is shown.
    GetData()->ZiXuan().AddCode(CZiXuan::DefaultBlockName(), m_nCodeId);
}

void CKLineView::OnAddToBlock(int id)
{
    ShellCalls().PostToMainView(CMainView::kFavouritesMessage, platform::WPARAM(id), platform::LPARAM(m_nCodeId));
}

void CKLineView::OnNewOrder(int) { ShellCalls().OpenOrderDialog(m_nCodeId); }

void CKLineView::OnPageLayoutCommand(int id)
{
    GetUserUsageHabit()->SetChartMode(id - chart_view_cmd::kLayoutOneChart);
    ShellCalls().ApplyDefaultPageLayout();
}

// ---- periods

void CKLineView::OnPeriodCommand(int id)
{
    m_kline.SetPeriod(chart_view_cmd::PeriodOfCommand(id), 1);
    SwitchMode(0);
    ShellCalls().HighlightToolBarCommand(id);
}

void CKLineView::OnCustomPeriod(int id)
{
    int code = 0;
    if (GetChartDialogs().ChooseCustomPeriod(this, &code) && (code == 15 || code == 16 || code == 17)) {
        m_kline.SetPeriod(code, 1);
        SwitchMode(0);
        ShellCalls().HighlightToolBarCommand(id);
        return;
    }
    m_title.RestorePeriodText();
    ShellCalls().RestoreToolBarCommand();
}

void CKLineView::OnCyclePeriod(int id)
{
    if (m_nMode != 0 && m_nMode != 2)
        return;
    const int current = m_nMode == 0 ? m_kline.m_nPeriod : 0;
    const int code = chart_view_cmd::CyclePeriod(GetConfig()->m_periodOrder, current, id == cmd::PeriodNext);
    if (code < 0)
        return;
    if (code == 0) {
        SwitchMode(2);
        return;
    }
    m_kline.SetPeriod(code, 0);
    if (current == 0)
        SwitchMode(0);
}

// ---- styles, axes, overlays, adjustment

void CKLineView::SetChartStyleCommand(int command)
{
    const int style = chart_view_cmd::ChartStyleOfCommand(command);
    if (style >= 0)
        m_kline.SetChartStyle(style);
}

void CKLineView::OnChartStyle(int id)
{
    SetChartStyleCommand(id);
    m_title.SetChartStyleText(chart_view_cmd::ChartStyleOfCommand(id));
}

void CKLineView::OnAxisCommand(int id)
{
    if (m_nMode != 0)
        return;
    switch (id) {
    case cmd::AxisNumeric: m_kline.SetCoordinateType(0); break;
    case cmd::AxisPercent: m_kline.SetCoordinateType(1); break;
    case cmd::AxisLogarithmic: m_kline.SetCoordinateType(2); break;
    case cmd::AxisReversed: m_kline.SetReverseAxis(m_kline.m_bReverseAxis ? 0 : 1); break;
    default: break;
    }
}

void CKLineView::OnReverseSubPanes(int)
{
    if (m_nMode != 0)
        return;
    if (!m_kline.m_bReverseAxis && !m_kline.m_bReverseSubPanes) {
        // The sub-panes turn only with the price axis.
        if (!ShellCalls().AskYesNo(this, chart_view_cmd::kTextReverseSubPanes))
            return;
        m_kline.SetReverseAxis(1);
    }
    m_kline.SetReverseSubPanes(m_kline.m_bReverseSubPanes ? 0 : 1);
}

void CKLineView::OnOverlayProduct(int)
{
    ChartProductChoice choice;
    if (GetChartDialogs().ChooseProduct(this, 3, &choice) && choice.codeId > 0)
        m_kline.SetOverlayProduct(choice.codeId);
}

void CKLineView::OnAdjust(int id)
{
    GetConfig()->m_nAdjustMode = id - chart_view_cmd::kNoAdjust;
    m_kline.SetActive(1);  // the bars again
}

// ---- panes, the cross cursor, the time-sharing days, display options

void CKLineView::OnPaneLayout(int id)
{
    const int n = id - cmd::PanesOne + 1;
    CUserUsageHabit* habits = GetUserUsageHabit();
    const int slot = m_nChartIndex;
    switch (m_nMode) {
    case 0:
        m_kline.SetPaneCount(n);
        habits->SetKLineViewCount(slot, n);
        habits->SetFenShiViewCount(slot, n);
        habits->SetTickViewCount(slot, n);
        break;
    case 1:
        m_pFenShi->SetPaneCount(n);
        habits->SetFenShiViewCount(slot, n);
        habits->SetTickViewCount(slot, n);
        break;
    case 2:
        m_pTick->SetPaneCount(n);
        habits->SetTickViewCount(slot, n);
        break;
    default: break;
    }
    m_strip.UpdateIndicatorList();
}

void CKLineView::OnCrossCursor(int id)
{
    if (m_nMode == 0) {
        m_kline.m_bCrossCursor = m_kline.m_bCrossCursor ? 0 : 1;
        m_kline.SaveState(nullptr);  // the default of new K-line charts
        m_kline.BuildCursorInfo();
        m_kline.Redraw();
    } else if (IIntradayChartPane* chart = IntradayChart()) {
        chart->OnChartCommand(id);  // flips, keeps the default, rebuilds, repaints
    }
}

void CKLineView::OnTimeSharingDays(int id)
{
    namespace c = chart_view_cmd;
    if (id == c::kTimeSharingOfCursorDay) {
        m_pFenShi->ShowDays(m_kline.GetCursorDay(), 1);
        SwitchMode(1);
    } else if (id == c::kTimeSharingToday) {
        m_pFenShi->ShowDays(0, 1);
    } else {
        m_pFenShi->ShowDays(0, id - c::kRecentDaysFirst + 2);
    }
}

void CKLineView::OnSelectDay(int)
{
    QDate day;
    if (!GetChartDialogs().ChooseDay(this, &day) || !day.isValid())
        return;
    // The day at 00:00 UTC; bar times are unsigned 32-bit seconds, 0 the latest day.
    const int64_t seconds = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    if (seconds <= 0 || seconds > int64_t(std::numeric_limits<uint32_t>::max()))
        return;
    m_pFenShi->ShowDays(uint32_t(seconds), 1);
}

void CKLineView::OnToggleDisplayOption(int id)
{
    namespace c = chart_view_cmd;
    const int option = id == c::kToggleHollowFall ? 295 : id == c::kToggleCandleFill ? 296 : 292;
    CConfig* config = GetConfig();
    config->SetDisplayOption(option, config->DisplayOption(option) ? 0 : 1);
    config->NotifyObservers16();
}

// ---- indicators

IIntradayChartPane* CKLineView::IntradayChart() const
{
    switch (m_nMode) {
    case 1: return m_pFenShi.get();
    case 2: return m_pTick.get();
    default: return nullptr;
    }
}

QString CKLineView::SelectedIndicator() const
{
    if (m_nMode == 0)
        return m_kline.GetSelectedIndicator();
    const IIntradayChartPane* chart = IntradayChart();
    return chart ? chart->GetSelectedIndicator() : QString();
}

void CKLineView::RecalcCurrentIndicators()
{
    if (m_nMode == 0)
        m_kline.RecalcIndicators();
    else if (IIntradayChartPane* chart = IntradayChart())
        chart->RecalcIndicators();
}

void CKLineView::ApplyIndicator(const QString& name)
{
    const CFormularContent* formula = GetData()->KLineData().FindFormular(name);
    // The user's own formulas go on every chart.
    const bool userFormula = formula && formula->fixed.isSystem == 0;
    switch (m_nMode) {
    case 0: m_kline.SetIndicator(name); break;
    case 1:
        if (!userFormula && !g_lstFenShiIndicators.contains(name))
            return;
        m_pFenShi->SetIndicator(name);
        break;
    case 2:
        if (!userFormula && !g_lstTickIndicators.contains(name))
            return;
        m_pTick->SetIndicator(name);
        break;
    default: return;
    }
    m_strip.UpdateIndicatorList();
}

void CKLineView::OnIndicatorCommand(int id)
{
    // The fixed items name the K-line chart's formulas, whatever the mode.
    m_kline.SetIndicator(chart_view_cmd::FixedIndicatorName(id));
}

void CKLineView::OnIndicatorMenu(int command, const std::map<int, QString>& names)
{
    SetShownIndicatorMenu(names);
    OnIndicatorMenuCommand(command);
}

void CKLineView::OnIndicatorMenuCommand(int id)
{
    // The item's text: the formula's name, blanks, its title.
    const auto it = m_shownIndicatorMenu.find(id);
    if (it == m_shownIndicatorMenu.end())
        return;
    const QString text = it->second.trimmed();
    const QString name = text.left(text.indexOf(QLatin1Char(' ')));
    if (!name.isEmpty())
        ApplyIndicator(name);
}

void CKLineView::OnCycleSubIndicator(int id)
{
    const IIntradayChartPane* intraday = IntradayChart();
    if (m_nMode != 0 && !intraday)
        return;
    const QString current = m_nMode == 0 ? m_kline.GetActiveSubIndicator() : intraday->GetActiveSubIndicator();
    if (current.isEmpty())
        return;
    std::set<QString> names;  // ordinal order of the UTF-16 names
    GetData()->KLineData().ForEachFormular([&](CFormularContent& f) {
        if (!f.fixed.drawOnMainChart)
            names.insert(f.name);
    });
    const QStringList* allowed = m_nMode == 1 ? &g_lstFenShiIndicators : m_nMode == 2 ? &g_lstTickIndicators : nullptr;
    auto isAllowed = [&](const QString& name) { return !allowed || allowed->contains(name); };
    QString found;
    if (id == cmd::SubIndicatorNext) {
        auto hit = std::find_if(names.upper_bound(current), names.end(), isAllowed);
        if (hit == names.end())
            hit = std::find_if(names.begin(), names.end(), isAllowed);
        if (hit != names.end())
            found = *hit;
    } else {
        const auto from = std::make_reverse_iterator(names.lower_bound(current));
        auto hit = std::find_if(from, names.rend(), isAllowed);
        if (hit == names.rend())
            hit = std::find_if(names.rbegin(), names.rend(), isAllowed);
        if (hit != names.rend())
            found = *hit;
    }
    if (found.isEmpty())
        return;
    if (m_nMode == 0)
        m_kline.SetIndicator(found);
    else
        IntradayChart()->SetIndicator(found);
    m_strip.UpdateIndicatorList();
}

bool CKLineView::IndicatorOverlay() const
{
    if (m_nMode == 0)
        return m_kline.m_bIndicatorOverlay != 0;
    return m_nMode == 1 && m_pFenShi && m_pFenShi->IndicatorOverlay();
}

void CKLineView::OnIndicatorOverlay(int)
{
    if (m_nMode == 0)
        m_kline.SetIndicatorOverlay(m_kline.m_bIndicatorOverlay ? 0 : 1);
    else if (m_nMode == 1)
        m_pFenShi->SetIndicatorOverlay(m_pFenShi->IndicatorOverlay() ? 0 : 1);
    else
        return;
    m_strip.UpdateIndicatorList();
}

void CKLineView::OnDeleteIndicator(int)
{
    if (!ShellCalls().AskYesNo(this, chart_view_cmd::kTextDeleteIndicator))
        return;
    // The strip goes too, for this view and the views opened later.
    m_bIndicatorStrip = 0;
    ShowStrip(false);
    GetConfig()->SetDisplayOption(298, 0);
    if (m_nMode == 0) {
        m_kline.DeleteSelectedIndicator();
        m_strip.UpdateIndicatorList();
    } else if (IIntradayChartPane* chart = IntradayChart()) {
        chart->DeleteSelectedIndicator();
        m_strip.UpdateIndicatorList();
    }
    RecalcLayout();
}

void CKLineView::OnIndicatorParams(int)
{
    const QString name = SelectedIndicator();
    if (!name.isEmpty() && GetChartDialogs().EditIndicatorParameters(this, name, m_nMode, m_kline.m_nPeriod))
        RecalcCurrentIndicators();
}

void CKLineView::OnEditFormula(int)
{
    const QString name = SelectedIndicator();
    // The editor runs its own password prompt: the chart never reads the password.
    if (name.isEmpty() || !GetData()->KLineData().FindFormular(name) || !GetChartDialogs().EditFormula(this, name))
        return;
    RecalcCurrentIndicators();
    ShellCalls().FormulaSaved();
    IBusinessWnd::Activate(this);
}

void CKLineView::OnFormulaNote(int)
{
    const QString name = SelectedIndicator();
    if (!name.isEmpty() && GetData()->KLineData().FindFormular(name))
        GetChartDialogs().ShowAnnotation(this, name);
}
