// CKLineWnd: the chart-state snapshot (written, read, applied) and the main
// formulas kept per chart slot.
#include "chart/kline/kline_wnd.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/kline_view_links.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "ui/virtual/virtual_screen.h"

#include <cstring>

namespace {

// One snapshot shared by every chart window of the process, created on first use.
// SaveState(nullptr) fills it and ApplyState reads it when given no data.
QByteArray& ProgramStateBytes()
{
    static QByteArray bytes;
    return bytes;
}

}  // namespace

const QByteArray& CKLineWnd::ProgramState() { return ProgramStateBytes(); }

void CKLineWnd::ResetProgramState() { ProgramStateBytes().clear(); }

// Collects the state to be encoded. The short form, with full 0, has settings, panes and formula
// names; the full form adds the overlays and the drawn objects.
chart_state::ChartState CKLineWnd::CaptureState(int full) const
{
    chart_state::ChartState st;
    st.hasSettings = true;
    chart_state::Settings& s = st.settings;
    s.period = m_nPeriod;
    s.barWidth = m_nBarWidth;
    s.chartStyle = m_nChartStyle;
    s.reverseAxis = m_bReverseAxis;
    s.reverseSubPanes = m_bReverseSubPanes;
    s.coordinateType = m_nCoordinateType;
    s.overlayMode = m_bIndicatorOverlay;
    s.crossCursor = m_bCrossCursor;
    s.customMinutes = m_nCustomMinutes;
    s.customHours = m_nCustomHours;
    s.customDays = m_nCustomDays;
    s.linkage = m_bLinkage;
    for (int i = 0; i < kPaneCount; ++i)
        st.panes.push_back({i, m_panes[size_t(i)].visible, m_panes[size_t(i)].weight});
    for (const auto& main : m_mainIndicators)
        st.mainFormulas.append(main->name);
    // There is one sub formula fewer than panes because pane 0 shows the main ones: index i here
    // belongs to pane i + 1.
    for (int i = 0; i < kPaneCount - 1; ++i)
        st.subFormulas.push_back({i, m_subIndicators[size_t(i)].name});
    if (!full)
        return st;
    for (const auto& overlay : m_overlays)
        st.overlays.push_back(overlay->codeId);
    for (int pane = 0; pane < kPaneCount; ++pane) {
        // A pane without a draw manager contributes no objects.
        const IChartDrawManager* manager = DrawManager(pane);
        if (!manager)
            continue;
        for (const DrawLineItem& item : manager->Items()) {
            st.objects.push_back(chart_state::DrawnObjectRecordOf(item, pane));
        }
    }
    return st;
}

int CKLineWnd::GetStateSize(int full) const { return chart_state::EncodedSize(CaptureState(full)); }

QByteArray CKLineWnd::SaveStateBytes(int full) const { return chart_state::EncodeChartState(CaptureState(full)); }

// With null, keeps the short form in the shared snapshot. Otherwise writes the full form without
// knowing the buffer's length, so the caller must provide room for it; GetStateSize(1) measures
// that form, and the chart must not change between the two calls.
void CKLineWnd::SaveState(uint8_t* buffer)
{
    if (!buffer) {
        ProgramStateBytes() = SaveStateBytes(0);
        return;
    }
    const QByteArray bytes = SaveStateBytes(1);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
}

void CKLineWnd::LoadState(const uint8_t* data, size_t length)
{
    // The main formulas go first, so that those loaded by ApplyState do not join the old ones.
    ClearMainIndicators();
    ApplyState(data, length);
    // Comes after ApplyState, which may itself read the shared snapshot when data is null; from
    // here on the snapshot describes this chart.
    SaveState(nullptr);
}

// Leaves just the price pane visible and gives it the largest weight, 3.0 against 0.8 for each sub
// pane.
void CKLineWnd::ApplyPaneDefaults()
{
    for (int i = 0; i < kPaneCount; ++i) {
        m_panes[size_t(i)].visible = i == 0 ? 1 : 0;
        m_panes[size_t(i)].weight = i == 0 ? 3.0 : 0.8;
    }
}

void CKLineWnd::ShowDefaultSubPane()
{
    const QString name = DefaultSubFormula();
    // Sub indicator 0 is drawn in pane 1, so both are set together. With no default formula the
    // panes keep their visibility.
    if (!name.isEmpty()) {
        m_subIndicators[0].name = name;
        m_panes[1].visible = 1;
    }
    // Recounted from the flags, which are 0 or 1, in either case: after ApplyPaneDefaults the
    // result is 2 with a default formula and 1 without.
    m_nRequestedPaneCount = 0;
    for (const KLinePane& pane : m_panes)
        m_nRequestedPaneCount += pane.visible;
}

