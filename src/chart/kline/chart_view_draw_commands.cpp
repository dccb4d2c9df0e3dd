// CKLineView: the drawing commands (the current tool of the mode's chart
// kind and the managers' operations), the drawing palette, the reference-line
// editor and the price-line and trade-line switches.
#include "chart/kline/chart_view.h"

#include "app/config/config.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/kline_reference_lines.h"
#include "shell/main_view.h"
#include "shell/tools_view.h"

#include <array>

namespace chart_view_cmd {

namespace {

// The tool each command of 697 ... 729 chooses; kNone for the commands that
// act on the managers instead.
constexpr int kNone = -2;
constexpr std::array<int, kDrawToolLast - kDrawToolFirst + 1> kDrawTools = {
    ChartDrawState::kNoTool, ChartDrawState::kCancelTool,  // 697, 698
    24, 0, 4, 1, 2, 21, 3, 25, 26, 27,                      // 699 ... 708
    5, 7, 8, 10, 28, 14, 15, 11, 12, 22,                    // 709 ... 718
    kNone,                                                  // 719 astronomical cycles
    19, 29, 30, 20, 31, 32, 33,                             // 720 ... 726
    kNone, kNone, kNone,                                    // 727 ... 729
};

struct PriceLine {
    int id;
    int code;
};
constexpr std::array<PriceLine, 7> kPriceLines = {{{40012, CToolsWnd::kAskLine},
                                                   {40013, CToolsWnd::kBidLine},
                                                   {40023, CToolsWnd::kDealLines},
                                                   {40014, CToolsWnd::kDealLines},
                                                   {40015, CToolsWnd::kDealAverageLine},
                                                   {40016, CToolsWnd::kPendingLines},
                                                   {40017, CToolsWnd::kRemoveAllLines}}};

}  // namespace

int DrawToolOfCommand(int id)
{
    if (id < kDrawToolFirst || id > kDrawToolLast)
        return kNone;
    return kDrawTools[size_t(id - kDrawToolFirst)];
}

int PriceLineCode(int id)
{
    for (const PriceLine& p : kPriceLines)
        if (p.id == id)
            return p.code;
    return 0;
}

}  // namespace chart_view_cmd

bool IChartViewShellCalls::PostToToolsWindow(uint32_t message, platform::WPARAM wParam)
{
    CMainView* main = GetMainView();
    QWidget* tools = main ? main->GetToolStripWindow() : nullptr;
    return tools && platform::PostWindowMessage(tools, message, wParam);
}

void CKLineView::RegisterDrawCommands()
{
    namespace c = chart_view_cmd;
    CommandTable& t = m_commands;
    auto on = [this](void (CKLineView::*handler)(int)) { return [this, handler](int id) { (this->*handler)(id); }; };
    t.AddRange(c::kDrawToolFirst, c::kDrawToolLast, on(&CKLineView::OnDrawToolCommand));
    t.Add(c::kShowDrawPalette, on(&CKLineView::OnShowDrawPalette));
    t.Add(c::kReferenceLines, on(&CKLineView::OnReferenceLines));
    t.AddRange(c::kPriceLineFirst, c::kPriceLineLast, on(&CKLineView::OnPriceLineCommand));
    t.Add(c::kToggleTradeLines, on(&CKLineView::OnToggleTradeLines));
}

// ---- drawing tools

void CKLineView::OnDrawToolCommand(int id)
{
    namespace c = chart_view_cmd;
    // The chart kind is the mode's; the full tick list draws nothing.
    if (m_nMode < 0 || m_nMode > 2)
        return;
    const int kind = m_nMode;
    ChartDrawState& state = GetChartDrawState();
    const auto& managers = m_managers[size_t(kind)];
    switch (id) {
    case c::kDrawAstroCycles:
        if (m_nMode == 0)
            managers[0]->ToggleAstroCycles();
        return;
    case c::kDrawRemoveSelected:
        for (const auto& manager : managers)
            manager->RemoveSelected();
        return;
    case c::kDrawEditProperties: {
        const int pane = state.selectedPane[kind];
        if (pane >= 0 && pane < kDrawManagerPanes)
            managers[size_t(pane)]->EditProperties();
        return;
    }
    case c::kDrawDeleteAll:
        for (const auto& manager : managers)
            manager->DeleteAll();
        return;
    default: state.currentTool[kind] = c::DrawToolOfCommand(id); return;
    }
}

void CKLineView::OnShowDrawPalette(int)
{
    IChartDialogs& dialogs = GetChartDialogs();
    if (m_nMode == 4 || !dialogs.HasDrawingPalette(this))
        return;
    if (!m_bPalettePlaced) {
        // The first time beside the linkage button; later where the user left it.
        m_bPalettePlaced = 1;
        if (const QRect link = m_title.GetLinkButtonRect(); !link.isNull())
            dialogs.MoveDrawingPalette(this, QPoint(link.x() + link.width(), link.y()));
    }
    dialogs.ShowDrawingPalette(this, true);
}

// ---- reference lines

void CKLineView::OnReferenceLines(int)
{
    // No path for a user name that cannot name a folder: nothing read or written.
    const QString path = ReferenceLinesPath(m_nCodeId);
    if (path.isEmpty())
        return;
    std::vector<float> prices = ReadReferenceLinesFile(path);
    if (!GetChartDialogs().EditReferenceLines(this, m_nCodeId, &prices))
        return;
    // A write that fails keeps the old file; the chart shows what is on disk.
    if (!GetConfig()->EnsureUserDir().isEmpty())  // owner-only when new
        WriteReferenceLinesFile(path, prices);
    m_kline.LoadReferenceLines();
    m_kline.Redraw();
}

// ---- price and trade lines

void CKLineView::OnPriceLineCommand(int id)
{
    const int code = chart_view_cmd::PriceLineCode(id);
    if (code == 0 || !ShellCalls().PostToToolsWindow(CToolsWnd::kCommandMessage, platform::WPARAM(code)))
        return;
    if (m_nMode == 0)
        Rebuild(m_nCodeId);
}

void CKLineView::OnToggleTradeLines(int)
{
    m_orderLines.SetShowTradeLines(m_orderLines.ShowPositionLines() ? 0 : 1);
    if (m_nMode == 0)
        m_kline.Redraw();
}
