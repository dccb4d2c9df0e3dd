/*
 * Arranges the panes of a chart page as a binary tree, with separators as inner nodes and business
 * windows as leaves. Building a page creates charts and splits them into the tree, and
 * RecalcLayout hands out rectangles from the root down. Beside the tree, m_registry lists panes by
 * child id and m_linked those that follow a common product; Forget drops a pane from both when it
 * is removed or destroyed. A maximized pane covers the host while the tree is hidden.
 */
#include "shell/page_layout.h"

#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"
#include "platform/command_ids.h"
#include "shell/chart_line_flags.h"
#include "shell/main_view.h"
#include "ui/virtual/separate_bar.h"

#include <vector>

namespace {


// Gives 0 for a code the dictionary does not know.
uint32_t MarketKeyOf(int32_t codeId)
{
    SymbolInfo info;
    return GetData()->Dict().GetSymbolInfo(codeId, info) ? info.MarketKey() : 0;
}

}  // namespace

CPageLayout::~CPageLayout() = default;

int CPageLayout::NextChildId()
{
    // Ids run up to and including kLastChildId, then start over.
    if (m_nNextId > kLastChildId)
        m_nNextId = kFirstChildId;
    return m_nNextId++;
}

void CPageLayout::Track(IBusinessWnd* wnd)
{
    const uint64_t serial = wnd->CreationSerial();
    // Registering and linking both come here; the set keeps it to one connection for each pane.
    // With m_guard as context, the connection ends when the guard is destroyed.
    if (!m_tracked.insert(serial).second)
        return;
    // destroyed() comes after the pane's own parts are gone: the pointer is
    // only compared, never followed.
    QObject::connect(wnd, &QObject::destroyed, &m_guard, [this, serial, wnd] { Forget(serial, wnd); });
}

// Returns a copy because removing a pane erases registry entries during the caller's loop; the
// QPointers turn null for panes deleted meanwhile.
std::vector<QPointer<IBusinessWnd>> CPageLayout::RegisteredPanes(const IBusinessWnd* except) const
{
    std::vector<QPointer<IBusinessWnd>> panes;
    for (const auto& [id, wnd] : m_registry)
        if (wnd != except)
            panes.emplace_back(wnd);
    return panes;
}

// May run twice for one pane, from RemoveWnd and again from destroyed(); the second run finds
// nothing left to erase.
void CPageLayout::Forget(uint64_t serial, const IBusinessWnd* wnd)
{
    m_linked.erase(serial);
    m_tracked.erase(serial);
    for (auto it = m_registry.begin(); it != m_registry.end();)
        it = it->second == wnd ? m_registry.erase(it) : std::next(it);
}

void CPageLayout::RegisterWnd(int childId, IBusinessWnd* wnd)
{
    if (!wnd)
        return;
    Track(wnd);
    // A pane that is already registered keeps its first id, and the new one is dropped.
    for (auto& [id, held] : m_registry)
        if (held == wnd)
            return;
    m_registry[childId] = wnd;
}

void CPageLayout::SetLinked(IBusinessWnd* wnd, bool linked)
{
    if (!wnd)
        return;
    // Unlinking leaves the pane tracked, as it may still be registered and must be forgotten when
    // it is destroyed.
    if (!linked) {
        m_linked.erase(wnd->CreationSerial());
        return;
    }
    Track(wnd);
    m_linked[wnd->CreationSerial()] = wnd;
}

bool CPageLayout::IsLinked(const IBusinessWnd* wnd) const
{
    return wnd && m_linked.count(wnd->CreationSerial()) != 0;
}