void CKLineWnd::ApplySettingsRecord(const chart_state::Settings& record)
{
    // The slot's habits win over the snapshot.
    const chart_state::Settings s = chart_state::ApplicableSettings(record);
    CUserUsageHabit* habits = GetUserUsageHabit();
    const auto isStyle = [](int v) { return v >= kCandles && v <= kLowLine; };
    m_nPeriod = s.period;
    m_nBarWidth = s.barWidth;
    // The same rule as in zooming: a width of 7 gives a gap of 3.
    m_nGap = s.barWidth / 2;
    const int style = habits->GetChartValue(m_nSlot, QStringLiteral("KlineType"), s.chartStyle);
    // The habit's style is taken if it is in range, then the snapshot's, then candles.
    m_nChartStyle = isStyle(style) ? style : isStyle(s.chartStyle) ? s.chartStyle : kCandles;
    if (m_pTitleStrip)
        m_pTitleStrip->SetChartStyleText(m_nChartStyle);
    m_bReverseAxis = habits->GetChartFlag(m_nSlot, QStringLiteral("CoordinateReverse"), s.reverseAxis != 0) ? 1 : 0;
    m_bReverseSubPanes =
        habits->GetChartFlag(m_nSlot, QStringLiteral("FuTuCoordinateReverse"), s.reverseSubPanes != 0) ? 1 : 0;
    // The snapshot may hold 0 to 2, but a habit counts only as 0 or 1. With 2 in the snapshot, a
    // habit of 1 gives 1 and a habit of 7 leaves 2; a snapshot value of 5 is first turned into 0.
    const int recordType = s.coordinateType >= 0 && s.coordinateType <= 2 ? s.coordinateType : 0;
    const int type = habits->GetChartValue(m_nSlot, QStringLiteral("CoordinateType"), recordType);
    m_nCoordinateType = type == 0 || type == 1 ? type : recordType;
    m_bIndicatorOverlay = habits->GetChartFlag(m_nSlot, QStringLiteral("ZhiBiaoOverlay"), s.overlayMode != 0) ? 1 : 0;
    // The cross cursor, like the linkage flag below, has no habit and comes from the snapshot
    // alone.
    m_bCrossCursor = s.crossCursor != 0 ? 1 : 0;
    const kline_period::CustomMultiples m =
        kline_period::SanitizeMultiples({s.customMinutes, s.customHours, s.customDays});
    m_nCustomMinutes = m.minutes;
    m_nCustomHours = m.hours;
    m_nCustomDays = m.days;
    m_bLinkage = s.linkage != 0 ? 1 : 0;
}

// Decodes the bytes and applies each kind of record found. The main formulas in the record are not
// used here; ApplyState loads the main indicators afterwards.
void CKLineWnd::ApplyRecords(const uint8_t* data, size_t length)
{
    const CConfig* config = GetConfig();
    const chart_state::DecodeResult decoded = chart_state::DecodeChartState(
        data, length, {config->m_nCustomMinutes, config->m_nCustomHours, config->m_nCustomDays});
    const chart_state::ChartState& st = decoded.state;
    if (st.hasSettings)
        ApplySettingsRecord(st.settings);
    // Pane records only say that the panes take their defaults.
    if (!st.panes.empty())
        ApplyPaneDefaults();
    // The recorded names are not read: their presence brings up the default sub formula. This must
    // follow ApplyPaneDefaults, which would hide pane 1 again.
    if (!st.subFormulas.empty())
        ShowDefaultSubPane();
    // Appends to the overlays already held; each new one gets just its code here.
    for (int32_t codeId : st.overlays) {
        auto overlay = std::make_unique<KLineOverlay>();
        overlay->codeId = codeId;
        m_overlays.push_back(std::move(overlay));
    }
    for (const chart_state::DrawnObjectRecord& o : st.objects) {
        // The pane number comes from the bytes, so it is checked before use; objects of an unknown
        // pane or one without a manager are dropped.
        IChartDrawManager* manager = o.pane >= 0 && o.pane < kPaneCount ? DrawManager(o.pane) : nullptr;
        if (!manager)
            continue;
        DrawLineItem item = chart_state::DrawLineItemOf(o);
        item.colour2 = DrawLineItem{}.colour2;  // the K-line's record keeps the first colour only
        manager->AppendItem(item);
    }
}

// Chooses the source in order: the given data, the shared snapshot if it is not empty, the
// defaults. Visibility, selection and layout are then settled the same way for all three.
void CKLineWnd::ApplyState(const uint8_t* data, size_t length)
{
    if (data) {
        ApplyRecords(data, length);
        LoadMainIndicators();
        LoadSubPaneIndicators();
    } else if (!ProgramStateBytes().isEmpty()) {
        // A copy that keeps the bytes alive while they are decoded, even if the shared snapshot is
        // replaced meanwhile.
        const QByteArray bytes = ProgramStateBytes();
        ApplyRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        LoadMainIndicators();
        LoadSubPaneIndicators();
    } else {
        ApplyDefaults();
    }
    // Starts at 1: splitters are shown or hidden with the sub panes only.
    if (m_pHost)
        for (int i = 1; i < kPaneCount; ++i)
            m_pHost->ShowVirtualWnd(m_panes[size_t(i)].splitter.get(), m_panes[size_t(i)].visible != 0);
    // Selects the first visible sub pane, or leaves -1 if there is none.
    m_nSelectedSubPane = -1;
    for (int i = 1; i < kPaneCount && m_nSelectedSubPane < 0; ++i)
        if (m_panes[size_t(i)].visible)
            m_nSelectedSubPane = i;
    LayoutPanes();
}
