#pragma once
// CPageLayout: the main view's page of panes. It owns the layout tree (panes
// as leaves, CSeparateBar as inner nodes), knows which chart panes it made
// itself (the pane registry, by child id), which panes follow a product
// chosen elsewhere (the linked map, in creation order), which pane is
// maximised, and builds the pages with one, two or four chart panes.
//
// A pane that leaves the page or is destroyed leaves the linked map and the
// registry at once, so a later product change never reaches a freed pane.
// UI thread only.

#include "shell/business_views.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <set>
#include <vector>

class CMainView;

class CPageLayout {
public:
    static constexpr int kFirstChildId = 103;
    static constexpr int kLastChildId = 65535;
    static constexpr int kPageInset = 3;

    CPageLayout() = default;
    ~CPageLayout();
    CPageLayout(const CPageLayout&) = delete;
    CPageLayout& operator=(const CPageLayout&) = delete;

    void SetHost(CMainView* host) { m_pHost = host; }
    CMainView* Host() const { return m_pHost; }

    // The entry holding the same pane takes it again; else a new entry.
    void RegisterWnd(int childId, IBusinessWnd* wnd);
    // A chart pane of the host under the next child id; opened with the
    // product (and linked by its chart's Linkage habit) when open is set.
    // Null when no chart view is registered or it cannot be created.
    IChartViewWnd* CreateChartWnd(int kind, bool open, int32_t codeId, int chartIndex);
    // The root chart pane shows the dictionary's default product.
    void OpenDefaultProduct();
    // A separator (thickness 0) takes wnd's place with wnd first and newWnd second.
    void SplitWnd(IBusinessWnd* wnd, IBusinessWnd* newWnd, int direction, double ratio);
    // Removes and deletes a pane that has a parent; the root stays.
    void RemoveWnd(IBusinessWnd* wnd);
    void Clear();
    void RemoveAllButRoot();
    void BuildTwoPanePage();
    void BuildFourPanePage();
    // Lays out node, or the whole page (the host's client area less the
    // bottom band, inset by 3; only the maximised pane while there is one).
    void RecalcLayout(ITreeNode* node = nullptr);
    void MaximizeWnd(IBusinessWnd* wnd);
    // Writes the product of the chart record into every linked pane; takes
    // the record. 0 when no pane is linked, else 1.
    int SetProductToAll(PageParamPtr record, IBusinessWnd* sender);
    IChartViewWnd* FirstLinkedChart() const;
    // Order (kind 7) and position (kind 3) changes to the chart panes showing the product.
    void UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action);
    void RefreshTradeLines();

    // The linked map: a chart pane enters it when its linked flag is set.
    void SetLinked(IBusinessWnd* wnd, bool linked);
    bool IsLinked(const IBusinessWnd* wnd) const;
    size_t LinkedCount() const { return m_linked.size(); }
    void ClearLinked() { m_linked.clear(); }
    const std::map<int, IBusinessWnd*>& Registry() const { return m_registry; }
    // The registered panes but one, as pointers that survive their removal.
    std::vector<QPointer<IBusinessWnd>> RegisteredPanes(const IBusinessWnd* except = nullptr) const;
    // The child id the next registered pane gets.
    int PeekNextChildId() const { return m_nNextId > kLastChildId ? kFirstChildId : m_nNextId; }
    void SetNextChildIdForTesting(int id) { m_nNextId = id; }

    ITreeNode* m_pRoot = nullptr;
    QPointer<IBusinessWnd> m_pMaxWnd;
    QPointer<IChartViewWnd> m_pRootChart;
    QPointer<IQuoteListWnd> m_pQuoteList;
    QPointer<ITickListWnd> m_pTickList;
    int m_nBottomBand = 0;

private:
    int NextChildId();
    void Track(IBusinessWnd* wnd);
    void Forget(uint64_t serial, const IBusinessWnd* wnd);
    int32_t PageCode() const;

    CMainView* m_pHost = nullptr;
    std::map<uint64_t, IBusinessWnd*> m_linked;  // by creation serial
    std::map<int, IBusinessWnd*> m_registry;     // by child id
    std::set<uint64_t> m_tracked;                // panes whose destruction is watched
    int m_nNextId = kFirstChildId;
    QObject m_guard;  // context of the destroyed() hooks; they end with the layout
};