// Returns a registered pane that is not yet in the tree; the caller places it with SplitWnd. Null
// means that nothing was created and nothing was registered.
IChartViewWnd* CPageLayout::CreateChartWnd(int kind, bool open, int32_t codeId, int chartIndex)
{
    if (!m_pHost)
        return nullptr;
    IBusinessWnd* made = NewBusinessWindow(BusinessWindowType::ChartView, nullptr);
    auto* view = dynamic_cast<IChartViewWnd*>(made);
    if (!view) {
        delete made;
        return nullptr;
    }
    view->m_nChartIndex = chartIndex;
    // Nothing refers to the pane before RegisterWnd, so a failed one can simply be deleted.
    if (!view->Create(m_pHost, QRect(), IBusinessWnd::kWindowId)) {
        delete view;
        return nullptr;
    }
    RegisterWnd(NextChildId(), view);
    view->m_bActiveHighlight = 1;
    if (open) {
        view->m_bLinked = GetUserUsageHabit()->GetChartFlag(chartIndex, QStringLiteral("Linkage"), true) ? 1 : 0;
        SetLinked(view, view->m_bLinked != 0);
        view->SetProduct(codeId, MarketKeyOf(codeId), kind, false);
        if (!view->IndicatorsCurrent())
            view->ComputeIndicators();
        view->UpdateModeText();
    }
    view->SetBidPriceLine(GetChartLineFlags().BidPrice != 0);
    view->SetAskPriceLine(GetChartLineFlags().AskPrice != 0);
    return view;
}

// Does for the existing root chart what CreateChartWnd does when open is true, with the
// dictionary's first query code and kind 0.
void CPageLayout::OpenDefaultProduct()
{
    IChartViewWnd* view = m_pRootChart;
    if (!view)
        return;
    const int32_t code = GetData()->Dict().GetFirstQueryCode();
    view->m_bLinked = GetUserUsageHabit()->GetChartFlag(view->m_nChartIndex, QStringLiteral("Linkage"), true) ? 1 : 0;
    SetLinked(view, view->m_bLinked != 0);
    view->SetProduct(code, MarketKeyOf(code), 0, false);
    if (!view->IndicatorsCurrent())
        view->ComputeIndicators();
    view->UpdateModeText();
}

// A new separator takes over the place and rectangle of wnd, with wnd as first child and newWnd as
// second. If wnd had no parent, the separator becomes the root.
void CPageLayout::SplitWnd(IBusinessWnd* wnd, IBusinessWnd* newWnd, int direction, double ratio)
{
    if (!wnd || !newWnd)
        return;
    CSeparateBar* parent = wnd->m_pParent;
    auto* bar = new CSeparateBar(ratio, wnd->m_rect, direction, wnd, newWnd, parent, 0);
    if (!parent)
        m_pRoot = bar;
    else if (parent->m_pFirst == wnd)
        parent->m_pFirst = bar;
    else
        parent->m_pSecond = bar;
}

void CPageLayout::RemoveWnd(IBusinessWnd* wnd)
{
    // A pane with no separator above it has no sibling to take its place and is left alone.
    if (!wnd || !wnd->m_pParent)
        return;
    wnd->BackStack().clear();
    CSeparateBar* parent = wnd->m_pParent;
    // The sibling moves up into the separator's place. In the four-pane page, removing the corner
    // pane makes the pane left of it the direct second child of the root separator.
    ITreeNode* sibling = parent->m_pFirst == wnd ? parent->m_pSecond : parent->m_pFirst;
    CSeparateBar* grand = parent->m_pParent;
    if (sibling)
        sibling->m_pParent = grand;
    if (!grand)
        m_pRoot = sibling;
    else if (grand->m_pFirst == parent)
        grand->m_pFirst = sibling;
    else
        grand->m_pSecond = sibling;
    // Noted before the pane is deleted, since the layout step at the end depends on it.
    // MaximizeWnd hid the tree, so it is shown again here.
    const bool wasMaximized = m_pMaxWnd == wnd;
    if (wasMaximized) {
        m_pMaxWnd = nullptr;
        if (m_pRoot)
            m_pRoot->Show(ITreeNode::kShow);
    }
    Forget(wnd->CreationSerial(), wnd);
    // The separator deletes the removed pane, not the sibling that took its place.
    if (parent->m_pFirst == sibling)
        parent->m_pFirst = nullptr;
    else
        parent->m_pSecond = nullptr;
    delete parent;
    // Normally just the grandparent's part of the tree has changed. After a maximized pane goes,
    // the whole page is laid out, because RecalcLayout does not lay out the tree while a pane is
    // maximized.
    if (grand && !wasMaximized)
        RecalcLayout(grand);
    else
        RecalcLayout();
}

