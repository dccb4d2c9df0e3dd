// CFenShiWnd: the chart-state snapshot (into the view's page or the
// process-wide one every new chart starts from) and the sub-pane formulas
// kept per view in the usage habits.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"

#include <cstring>

namespace {

QByteArray& TimeSharingGlobalSnapshot()
{
    static QByteArray bytes;
    return bytes;
}

constexpr double kTimeSharingPricePaneWeight = 3.0;
constexpr double kTimeSharingSubPaneWeight = 0.8;

}  // namespace

const QByteArray& CFenShiWnd::GlobalSnapshot() { return TimeSharingGlobalSnapshot(); }

void CFenShiWnd::ResetGlobalSnapshot() { TimeSharingGlobalSnapshot().clear(); }

chart_state::TimeSharingState CFenShiWnd::CaptureState(bool withDrawings) const
{
    chart_state::TimeSharingState st;
    for (int i = 0; i < kPaneCount; ++i)
        st.panes.push_back({i, m_stack[i].visible, m_stack[i].weight});
    st.hasView = true;
    st.crossCursor = m_bCrossCursor ? 1 : 0;
    st.overlay = m_bOverlay ? 1 : 0;
    for (const auto& main : m_mainIndicators)
        st.mainFormulas.append(main->name);
    for (int i = 0; i < kPaneCount - 1; ++i)
        st.subFormulas.push_back({i, m_subIndicators[i].name});
    if (!withDrawings)
        return st;
    size_t objects = 0;
    for (int pane = 0; pane < kPaneCount; ++pane)
        objects += DrawManager(pane)->Items().size();
    st.objects.reserve(objects);
    for (int pane = 0; pane < kPaneCount; ++pane) {
        for (const DrawLineItem& item : DrawManager(pane)->Items()) {
            st.objects.push_back(chart_state::DrawnObjectRecordOf(item, pane));
        }
    }
    return st;
}

int CFenShiWnd::GetStateSize(bool withDrawings) const { return chart_state::EncodedSize(CaptureState(withDrawings)); }

QByteArray CFenShiWnd::SaveState(bool toDefault)
{
    if (toDefault) {
        TimeSharingGlobalSnapshot() = chart_state::EncodeTimeSharingState(CaptureState(false));
        return {};
    }
    return chart_state::EncodeTimeSharingState(CaptureState(true));
}

void CFenShiWnd::WriteGlobalSnapshot() { SaveState(true); }

void CFenShiWnd::LoadState(const QByteArray& state)
{
    LoadState(reinterpret_cast<const uint8_t*>(state.constData()), size_t(state.size()));
}

void CFenShiWnd::LoadState(const uint8_t* data, size_t size)
{
    ClearMainIndicators();
    // An empty page section still counts as a snapshot: it holds no records.
    static const uint8_t kNoRecords = 0;
    ApplyState(data ? data : &kNoRecords, data ? size : 0);
    WriteGlobalSnapshot();
}

void CFenShiWnd::ApplyState(const uint8_t* data, size_t size)
{
    if (data) {
        ApplyStateRecords(data, size);
    } else if (!TimeSharingGlobalSnapshot().isEmpty()) {
        // A copy: applying may write the snapshot anew.
        const QByteArray bytes = TimeSharingGlobalSnapshot();
        ApplyStateRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    } else {
        m_bOverlay = false;
        m_bCrossCursor = false;
        ApplyPaneRecord();
        WriteGlobalSnapshot();
    }
    SelectFirstVisibleSubPane();
    LayoutPanes();
}

void CFenShiWnd::ApplyStateRecords(const uint8_t* data, size_t size)
{
    const chart_state::TimeSharingDecodeResult decoded = chart_state::DecodeTimeSharingState(data, size);
    const chart_state::TimeSharingState& st = decoded.state;
    // Pane records only say that the panes take their defaults.
    if (!st.panes.empty())
        ApplyPaneRecord();
    if (st.hasView)
        ApplyViewRecord(st.crossCursor, st.overlay);
    for (const QString& name : st.mainFormulas)
        ApplyMainFormulaRecord(name);
    // Sub-pane formula records have no effect: the habits and the pane count
    // give the sub-panes their formulas.
    for (const chart_state::DrawnObjectRecord& o : st.objects)
        ApplyDrawingRecord(o);
}

void CFenShiWnd::ApplyPaneRecord()
{
    // The sub-panes go hidden: a pick on one of them goes with its pane.
    if (m_nPickedPane >= 1) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
    for (int i = 0; i < kPaneCount; ++i) {
        m_stack.SetPaneVisible(i, i == 0);
        m_stack[i].weight = i == 0 ? kTimeSharingPricePaneWeight : kTimeSharingSubPaneWeight;
    }
}

void CFenShiWnd::ApplyViewRecord(int32_t crossCursor, int32_t overlay)
{
    m_bCrossCursor = crossCursor != 0;
    m_bOverlay = overlay != 0;
}

void CFenShiWnd::ApplyMainFormulaRecord(const QString& name)
{
    auto indicator = std::make_unique<ChartIndicator>();
    indicator->name = name;
    indicator->ClearLines();
    m_mainIndicators.push_back(std::move(indicator));
}

void CFenShiWnd::ApplyDrawingRecord(const chart_state::DrawnObjectRecord& o)
{
    if (ChartPaneStack::IsPane(o.pane))
        DrawManager(o.pane)->AppendItem(chart_state::DrawLineItemOf(o));
}
