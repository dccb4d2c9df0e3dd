#pragma once
// The chart view's commands: the ids its context menus, the shell's menus
// and tool bar (while it is the active business window) and the hot keys
// send, each with its handler in one table (chart_view_commands.cpp). Also
// the shell calls those handlers make, behind one interface tests record,
// and the period order's cycle. UI thread only.

#include "platform/window_message.h"

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;
struct PeriodOrderItem;

namespace chart_view_cmd {

// Ids the table names beside those of platform/command_ids.h.
constexpr int kBack = 33337;
constexpr int kToggleInfoBar = 33350, kToggleIndicatorStrip = 50232, kToggleTitleStrip = 33351;
constexpr int kToggleLinkage = 33349, kToggleScrollLinkage = 33347;
constexpr int kChangeProduct = 33244, kAddToWatchList = 33688;
constexpr int kAddToBlockFirst = 32760, kAddToBlockLast = 32766;
constexpr int kNewOrder = 8000;
constexpr int kLayoutOneChart = 8006, kLayoutFourCharts = 8008;
constexpr int kToggleHollowFall = 8001, kToggleCandleFill = 8002, kToggleAntiAlias = 8003;
constexpr int kReverseSubPanes = 33373;
constexpr int kOverlayProduct = 33362, kRemoveOverlay = 33363;
constexpr int kNoAdjust = 33245, kBackwardAdjust = 33247;
constexpr int kCrossCursor = 33443;
constexpr int kTimeSharingOfCursorDay = 33380, kTimeSharingToday = 33346;
constexpr int kRecentDaysFirst = 33340, kRecentDaysLast = 33344, kSelectDay = 33345;
constexpr int kIndicatorMenuFirst = 41000, kIndicatorMenuLast = 50000;
constexpr int kIndicatorOverlay = 33267;
constexpr int kDeleteIndicator = 33415, kIndicatorParameters = 33416, kEditFormula = 33417, kFormulaNote = 33414;

// Drawing tools, the palette, reference lines, price and trade lines.
constexpr int kDrawToolFirst = 697, kDrawToolLast = 729;
constexpr int kDrawNoTool = 697, kDrawAstroCycles = 719, kDrawRemoveSelected = 727, kDrawEditProperties = 728,
              kDrawDeleteAll = 729;
constexpr int kShowDrawPalette = 33442, kReferenceLines = 32919;
constexpr int kPriceLineFirst = 40012, kPriceLineLast = 40023;
constexpr int kToggleTradeLines = 8004;

// Question texts (yes/no).
constexpr int kTextReverseSubPanes = 6076, kTextDeleteIndicator = 6075;

// The seven style commands in style order (candles, OHLC bars, tower,
// opens, closes, highs, lows); -1 for another id.
int ChartStyleOfCommand(int id);
// The K-line period code of a period command (32891 ... 32898); 0 for another id.
int PeriodOfCommand(int id);
// The formula of a fixed indicator command (33250 ...); empty for another id.
QString FixedIndicatorName(int id);

// The tool code (ChartDrawState) a drawing command chooses: 34 no tool, -1
// cancel; -2 for the commands that choose none (719, 727 to 729) and other ids.
int DrawToolOfCommand(int id);
// The tools window's code a price-line command posts; 0 for those that post
// nothing and other ids.
int PriceLineCode(int id);

// The period order's next (forward) or previous entry from the current
// code (0 the tick chart): the code to show, or -1 when the order has no
// enabled entry of a known code.
int CyclePeriod(const std::vector<PeriodOrderItem>& order, int current, bool forward);

}  // namespace chart_view_cmd

// What the commands ask of the shell; the default calls the shell, tests record.
class IChartViewShellCalls {
public:
    virtual ~IChartViewShellCalls() = default;
    // The tool bar marks the period command as current, or goes back to the previous one.
    virtual void HighlightToolBarCommand(int id);
    virtual void RestoreToolBarCommand();
    // The page layout of the chart-mode habit, while the main frame is shown.
    virtual void ApplyDefaultPageLayout();
    virtual void PostToMainView(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    virtual void OpenOrderDialog(int32_t codeId);
    // A formula was saved in the editor: the main view's menu bookkeeping.
    virtual void FormulaSaved();
    // Posts to the main view's tools window; false when there is none.
    virtual bool PostToToolsWindow(uint32_t message, platform::WPARAM wParam);
    // The skinned message box's yes/no question with a text of the language
    // module; true on yes.
    virtual bool AskYesNo(QWidget* owner, int textId);
};

// The shell's.
IChartViewShellCalls& DefaultChartViewShellCalls();
