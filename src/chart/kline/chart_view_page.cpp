// CKLineView: the page record, the workspace's refresh, the slot's habits,
// and the routing of the title strip's buttons, commands and the drawing
// managers' messages.
#include "chart/kline/chart_view.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "chart/kline/chart_dialogs.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "shell/main_view.h"
#include "shell/tools_view.h"

#include <algorithm>

namespace {

// Mode 3 is not accepted, so a page record holding 3 or 9 leaves the view in its current mode.
bool IsMode(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 4; }

}  // namespace

// ---- the page record

chart_page::ChartPageFields CKLineView::CurrentFields() const
{
    chart_page::ChartPageFields f;
    f.codeId = m_nCodeId;
    f.marketKey = m_nMarketKey;
    f.mode = m_nMode;
    f.infoBar = m_bInfoBar;
    f.reserved44 = 0;
    f.listKind = m_nListKind;
    f.blockName = m_strBlockName;
    f.indicatorStrip = m_bIndicatorStrip;
    f.titleStrip = m_bTitleStrip;
    return f;
}

// Fields a truncated record does not reach take these values, not the view's current state. A -1
// stored in the record is resolved later, against the view.
chart_page::ChartPageFields CKLineView::RecordDefaults() const
{
    const CConfig* config = GetConfig();
    chart_page::ChartPageFields f;
    f.codeId = 1;
    f.marketKey = 0x010301;
    f.mode = 0;
    f.infoBar = config->DisplayOption(279);
    f.reserved44 = -1;
    f.listKind = 0;
    f.indicatorStrip = config->DisplayOption(298);
    f.titleStrip = config->DisplayOption(284);
    return f;
}

int CKLineView::Size()
{
    return 1 + chart_page::kFixedSize + 12 + m_kline.GetStateSize(1) + m_pFenShi->GetStateSize(true) +
           m_pTick->GetStateSize(true);
}

PageParamPtr CKLineView::GetPageParam()
{
    // The order must match the indexes SetPageParam reads. Passing false asks the intraday charts
    // for their bytes; true would set the default for charts created later.
    const std::array<QByteArray, 3> snapshots = {m_kline.SaveStateBytes(1), m_pFenShi->SaveState(false),
                                                 m_pTick->SaveState(false)};
    std::optional<PageParam> record =
        PageParam::FromBytes(chart_page::EncodeChartPageParam(m_bMaximized, m_bLinked, CurrentFields(), snapshots));
    return record ? std::make_unique<PageParam>(std::move(*record)) : nullptr;
}

void CKLineView::SetPageParam(const PageParam* record)
{
    if (!record)
        return;
    IChartViewWnd::SetPageParam(record);
    if (CMainView* main = GetMainView())
        main->Layout().SetLinked(this, m_bLinked != 0);
    const chart_page::ChartPageDecoded d =
        chart_page::DecodeChartPageParam(record->Bytes().data(), size_t(record->Size()), RecordDefaults());
    // An empty header also decodes to kind 0, since it is read over zeros. Such a record opens the
    // first query product in mode 0, with market key 0 when the dictionary does not know the code.
    if (d.kind == 0) {
        const int32_t first = GetData()->Dict().GetFirstQueryCode();
        SymbolInfo info;
        SetProduct(first, GetData()->Dict().GetSymbolInfo(first, info) ? info.MarketKey() : 0, 0, false);
        return;
    }
    if (!d.fixedApplied)
        return;
    chart_page::ChartPageFields f = d.fields;
    // Fields holding -1 are resolved before they are applied, because the != 0 tests below would
    // take -1 as on. With the info bar hidden, a stored -1 becomes 0 here and the bar stays
    // hidden.
    const int keep = chart_page::kKeep;
    if (f.mode == keep || !IsMode(f.mode))
        f.mode = m_nMode;
    if (f.infoBar == keep)
        f.infoBar = m_bInfoBar;
    if (f.listKind == keep)
        f.listKind = m_nListKind;
    if (f.indicatorStrip == keep)
        f.indicatorStrip = m_bIndicatorStrip;
    if (f.titleStrip == keep)
        f.titleStrip = m_bTitleStrip;
    m_bInfoBar = f.infoBar != 0;
    m_bIndicatorStrip = f.indicatorStrip != 0;
    // f.mode is used because SetProduct has not run yet. Mode 4 hides the strip, yet
    // m_bIndicatorStrip keeps the setting for the other modes.
    ShowStrip(m_bIndicatorStrip && f.mode != 4);
    m_bTitleStrip = f.titleStrip != 0;
    ShowTitle(m_bTitleStrip != 0);
    RecalcLayout();
    m_nListKind = f.listKind;
    m_strBlockName = f.blockName;

    // A short or damaged record may bring fewer than three snapshots; a chart without one gets no
    // LoadState call.
    if (d.snapshots.size() > 0)
        m_kline.LoadState(reinterpret_cast<const uint8_t*>(d.snapshots[0].constData()), size_t(d.snapshots[0].size()));
    if (d.snapshots.size() > 1)
        m_pFenShi->LoadState(d.snapshots[1]);
    if (d.snapshots.size() > 2) {
        m_pTick->LoadState(d.snapshots[2]);
        // This tick state becomes the one tick charts created later start from.
        m_pTick->SaveState(true);
    }
    // A record without a product (0, or "keep") leaves the shown one.
    int32_t code = f.codeId;
    uint32_t key = f.marketKey;
    // Code and market key are replaced together, so that they describe one product. With no
    // product shown either, the record's own pair goes on unchanged.
    if (code <= 0 && m_nCodeId != 0) {
        code = m_nCodeId;
        key = m_nMarketKey;
    }
    // Runs after the snapshots are loaded. The last argument is true even when the area held no
    // snapshot that fitted.
    SetProduct(code, key, f.mode, d.hasSnapshotArea);
}

