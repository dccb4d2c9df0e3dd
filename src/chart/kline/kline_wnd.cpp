/*
 * Builds the K-line chart and applies changes of product, period, style, axis and overlay to it.
 * Setters store their value before they ask for bars, ranges or a repaint, since those work from
 * the fields. RequestBars tells whether bars are at hand; ones that arrive later come in through
 * UpdateData. Created charts stay in one shared list until Detach or destruction. Two virtual
 * timers drive the deferred reload and the loading picture.
 */
#include "chart/kline/kline_wnd.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/log/log_writer.h"
#include "chart/kline/kline_reference_lines.h"
#include "chart/kline/product_price_digits.h"
#include "chart/kline/kline_view_links.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "platform/app_paths.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

namespace {

// A function-local static is built on first use, so the list does not depend on the start-up order
// of other globals. It does not own the charts.
std::vector<CKLineWnd*>& Charts()
{
    static std::vector<CKLineWnd*> charts;
    return charts;
}

// Does nothing for a chart that is not listed, so Detach followed by the destructor is fine.
void Leave(CKLineWnd* chart)
{
    auto& charts = Charts();
    charts.erase(std::remove(charts.begin(), charts.end(), chart), charts.end());
}

// The product's price digits on the trade side; the dictionary's when it is
// unknown there.
int GetSymbolDigits(int32_t codeId)
{
    // The lookup only tests whether the trade side knows the product; the entry itself is not
    // used.
    SymbolInfo entry;
    if (!GetTradeData()->LookupSymbolInfo(codeId, entry))
        return DictionaryPriceDigits(codeId);
    return GetQuoteDigits(codeId);
}

// Relies on the enum being contiguous from kCandles (0) to kLowLine (6); a new style must go
// between them or move the upper bound.
bool IsChartStyle(int style) { return style >= CKLineWnd::kCandles && style <= CKLineWnd::kLowLine; }

}  // namespace

const std::vector<CKLineWnd*>& CKLineWnd::AllCharts() { return Charts(); }

CKLineWnd::CKLineWnd()
{
    m_buffer.count = -1;
    m_textFont = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), 18, 400, 136));
}

CKLineWnd::~CKLineWnd()
{
    StopLoadingAnimation();
    // Id 0 means no request was made, so there is nothing to cancel.
    if (m_bHasProduct && m_nRequestId != 0) {
        SymbolInfo info;
        if (GetData()->Dict().GetSymbolInfo(m_nCodeId, info)) {
            WriteLog(3, "REQ Cancel, ID:%d, CodeID:%d.", static_cast<int>(m_nRequestId), m_nCodeId);
            GetDataInterface()->RequestCancel(m_nRequestId, info.MarketKey(), static_cast<uint32_t>(m_nCodeId));
        }
    }
    Leave(this);
}

void CKLineWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bLinkage = 0;
    m_bLinkagePending = 0;
    m_bHasProduct = 0;
    m_nRequestId = 0;
    m_nRequestedPaneCount = 0;
    m_pPickedOverlay = nullptr;
    for (int i = 0; i < kPaneCount; ++i) {
        KLinePane& pane = m_panes[size_t(i)];
        // The price pane is topmost and has no bar above it; its splitter object is made all the
        // same, so code may use the splitter of any pane after Create.
        pane.hasSplitter = i == 0 ? 0 : 1;
        pane.gridCount = i == 0 ? 4 : 3;
        pane.splitter = std::make_unique<CVirtualSplitterWnd>();
        pane.splitter->m_nId = i;
        pane.splitter->m_pHandler = this;
        pane.splitter->m_crDrag = RGB(255, 255, 255);
        if (host)
            host->AddVirtualWnd(pane.splitter.get(), this, false, paint::Rect());
    }
    for (ChartIndicator& sub : m_subIndicators) {
        sub.name.clear();
        sub.ClearLines();
    }
    m_nCursorX = m_nCursorY = -1;
    m_dCursorY = -1.0;
    m_bAxisDragging = 0;
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    m_nSelectedSubPane = -1;
    // Runs after the picks, cursor and sub-pane formulas are reset, so that what the snapshot or
    // the defaults set is not wiped again.
    ApplyState(nullptr, 0);
    m_bDeferredReload = 0;
    if (host) {
        host->SetVirtualTimer(this, 0, 500);
        m_loading.LoadFile(platform::InstallPath(QStringLiteral("load.gif")));
        m_loading.AddTarget(host, QRect());
        host->SetVirtualTimer(this, 1, 100);
    }
    MeasureInfoWidth();
    LayoutPanes();
    ApplySkinToSplitters();
    // Listed last, so AllCharts does not show a chart whose panes are not laid out yet.
    Charts().push_back(this);
}

