// CTickWnd: the chart-state snapshot (into the view's page or the
// process-wide one every new tick chart starts from). A restored snapshot
// brings back the zoom, the cross cursor and the drawn objects; the panes
// and formulas come back as the default layout, which the usage habits and
// the view then change.
#include "chart/intraday/tick_wnd.h"

namespace {

QByteArray& TickGlobalSnapshot()
{
    static QByteArray bytes;
    return bytes;
}

constexpr double kPricePaneWeight = 3.0;
constexpr double kSubPaneWeight = 0.8;
const char kDefaultSubFormula[] = "MACD";
constexpr double kFinestPixelsPerTick = 1.0 / 4096;
constexpr double kWidestPixelsPerTick = 4096.0;

}  // namespace

const QByteArray& CTickWnd::GlobalSnapshot() { return TickGlobalSnapshot(); }

void CTickWnd::ResetGlobalSnapshot() { TickGlobalSnapshot().clear(); }

chart_state::TickChartState CTickWnd::CaptureState(bool withDrawings) const
{
    chart_state::TickChartState st;
    st.hasView = true;
    st.crossCursor = m_bCrossCursor ? 1 : 0;
    st.pixelsPerTick = m_dPixelsPerTick;
    for (int i = 0; i < kPaneCount; ++i)
        st.panes.push_back({i, m_stack[i].visible, m_stack[i].weight});
    for (int i = 0; i < kPaneCount - 1; ++i)
        st.subFormulas.push_back({i, m_subIndicators[i].name});
    if (!withDrawings)
        return st;
    for (int pane = 0; pane < kPaneCount; ++pane)
        for (const DrawLineItem& item : DrawManager(pane)->Items())
            st.objects.push_back(chart_state::DrawnObjectRecordOf(item, pane));
    return st;
}

int CTickWnd::GetStateSize(bool withDrawings) const
{
    return chart_state::EncodedSize(CaptureState(withDrawings));
}

QByteArray CTickWnd::SaveState(bool toDefault)
{
    if (toDefault) {
        TickGlobalSnapshot() = chart_state::EncodeTickChartState(CaptureState(false));
        return {};
    }
    return chart_state::EncodeTickChartState(CaptureState(true));
}

void CTickWnd::WriteGlobalSnapshot() { SaveState(true); }

void CTickWnd::LoadState(const QByteArray& state)
{
    LoadState(reinterpret_cast<const uint8_t*>(state.constData()), size_t(state.size()));
}

void CTickWnd::LoadState(const uint8_t* data, size_t size)
{
    if (data) {
        ApplyState(data, size);
    } else if (!TickGlobalSnapshot().isEmpty()) {
        // A copy: applying may write the snapshot anew.
        const QByteArray bytes = TickGlobalSnapshot();
        ApplyState(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    } else {
        m_dPixelsPerTick = 1.0;
        m_bCrossCursor = false;
        ApplyDefaultPanes();
        ShowDefaultSubPane();
        WriteGlobalSnapshot();
    }
    SelectFirstVisibleSubPane();
    LayoutPanes();
}

void CTickWnd::ApplyDefaultPanes()
{
    if (m_nPickedPane >= 1) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
    for (int i = 0; i < kPaneCount; ++i) {
        m_stack.SetPaneVisible(i, i == 0);
        m_stack[i].weight = i == 0 ? kPricePaneWeight : kSubPaneWeight;
    }
}

void CTickWnd::ShowDefaultSubPane()
{
    m_stack.SetPaneVisible(1, true);
    m_subIndicators[0].name = QString::fromLatin1(kDefaultSubFormula);
}

void CTickWnd::ApplyState(const uint8_t* data, size_t size)
{
    const chart_state::TickChartDecodeResult decoded = chart_state::DecodeTickChartState(data, size);
    const chart_state::TickChartState& st = decoded.state;
    if (st.hasView) {
        m_bCrossCursor = st.crossCursor != 0;
        // A width no zoom reaches (zero, negative, not a number) keeps the default.
        const double ppt = st.pixelsPerTick;
        m_dPixelsPerTick = ppt >= kFinestPixelsPerTick && ppt <= kWidestPixelsPerTick ? ppt : 1.0;
    }
    // Pane and formula records only say that the default layout comes back,
    // the whole of it for either kind: a snapshot holding one kind alone
    // would otherwise give a layout its own save does not read back to.
    if (!st.panes.empty() || !st.subFormulas.empty()) {
        ApplyDefaultPanes();
        ShowDefaultSubPane();
    }
    for (const chart_state::DrawnObjectRecord& o : st.objects)
        if (ChartPaneStack::IsPane(o.pane))
            DrawManager(o.pane)->AppendItem(chart_state::DrawLineItemOf(o));
}