// ---- refresh and habits

int CKLineView::CanRefresh()
{
    if (!IChartViewWnd::CanRefresh()) {
        // A refresh asked before the view's first 5 s are over (a page
        // opened and refreshed at once) runs when they are, not never.
        if (!m_bRefreshed && !m_deferredRefresh.isActive()) {
            // With an interval of 5000 ms and 1200 ms elapsed, the timer is set for 3800 ms; an
            // elapsed time past the interval gives 0. A running timer is not restarted, and after
            // the first refresh a refused request is not queued.
            const qint64 left = qint64(kRefreshIntervalMs) - m_sinceCreation.elapsed();
            m_deferredRefresh.start(int(std::clamp<qint64>(left, 0, kRefreshIntervalMs)));
        }
        return 0;
    }
    m_bRefreshed = true;
    // Keeps a queued refresh from running again after this one.
    m_deferredRefresh.stop();
    if (m_nCodeId == 0)
        SelectProduct(GetDataSettings().firstQueryId, 0);
    // Stored bars or minutes are cleared before their chart is activated. Mode 4 does nothing
    // here, but the method still returns 1.
    switch (m_nMode) {
    case 0:
        GetData()->KLineData().ClearData(m_nCodeId, uint32_t(m_kline.m_nPeriod),
                                         uint32_t(m_kline.GetCustomMultiple()));
        m_kline.ClearAnchor();
        m_kline.SetActive(1);
        break;
    case 1:
        GetData()->UptrendData().ClearData(m_nCodeId);
        m_pFenShi->SetActive(true);
        break;
    case 2: m_pTick->SetActive(true); break;
    default: break;
    }
    return 1;
}

int CKLineView::OnRestoreChartHabits()
{
    const CUserUsageHabit* habits = GetUserUsageHabit();
    // The default of -1 falls outside the accepted range, so a slot without a saved minute type is
    // left alone.
    const int minuteType = habits->GetChartValue(m_nChartIndex, QStringLiteral("MinuteType"), -1);
    if (minuteType >= 1 && minuteType <= CTitleWnd::kItemCustom)
        m_title.ApplyMinuteType(minuteType);
    const int overlay = habits->GetChartValue(m_nChartIndex, QStringLiteral("OverlayID"), 0);
    // An overlay already on the chart wins over the saved one.
    if (overlay > 0 && m_kline.m_overlays.empty())
        m_kline.SetOverlayProduct(overlay);
    return 0;
}

// ---- linkage