void CKLineWnd::ApplyDefaults()
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    CConfig* config = GetConfig();
    m_nPeriod = 5;
    const kline_period::CustomMultiples m =
        kline_period::SanitizeMultiples({config->m_nCustomMinutes, config->m_nCustomHours, config->m_nCustomDays});
    m_nCustomMinutes = m.minutes;
    m_nCustomHours = m.hours;
    m_nCustomDays = m.days;
    m_bLinkage = 0;
    m_nBarWidth = 5;
    m_nGap = 2;
    // Stored habits are checked before use: a style of 9 falls back to candles.
    const int style = habits->GetChartValue(m_nSlot, QStringLiteral("KlineType"), 0);
    m_nChartStyle = IsChartStyle(style) ? style : kCandles;
    if (m_pTitleStrip)
        m_pTitleStrip->SetChartStyleText(m_nChartStyle);
    const int type = habits->GetChartValue(m_nSlot, QStringLiteral("CoordinateType"), 0);
    // The log axis (2) is not taken from the habit and reads as prices; SetCoordinateType likewise
    // stores only 0 and 1.
    m_nCoordinateType = type == 0 || type == 1 ? type : 0;
    m_bReverseAxis = habits->GetChartFlag(m_nSlot, QStringLiteral("CoordinateReverse"), false) ? 1 : 0;
    m_bReverseSubPanes = habits->GetChartFlag(m_nSlot, QStringLiteral("FuTuCoordinateReverse"), false) ? 1 : 0;
    m_bIndicatorOverlay = habits->GetChartFlag(m_nSlot, QStringLiteral("ZhiBiaoOverlay"), false) ? 1 : 0;
    LoadMainIndicators();
    m_bCrossCursor = 0;
    ApplyPaneDefaults();
    ShowDefaultSubPane();
    // Comes last, so the snapshot holds all the defaults set above.
    SaveGlobalState();
}

void CKLineWnd::Detach() { Leave(this); }

// Gives a shared base-class object when the managers are not linked, the pane is out of range or
// its entry is null, so callers can use the result without a null test.
IChartDrawManager* CKLineWnd::DrawManager(int pane) const
{
    static IChartDrawManager none;
    if (m_pDrawManagers && pane >= 0 && pane < kPaneCount && m_pDrawManagers[pane])
        return m_pDrawManagers[pane];
    return &none;
}

void CKLineWnd::SetActive(int active)
{
    // Kept even without a product, so a chart activated early still counts as active when
    // SetProduct comes.
    m_bActive = active;
    if (!active)
        StopLoadingAnimation();
    if (!m_bHasProduct)
        return;
    if (active) {
        // The data box is built only when bars are already present; otherwise there is no bar to
        // describe.
        if (RequestBars(0, 1, 1, 0))
            BuildCursorInfo();
        Redraw();
    } else {
        CancelRequest();
    }
}

void CKLineWnd::CancelRequest()
{
    SymbolInfo info;
    // The cancel needs the market key as well as the id, so nothing is sent for a product the
    // dictionary lacks.
    if (!GetData()->Dict().GetSymbolInfo(m_nCodeId, info))
        return;
    GetDataInterface()->RequestCancel(m_nRequestId, info.MarketKey(), static_cast<uint32_t>(m_nCodeId));
}