void CPageLayout::Clear()
{
    m_nNextId = kFirstChildId;
    for (const QPointer<IBusinessWnd>& wnd : RegisteredPanes())
        if (wnd)
            RemoveWnd(wnd);
    m_registry.clear();
    m_pRootChart = nullptr;
}

void CPageLayout::RemoveAllButRoot()
{
    for (const QPointer<IBusinessWnd>& wnd : RegisteredPanes(m_pRootChart))
        if (wnd)
            RemoveWnd(wnd);
    // Emptied first, because RegisterWnd would otherwise find the root chart still held and ignore
    // its new id.
    m_registry.clear();
    if (m_pRootChart)
        RegisterWnd(NextChildId(), m_pRootChart);
}

// The code new panes open with: what the root chart shows, or a tradable code from the dictionary
// while it shows none.
int32_t CPageLayout::PageCode() const
{
    if (m_pRootChart && m_pRootChart->ShownCode() != 0)
        return m_pRootChart->ShownCode();
    const CDict& dict = GetData()->Dict();
    int index = 0;
    return dict.PickTradableCode(index, dict.GetFirstQueryCode());
}

void CPageLayout::BuildTwoPanePage()
{
    RemoveAllButRoot();
    if (!m_pRootChart)
        return;
    if (IChartViewWnd* second = CreateChartWnd(0, true, PageCode(), 2))
        SplitWnd(m_pRootChart, second, CSeparateBar::FirstLeft, 0.5);
}

// The first split puts the root chart above and the second chart below; each half is then split
// left and right, giving four quarters. If the lower chart fails, the upper half is still split
// but the corner is left out.
void CPageLayout::BuildFourPanePage()
{
    RemoveAllButRoot();
    if (!m_pRootChart)
        return;
    const int32_t code = PageCode();
    IChartViewWnd* below = CreateChartWnd(2, true, code, 2);
    if (below)
        SplitWnd(m_pRootChart, below, CSeparateBar::FirstTop, 0.5);
    if (IChartViewWnd* right = CreateChartWnd(0, true, code, 3)) {
        right->SetPeriod(6, 1);
        right->SwitchMode(0);
        HighlightToolBarCommand(platform::cmd::PeriodWeek);
        SplitWnd(m_pRootChart, right, CSeparateBar::FirstLeft, 0.5);
    }
    if (!below)
        return;
    if (IChartViewWnd* corner = CreateChartWnd(1, true, code, 4))
        SplitWnd(below, corner, CSeparateBar::FirstLeft, 0.5);
}

void CPageLayout::RecalcLayout(ITreeNode* node)
{
    // A given node is laid out within the rectangle it already has.
    if (node) {
        node->Layout();
        return;
    }
    if (!m_pHost)
        return;
    paint::Rect area = paint::Rect::FromQRect(m_pHost->rect());
    area.bottom -= m_nBottomBand;
    // A maximized pane fills the area without the page inset: in a host 600 high with a bottom
    // band of 20 it gets 580, and the tree waits for a later call.
    if (m_pMaxWnd && m_pMaxWnd->HasHandle()) {
        m_pMaxWnd->setGeometry(area.ToQRect());
        return;
    }
    if (!m_pRoot)
        return;
    area.Deflate(kPageInset, kPageInset);
    m_pRoot->m_rect = area;
    m_pRoot->Layout();
}