void CKLineView::ToggleLinkage()
{
    // The flag is held by the view, the layout and the slot's saved habits, so the three change
    // together; the buttons are updated last, once the flag is final.
    m_bLinked = m_bLinked ? 0 : 1;
    if (CMainView* main = GetMainView())
        main->Layout().SetLinked(this, m_bLinked != 0);
    GetUserUsageHabit()->SetChartFlag(m_nChartIndex, QStringLiteral("Linkage"), m_bLinked != 0);
    m_title.UpdateButtons();
}

// ---- the title strip's buttons

bool CKLineView::ToggleMainViewPane(uint32_t message)
{
    // True when ToggleSidePane returns 0. Any message but kMsgIndentRight toggles the left side,
    // so the caller must pass just the two indent messages.
    return CToolsWnd::ToggleSidePane(message == CTitleWnd::kMsgIndentRight ? CToolsWnd::kSideRight
                                                                            : CToolsWnd::kSideLeft) == 0;
}

void CKLineView::OnTitleStripMessage(uint32_t message, int)
{
    switch (message) {
    case CTitleWnd::kMsgOverflow: m_title.OnButtonClicked(CTitleWnd::kIdOverflow); break;
    case CTitleWnd::kMsgLink: ToggleLinkage(); break;
    case CTitleWnd::kMsgIndicator: m_title.ShowIndicatorMenu(); break;
    case CTitleWnd::kMsgProduct: m_title.ShowProductMenu(false); break;
    case CTitleWnd::kMsgStyle: m_title.ShowChartStyleMenu(false); break;
    case CTitleWnd::kMsgPeriod: m_title.ShowPeriodMenu(false); break;
    case CTitleWnd::kMsgPriceLine: m_title.ShowPriceLineMenu(); break;
    case CTitleWnd::kMsgIndentLeft:
    case CTitleWnd::kMsgIndentRight: ToggleMainViewPane(message); break;
    default: break;
    }
}

// ---- commands

void CKLineView::PostCommand(uint32_t command) { platform::PostWindowMessage(this, WM_COMMAND, command); }

bool CKLineView::OnCommand(int id)
{
    // The base class gets the command only when OnViewCommand does not take it.
    return OnViewCommand(id) || IChartViewWnd::OnCommand(id);
}

// ---- the drawing managers' messages

void CKLineView::OnDrawText(const QString& text)
{
    if (IMessageBoxService* box = GetAppServices().messageBox)
        box->DoModal(text, QString(), 0, nullptr, QString(), QString());
}

void CKLineView::OnDrawTextInput(int pane)
{
    // The mode is the manager lookup's first index, so mode 4 is turned away before it.
    if (m_nMode < 0 || m_nMode > 2)
        return;
    if (IChartDrawManager* manager = DrawManager(m_nMode, pane))
        manager->InputText();
}

void CKLineView::OnDrawColourChanged(COLORREF colour)
{
    // Reaches the managers of each chart kind and pane, not just those of the shown mode. Each
    // entry must be set before this message can arrive.
    for (const auto& kind : m_managers)
        for (const auto& manager : kind)
            manager->m_crColor = colour;
}

void CKLineView::OnDrawToolReleased() { GetChartDialogs().ResetDrawingPaletteHotItem(this); }

// ---- window messages

platform::LRESULT CKLineView::OnWindowMessage(const platform::WindowMessage& m)
{
    namespace msg = platform::msg;
    switch (m.message) {
    case msg::Notify: return OnDataUpdate(static_cast<int>(m.wParam), m.lParam);
    case kMsgRestoreHabits: return OnRestoreChartHabits();
    case msg::DrawToolText:
        // A payload of another type, or none, shows no text, and the message still counts as
        // handled.
        if (const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload))
            OnDrawText(text->value);
        return 0;
    case msg::DrawToolTextInput: OnDrawTextInput(static_cast<int>(m.wParam)); return 0;
    case msg::DrawToolColour: OnDrawColourChanged(COLORREF(m.lParam)); return 0;
    case msg::DrawToolReleased: OnDrawToolReleased(); return 0;
    case WM_KEYDOWN:
        // Escape reaches the focused chart; it never leaves the view.
        OnKeyDown(static_cast<uint32_t>(m.wParam));
        return 0;
    default: return IChartViewWnd::OnWindowMessage(m);
    }
}