void CKLineWnd::SetProduct(int32_t codeId, int keepDrawings)
{
    m_bHasProduct = 1;
    m_nCodeId = codeId;
    m_nDigits = GetSymbolDigits(codeId);
    SymbolInfo info;
    m_nMarketKey = GetData()->Dict().GetSymbolInfo(codeId, info) ? info.MarketKey() : 0;
    // A product cannot overlay itself: when the new main product is among the overlays, that
    // overlay goes.
    for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it) {
        if ((*it)->codeId != codeId)
            continue;
        // Cleared before the erase, which frees the overlay the pointer refers to.
        if (m_pPickedOverlay == it->get())
            m_pPickedOverlay = nullptr;
        m_overlays.erase(it);
        if (m_overlays.empty())
            m_nCoordinateType = 0;
        // The erase has invalidated the iterator, so the loop must not go on.
        break;
    }
    if (!keepDrawings)
        for (int i = 0; i < kPaneCount; ++i)
            DrawManager(i)->LoadDrawLines();
    LoadReferenceLines();
    // The anchor belongs to the previous product's position, so it is dropped before bars are
    // requested.
    ClearAnchor();
    if (RequestBars(0, 1, 1, 0))
        BuildCursorInfo();
    if (m_pOrderLines)
        m_pOrderLines->Rebuild(codeId);
    Redraw();
}