void CPageLayout::MaximizeWnd(IBusinessWnd* wnd)
{
    // The previous pane loses its mark also when wnd is null; in that case the tree is neither
    // shown nor laid out here.
    if (m_pMaxWnd && m_pMaxWnd != wnd && m_pMaxWnd->HasHandle()) {
        m_pMaxWnd->m_bMaximized = 0;
        m_pMaxWnd->UpdateSkin();
    }
    m_pMaxWnd = wnd;
    if (!wnd)
        return;
    wnd->m_bMaximized = 1;
    wnd->UpdateSkin();
    if (!wnd->HasHandle() || !m_pHost)
        return;
    // The pane is itself part of the tree, so it has to be shown after the tree is hidden.
    if (m_pRoot)
        m_pRoot->Show(ITreeNode::kHide);
    wnd->setGeometry(m_pHost->rect());
    wnd->Show(ITreeNode::kShow);
    wnd->raise();
    wnd->setFocus(Qt::OtherFocusReason);
    IBusinessWnd::Activate(wnd);
}

int CPageLayout::SetProductToAll(PageParamPtr record, IBusinessWnd* sender)
{
    if (!record || m_linked.empty())
        return 0;
    // Works on a copy, since setting a pane's parameters may close panes and change m_linked;
    // hence the null checks before and after the call.
    std::vector<QPointer<IBusinessWnd>> linked;
    for (const auto& [serial, wnd] : m_linked)
        linked.emplace_back(wnd);
    const bool senderMaximized = sender && sender == m_pMaxWnd.data();
    IBusinessWnd* last = nullptr;
    namespace C = ChartPageParam;
    for (const QPointer<IBusinessWnd>& wnd : linked) {
        if (!wnd)
            continue;
        PageParamPtr own = wnd->GetPageParam();
        if (!own)
            continue;
        // Each pane keeps its own record, and just the code, market, list origin and list name are
        // taken from the sender's.
        own->Resize(own->ReadI32(C::kFixedSizeField));  // the chart states are not passed on
        own->WriteI32(C::kCode, record->ReadI32(C::kCode));
        for (int i = 0; i < 3; ++i)
            own->WriteU8(C::kMarket + i, record->ReadU8(C::kMarket + i));
        own->WriteU8(C::kMarket + 3, 0);
        own->WriteI32(C::kFromList, record->ReadI32(C::kFromList));
        own->WriteText(C::kListName, C::kListNameUnits, record->ReadText(C::kListName, C::kListNameUnits));
        wnd->SetPageParam(own.get());
        if (wnd)
            last = wnd;
    }
    // When the sender filled the page, the last pane that took the product and still exists is
    // maximized in turn.
    if (senderMaximized && last)
        MaximizeWnd(last);
    FreePageParam(record);
    return 1;
}

IChartViewWnd* CPageLayout::FirstLinkedChart() const
{
    for (const auto& [serial, wnd] : m_linked)
        if (auto* chart = dynamic_cast<IChartViewWnd*>(wnd))
            return chart;
    return nullptr;
}

void CPageLayout::UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action)
{
    for (const QPointer<IBusinessWnd>& wnd : RegisteredPanes()) {
        auto* chart = dynamic_cast<IChartViewWnd*>(wnd.data());
        // The cast gives null for panes that are gone or are not charts; charts showing another
        // product are passed over.
        if (chart && chart->ShownCode() == codeId)
            chart->OnTradeEvent(id, kind, action, codeId);
    }
}

void CPageLayout::RefreshTradeLines()
{
    // Unlike UpdateTradeLines this is not tied to one product: each registered chart is rebuilt
    // with the code it shows.
    for (const QPointer<IBusinessWnd>& wnd : RegisteredPanes())
        if (auto* chart = dynamic_cast<IChartViewWnd*>(wnd.data()))
            chart->Rebuild(chart->ShownCode());
}