void CKLineWnd::SetPeriod(int code, int takeMultiple)
{
    // The custom codes go through even when unchanged, because their multiple may have changed in
    // the configuration.
    if (code == m_nPeriod && code != 15 && code != 16 && code != 17)
        return;
    m_nPeriod = code;
    // Stays 0 unless a custom code takes its multiple. With code 16 and 0 configured minutes,
    // SanitizeMultiples gives 8, and the title strip gets (16, 8).
    int multiple = 0;
    if (takeMultiple) {
        CConfig* config = GetConfig();
        const kline_period::CustomMultiples m = kline_period::SanitizeMultiples(
            {config->m_nCustomMinutes, config->m_nCustomHours, config->m_nCustomDays});
        if (code == 16)
            multiple = m_nCustomMinutes = m.minutes;
        else if (code == 17)
            multiple = m_nCustomHours = m.hours;
        else if (code == 15)
            multiple = m_nCustomDays = m.days;
    }
    SaveGlobalState();
    for (int i = 0; i < kPaneCount; ++i)
        DrawManager(i)->LoadDrawLines();
    if (m_pTitleStrip) {
        m_pTitleStrip->UpdateButtons();
        m_pTitleStrip->UpdatePeriodText(code, multiple);
    }
    ClearAnchor();
    if (RequestBars(0, 1, 1, 0))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::SetChartStyle(int style)
{
    m_nChartStyle = style;
    SaveGlobalState();
    Redraw();
    // A style outside the enum is not stored as the slot's habit.
    if (IsChartStyle(style))
        GetUserUsageHabit()->SetChartValue(m_nSlot, QStringLiteral("KlineType"), style);
}

void CKLineWnd::SetCoordinateType(int type)
{
    m_nCoordinateType = type;
    SaveGlobalState();
    // Pane ranges are held in axis units, so a change between prices, percent and log needs a new
    // range before the repaint.
    if (HasBars())
        ComputePaneRange(0);
    Redraw();
    if (type == 0 || type == 1)
        GetUserUsageHabit()->SetChartValue(m_nSlot, QStringLiteral("CoordinateType"), type);
}

void CKLineWnd::SetReverseAxis(int on)
{
    m_bReverseAxis = on;
    SaveGlobalState();
    // Flipping the axis moves every price to another row, so the drawn objects' pixel positions
    // are worked out again; the value range itself stays.
    DrawManager(0)->UpdatePixelCoords();
    Redraw();
    GetUserUsageHabit()->SetChartFlag(m_nSlot, QStringLiteral("CoordinateReverse"), on != 0);
}

void CKLineWnd::SetReverseSubPanes(int on)
{
    m_bReverseSubPanes = on;
    SaveGlobalState();
    Redraw();
    GetUserUsageHabit()->SetChartFlag(m_nSlot, QStringLiteral("FuTuCoordinateReverse"), on != 0);
}

void CKLineWnd::SetOverlayProduct(int32_t codeId)
{
    if (!m_bHasProduct || codeId == m_nCodeId)
        return;
    // At most one overlay is left after this call: the old ones are freed, so the picked pointer
    // is cleared with them.
    m_overlays.clear();
    m_pPickedOverlay = nullptr;
    // Percent lets two products of very different price levels share one axis.
    m_nCoordinateType = 1;
    auto overlay = std::make_unique<KLineOverlay>();
    overlay->codeId = codeId;
    overlay->buffer.count = -1;
    // In the list before the request, which names the overlay only by its code id.
    m_overlays.push_back(std::move(overlay));
    RequestOverlayBars(codeId, 1);
    if (HasBars())
        ComputePaneRange(0);
    Redraw();
    GetUserUsageHabit()->SetChartValue(m_nSlot, QStringLiteral("OverlayID"), codeId);
}

void CKLineWnd::RemoveSelectedOverlay()
{
    if (!m_pPickedOverlay)
        return;
    // Matched by address, so the picked pointer is cleared only after this pass.
    m_overlays.erase(std::remove_if(m_overlays.begin(), m_overlays.end(),
                                    [this](const auto& o) { return o.get() == m_pPickedOverlay; }),
                     m_overlays.end());
    m_pPickedOverlay = nullptr;
    if (m_overlays.empty())
        m_nCoordinateType = 0;
    if (HasBars())
        ComputePaneRange(0);
    Redraw();
}

void CKLineWnd::RemoveAllOverlays()
{
    m_overlays.clear();
    m_pPickedOverlay = nullptr;
    m_nCoordinateType = 0;
    if (HasBars())
        ComputePaneRange(0);
    Redraw();
    GetUserUsageHabit()->SetChartValue(m_nSlot, QStringLiteral("OverlayID"), 0);
}

// Replaces the whole list: without a valid user the path is empty and the old product's lines
// disappear too.
void CKLineWnd::LoadReferenceLines() { m_referencePrices = ReadReferenceLinesFile(ReferenceLinesPath(m_nCodeId)); }

void CKLineWnd::Redraw()
{
    // Hidden panes keep their pending mark.
    for (int i = 0; i < kPaneCount; ++i)
        if (m_panes[size_t(i)].visible)
            m_panes[size_t(i)].repaintFrom = -1;
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CKLineWnd::OnTimer(uint32_t localId)
{
    if (localId == 0) {
        if (m_bDeferredReload) {
            // Cleared before the request, so a reload asked for while it runs is kept for the next
            // tick.
            m_bDeferredReload = 0;
            if (RequestBars(0, 1, 1, 0))
                BuildCursorInfo();
            Redraw();
        }
    } else if (localId == 1) {
        if (m_bActive && m_bHasProduct && !HasBars() && m_pHost) {
            const QSize size = m_loading.GetImageSize();
            const int x = (m_nWidth - size.width()) / 2;
            const int y = (m_nHeight - size.height()) / 2;
            // Centred in the chart's own coordinates: an image 100 wide in a chart 800 wide covers
            // x 350 to 450.
            const paint::Rect rect(x, y, x + size.width(), y + size.height());
            m_pHost->InvalidateVirtualWnd(2, this, &rect);
        }
    }
}

void CKLineWnd::StartLoadingAnimation()
{
    if (!m_pHost)
        return;
    const QSize size = m_loading.GetImageSize();
    const QPoint offset = m_pHost->GetVirtualWndOffset(this);
    // The player works in host coordinates, so the chart's offset is added: at offset 200, the
    // same image starts at x 550.
    const QRect target(offset.x() + (m_nWidth - size.width()) / 2, offset.y() + (m_nHeight - size.height()) / 2,
                       size.width(), size.height());
    m_loading.SetTargetRect(m_pHost, target);
    m_loading.Play();
}

void CKLineWnd::StopLoadingAnimation()
{
    if (!m_loading.IsPlaying())
        return;
    m_loading.Stop();
    // Follows Stop so that the targets are repainted once the animation has ended; the early
    // return spares that repaint when nothing was playing.
    m_loading.RedrawTargets();
}
