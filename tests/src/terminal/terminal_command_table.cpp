/*
 * Holds a hand-written table of what should follow when a command, hot key or top strip button is
 * used, and collects from the installation folder and the program's own menus the ids that are
 * actually offered. Both sides are keyed by a source and an id, so an entry from
 * LoadShippedCommands can be handed to FindRow to get its expected outcome. The menu files have
 * one parser, ReadMenuFiles, which LoadShippedCommands runs for the items and LoadShippedPopups
 * for the popup titles. The table is constant and the loaders keep nothing between calls, so they
 * may run in any order. Problems are appended to a list the caller may leave null, and reading
 * goes on with whatever else can be read.
 */
#include "tests/src/terminal/terminal_command_table.h"

#include "app/hotkeys/hot_key_table.h"
#include "shell/top_strip.h"
#include "tradepanel/trade_panel.h"
#include "ui/controls/popup_menu.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

namespace terminal_commands {

namespace {

using S = Source;
using F = Follows;


// Why a row is not walked, where several rows share it.
constexpr const char* kCaptionWalk = "the caption walk switches the languages";
// Belongs to the deposit and client centre rows (33712 and 33780). The withdrawal, password and
// personal data rows next to them carry no reason.
constexpr const char* kDemoMenu = "a demo login's menu removes it, and the walk logs in a demo account";
// Shared by 51056 and 51063. They lead to the same pages as menu commands 33712 and 33780, but
// have rows of their own because the tool bar posts different ids.
constexpr const char* kRealToolBar = "a button of the real account's tool bar; the walk logs in a demo account";
// For 40014 and 40016 only; the other price-line commands, 40012, 40013, 40015, 40017 and 40023,
// have no such reason.
constexpr const char* kPriceLinesRemoved = "the title strip's price-line menu removes it";
// Covers the five trade panel rows 1377, 1378, 1379, 1381 and 1478. A walk whose account held a
// position or an order would no longer fit this reason.
constexpr const char* kNoPositions = "a trade panel row menu's: the walk's new account holds no position or order";
// The table's command 52224 and the rows 52221 to 52227 without this reason belong to the row
// menu. A walk that showed the list as tiles would turn this reason round, so the rows using it
// would need another look.
constexpr const char* kTileMenu = "the quote list's tile menu; the walk shows the list as a table, whose row menu it walks";
// Used for both directions of the switch, kCmdDemoToReal and kCmdRealToDemo.
constexpr const char* kSwitchEndsSession =
    "the account switch's menu item logs in on the linked account, which ends the walk's session";
// Row 33448 must stay without a reason of its own: it stands in for the six other styles, and if
// it were left out too, no style change would be walked.
constexpr const char* kOneStyleWalks =
    "one handler serves the styles, and a style sheet over the workspace takes seconds: 33448 walks for them all";

// clang-format off
const std::vector<CommandRow> kRows = {
    // ---- Main menu: System
    {S::Command, 32860, F::State, "language", "简体中文", 0, nullptr, 0, kCaptionWalk},
    {S::Command, 32861, F::State, "language", "繁體中文", 0, nullptr, 0, kCaptionWalk},
    {S::Command, 32862, F::State, "language", "English", 0, nullptr, 0, kCaptionWalk},
    {S::Command, 33226, F::State, "full screen", "Full screen"},
    {S::Command, 33221, F::State, "tool bar shown", "Tool bar"},
    {S::Command, 33222, F::State, "status bar shown", "Status bar"},
    {S::Command, 33447, F::State, "style", "Style: orange", 0, nullptr, 0, kOneStyleWalks},
    {S::Command, 33448, F::State, "style", "Style: classic"},
    {S::Command, 33449, F::State, "style", "Style: vista", 0, nullptr, 0, kOneStyleWalks},
    {S::Command, 33450, F::State, "style", "Style: light blue", 0, nullptr, 0, kOneStyleWalks},
    {S::Command, 33451, F::State, "style", "Style: black", 0, nullptr, 0, kOneStyleWalks},
    {S::Command, 33452, F::State, "style", "Style: pink", 0, nullptr, 0, kOneStyleWalks},
    {S::Command, 33453, F::State, "style", "Style: green", 0, nullptr, 0, kOneStyleWalks},
    {S::Command, 32933, F::Window, "CDlgSysSetting", "System settings"},
    {S::Command, 32936, F::Window, "CDlgHotKey", "Hot keys"},
    {S::Command, 32967, F::Window, "CDlgProduct", "Product table"},
    {S::Command, 33738, F::Window, "CDlgTestServerSpeed", "Server speed test"},
    {S::Command, 33774, F::Dealer, "every pane asks the quote server for its data again", "Refresh data"},
    // The day's logs go to the dealer's log sink on a worker; a box tells the outcome when it is back.
    {S::Command, 40026, F::Window, "CDlgMessage", "Upload logs"},
    {S::Command, 57607, F::Window, "CDlgMessage", "Print"},  // no printer offscreen: the box that says so
    {S::Command, 57609, F::Window, "CDlgMessage", "Print preview"},
    {S::Command, 33332, F::File, "screen", "Save screen image"},
    {S::Command, 57665, F::State, "the frame's close sequence (the exit test runs it)", "Exit", 0, nullptr, 0, "it ends the run: the flow test exits through the frame"},
    // ---- Main menu: Layouts
    {S::Command, 33204, F::Page, "new empty page", "New layout"},
    {S::Command, 33205, F::Window, "CPageManage save", "Save layout"},
    {S::Command, 33206, F::Window, "CPageManage manage", "Manage layouts"},
    {S::Command, 32980, F::Page, "the default page", "Default layout"},
    {S::Command, 33227, F::Page, "the classic page", "Classic layout"},
    {S::Command, 33208, F::State, "pane split", "Split top and bottom"},
    {S::Command, 33209, F::State, "pane split", "Split left and right"},
    {S::Command, 33210, F::State, "pane closed", "Close window"},
    {S::Command, 33418, F::State, "pane added", "New window left"},
    {S::Command, 33419, F::State, "pane added", "New window below"},
    {S::Command, 33420, F::State, "pane added", "New window right"},
    {S::Command, 33421, F::State, "pane added", "New window above"},
    {S::Command, 32974, F::Page, "the next saved layout", "Next layout"},
    // ---- Main menu: Charts
    {S::Command, 33228, F::Page, "CReportView", "Quote list"},
    {S::Command, 33233, F::Page, "CKLineView", "K-line chart"},
    {S::Command, 33232, F::Page, "CKLineView", "Time-sharing chart"},
    {S::Command, 33231, F::Page, "CKLineView", "Tick chart"},
    {S::Command, 32977, F::Page, "the pane's previous view", "Back"},
    {S::Command, 33364, F::Window, "CDlgZhouQiCiXu", "Period order"},
    {S::Command, 33334, F::Window, "CEditBlockStock", "Favourite blocks"},
    {S::Command, 33775, F::Window, "CCaptureWindow", "Save chart image"},
    // The first information page: the news view's web login ends in the trade record of the web-engine window.
    {S::Command, 33842, F::Window, "CDlgWkeReport", "News"},
    {S::Command, 33843, F::Window, "CDlgReportHtml", "Economic calendar", 0, nullptr, 0, "the charts menu always removes the third information page"},
    {S::Command, 33845, F::Window, "CDlgReportHtml", "Market analysis"},
    {S::Command, 33846, F::Window, "CDlgReportHtml", "Finance video"},
    {S::Command, 33778, F::Nothing, "the live room's link is empty in the shipped configuration", "Live room", 0, nullptr, 0, "the menu removes the live room while the configuration has none"},
    // ---- Main menu: Trade
    {S::Command, 50900, F::Window, "CDlgOdd", "New order"},
    {S::Command, 33721, F::Window, "CDlgAccount", "Account summary"},
    // The report window stays hidden: its web login's ticket opens the trade record in the web-engine window.
    {S::Command, 33723, F::Window, "CDlgWkeReport", "Trade report"},
    {S::Command, 51054, F::State, "trade panel docked", "Dock trade panel"},
    // The account pages: the report window's web login gets a ticket, the page opens in the browser.
    {S::Command, 33712, F::Link, "the deposit page", "Deposit", 0, nullptr, 0, kDemoMenu},
    {S::Command, 33713, F::Link, "the withdrawal page", "Withdraw"},
    {S::Command, 33780, F::Link, "the client centre page", "Client centre", 0, nullptr, 0, kDemoMenu},
    {S::Command, 33714, F::Link, "the password page", "Change password"},
    {S::Command, 33715, F::Link, "the personal data page", "Personal data"},
    // ---- Main menu: Account
    {S::Command, 51053, F::Link, "the real-account registration page (demo login)", "Account home"},
    {S::Command, 51064, F::Link, "the real-account registration", "Open a real account"},
    {S::Command, 51066, F::Link, "the recommend-a-friend page", "Recommend a friend"},
    {S::Command, 33716, F::Nothing, "the account web pages have no contract-terms page: its caption opens nothing", "Contract terms"},
    {S::Command, 51060, F::Window, "CWebPageDlg1", "Message centre"},
    // A real account's trade report; a demo account has none (the walk reads the login's kind).
    {S::Command, 51055, F::Window, "CDlgWkeReport", "Account report"},
    {S::Command, 51067, F::Window, "CDlgIntrest", "Swap rates"},
    // ---- Main menu: Tools
    {S::Command, 33265, F::Window, "CKlineIndicatorsManage", "Add favourite indicators"},
    {S::Command, 33266, F::Window, "CKlineIndicatorsManage", "Remove favourite indicators"},
    {S::Command, 33454, F::Nothing, "no calculator program is configured for this platform ([CONFIGVALUE] calculator is empty)",
     "Calculator"},
    // ---- Main menu: Help
    {S::Command, 32965, F::Link, "the installed help document", "Help document"},
    {S::Command, 33752, F::Link, "the common questions page", "Common questions"},
    {S::Command, 33424, F::Link, "the news comment page", "News comment"},
    {S::Command, 33428, F::Link, "the online service page", "Live chat"},
    {S::Command, 33765, F::Link, "the QQ service page", "QQ chat"},
    {S::Command, 33719, F::Link, "the online service page", "Online service"},
    {S::Command, 32932, F::Window, "CDialogMZSM", "Disclaimer"},
    // ---- Analysis menu (178, in the main menu while a chart is active)
    {S::Command, 33244, F::Window, "CDlgProduct", "Change product"},
    {S::Command, 33245, F::State, "adjustment mode", "No adjustment"},
    {S::Command, 33246, F::State, "adjustment mode", "Forward adjustment"},
    {S::Command, 33247, F::State, "adjustment mode", "Backward adjustment"},
    {S::Command, 40000, F::Page, "the saved layout", nullptr, 0, nullptr, 40999},
    {S::Command, 41000, F::State, "the chart's indicator", "Sub-chart indicators", 0, nullptr, 44999},
    {S::Command, 41001, F::State, "the chart's main indicator", "Main-chart indicators"},
    {S::Command, 41002, F::State, "the chart's indicator", "Indicators by category"},
    {S::Command, 45000, F::State, "the chart's indicator", "Custom indicators", 0, nullptr, 50000},
    {S::Command, 33267, F::State, "indicator overlay", "Overlay indicators"},
    {S::Command, 33324, F::State, "chart pane count", "One pane"},
    {S::Command, 33325, F::State, "chart pane count", "Two panes"},
    {S::Command, 33326, F::State, "chart pane count", "Three panes"},
    {S::Command, 33327, F::State, "chart pane count", "Four panes"},
    {S::Command, 33328, F::State, "chart pane count", "Five panes"},
    {S::Command, 33443, F::State, "cross-hair", "Cross-hair"},
    // A tool chosen from the menu shows the frame's palette; the walk closes it, so each choice shows it again.
    {S::Command, 699, F::Window, "CDrawToolPalette", "Trend line"},
    {S::Command, 700, F::Window, "CDrawToolPalette", "Segment"},
    {S::Command, 701, F::Window, "CDrawToolPalette", "Parallel lines"},
    {S::Command, 702, F::Window, "CDrawToolPalette", "Horizontal line"},
    {S::Command, 703, F::Window, "CDrawToolPalette", "Vertical line"},
    {S::Command, 704, F::Window, "CDrawToolPalette", "Rectangle"},
    {S::Command, 709, F::Window, "CDrawToolPalette", "Speed resistance lines"},
    {S::Command, 710, F::Window, "CDrawToolPalette", "Gann fan"},
    {S::Command, 711, F::Window, "CDrawToolPalette", "Fibonacci retracements"},
    {S::Command, 712, F::Window, "CDrawToolPalette", "Percentage lines"},
    {S::Command, 714, F::Window, "CDrawToolPalette", "Cycle lines"},
    {S::Command, 716, F::Window, "CDrawToolPalette", "Linear regression band"},
    {S::Command, 718, F::Window, "CDrawToolPalette", "Text"},
    {S::Command, 720, F::Window, "CDrawToolPalette", "Up arrow"},
    {S::Command, 723, F::Window, "CDrawToolPalette", "Down arrow"},
    {S::Command, 726, F::Window, "CDrawToolPalette", "Delete drawn lines"},
    {S::Command, 729, F::Window, "CDrawToolPalette", "Delete all"},
    {S::Command, 32919, F::Window, "CReferenceLineDlg", "Reference lines"},
    // ---- Chart context menus (105 K-line, 183 tick, 184 time-sharing, 157 a picked formula, 116 price lines)
    {S::Command, 8000, F::Window, "CDlgOdd", nullptr},
    {S::Command, 33688, F::State, "favourites block", nullptr},
    {S::Command, 32760, F::State, "favourites block", nullptr, 0, nullptr, 32766, "the favourites popup lists the user's blocks, and the walk's new account has none"},
    {S::Command, 8006, F::State, "the chart's page layout", nullptr, 0, nullptr, 8008},
    {S::Command, 8004, F::State, "trade lines shown", nullptr},
    {S::Command, 33229, F::Page, "CReportView", "Quote table"},
    {S::Command, 33230, F::State, "quote list tile mode", "Price tiles", 0, nullptr, 0, kTileMenu},
    {S::Command, 33237, F::Nothing, "a pane leaves the news command to the main window, which only the hot key reaches",
     "Full screen"},
    {S::Command, 33249, F::Nothing, "the adjustment popup's settings item has no handler in any window",
     "Adjustment settings"},
    {S::Command, 33362, F::Window, "CDlgProduct", "Overlay a product"},
    {S::Command, 33363, F::State, "overlay removed", "Remove the overlay"},
    {S::Command, 33365, F::State, "price axis", "Price scale"},
    {S::Command, 33370, F::State, "price axis", "Percent scale"},
    {S::Command, 33371, F::State, "price axis reversed", "Reverse the axis"},
    {S::Command, 33373, F::Window, "CDlgMessage", "Reverse the sub-pane axes"},
    {S::Command, 32891, F::State, "chart period", "1 minute"},
    {S::Command, 32890, F::State, "chart period", "5 minutes"},
    {S::Command, 32889, F::State, "chart period", "15 minutes"},
    {S::Command, 32888, F::State, "chart period", "30 minutes"},
    {S::Command, 32892, F::State, "chart period", "60 minutes"},
    {S::Command, 32896, F::State, "chart period", "Daily"},
    {S::Command, 32897, F::State, "chart period", "Weekly"},
    {S::Command, 32898, F::State, "chart period", "Monthly"},
    {S::Command, 32899, F::Window, "CRenYiZhouqi", "Custom period"},
    {S::Command, 33471, F::State, "chart style", "Candles"},
    {S::Command, 33472, F::State, "chart style", "OHLC bars"},
    {S::Command, 33473, F::State, "chart style", "Tower"},
    {S::Command, 33480, F::State, "chart style", "Open line"},
    {S::Command, 33474, F::State, "chart style", "Close line"},
    {S::Command, 33478, F::State, "chart style", "High line"},
    {S::Command, 33477, F::State, "chart style", "Low line"},
    {S::Command, 32973, F::Window, "CKlineIndicatorsManage", "Custom indicators", 0, nullptr, 0, "the chart fills its indicator popup at run time: the list of every indicator takes this item's place"},
    {S::Command, 50232, F::State, "indicator strip shown", "Indicator bar"},
    {S::Command, 8001, F::State, "hollow falling candles", "Hollow falling candles"},
    {S::Command, 8002, F::State, "solid rising candles", "Solid rising candles"},
    {S::Command, 8003, F::State, "anti-aliased lines", "Anti-aliased lines"},
    {S::Command, 33346, F::State, "time-sharing days", "Today"},
    {S::Command, 33340, F::State, "time-sharing days", "2 days"},
    {S::Command, 33341, F::State, "time-sharing days", "3 days"},
    {S::Command, 33342, F::State, "time-sharing days", "4 days"},
    {S::Command, 33343, F::State, "time-sharing days", "5 days"},
    {S::Command, 33344, F::State, "time-sharing days", "6 days"},
    {S::Command, 33345, F::Window, "CSelectDayDlg", "More days"},
    {S::Command, 33415, F::Window, "CDlgMessage", "Delete indicator"},  // the question first
    {S::Command, 33416, F::Window, "CKlineDlgChangeIndexParam", "Indicator parameters"},
    {S::Command, 33417, F::Window, "CKlineDlgEditIndecator", "Edit formula"},
    {S::Command, 40012, F::State, "price lines", "Bid line"},
    {S::Command, 40013, F::State, "price lines", "Ask line"},
    {S::Command, 40023, F::State, "price lines", "Trade lines"},
    {S::Command, 40014, F::State, "price lines", "Position lines", 0, nullptr, 0, kPriceLinesRemoved},
    {S::Command, 40015, F::State, "price lines", "Position average line"},
    {S::Command, 40016, F::State, "price lines", "Pending order lines", 0, nullptr, 0, kPriceLinesRemoved},
    {S::Command, 40017, F::State, "price lines", "Delete all price lines"},
    // ---- Quote list menus (181 and the row menu the list builds)
    {S::Command, 50006, F::State, "favourites block", "Add to favourites", 0, nullptr, 0, kTileMenu},
    {S::Command, 50007, F::State, "favourites block", "Remove from favourites", 0, nullptr, 0, kTileMenu},
    {S::Command, 50008, F::Window, "CDlgMiniProduct", "Manage favourites"},  // the row menu's own item
    {S::Command, 50001, F::Page, "CKLineView", "K-line chart", 0, nullptr, 0, kTileMenu},
    {S::Command, 50003, F::Page, "CKLineView", "Tick chart", 0, nullptr, 0, kTileMenu},
    {S::Command, 52224, F::State, "quote list column shown", "Time"},
    {S::Command, 50004, F::State, "full screen's floating tool bar slid out (full screen only)", "Tool bar", 0, nullptr, 0, kTileMenu},
    {S::Command, 50005, F::Nothing, "it hands the news command to the active pane, which leaves the news to the main window's hot key",
     "News", 0, nullptr, 0, kTileMenu},
    {S::Command, 50009, F::Window, "CEditColumn", "Columns...", 0, nullptr, 0, kTileMenu},
    {S::Command, 50010, F::Nothing, "the quote list shows its display settings greyed: they have no window", "Display settings", 0, nullptr, 0, kTileMenu},
    {S::Command, 50012, F::Nothing, "the tile menu removes it and the row menu never offers it", "Bid line", 0, nullptr, 0, kTileMenu},
    {S::Command, 52221, F::Window, "CDlgSpecifications", nullptr},
    {S::Command, 52222, F::State, "quote list column shown", nullptr},
    {S::Command, 52223, F::State, "quote list column shown", nullptr},
    {S::Command, 52225, F::State, "quote list column shown", nullptr},
    {S::Command, 52226, F::State, "quote list column shown", nullptr},
    {S::Command, 52227, F::State, "quote list column shown", nullptr},
    {S::Command, 51021, F::Nothing, "the spread list is not offered by the demo dealer's lists", nullptr, 0, nullptr, 0, kTileMenu},
    // ---- Tool bar (the shipped server files' buttons)
    {S::Command, 51061, F::Window, "CKlineIndicatorsManage"},
    {S::Command, 51062, F::Window, "CDlgSysSetting"},
    {S::Command, 33479, F::State, "chart period"},
    {S::Command, 51056, F::Link, "the deposit page", nullptr, 0, nullptr, 0, kRealToolBar},
    {S::Command, 51063, F::Link, "the client centre page", nullptr, 0, nullptr, 0, kRealToolBar},
    // ---- Trade panel row menus
    {S::Command, 1379, F::Window, "CDlgPingCang", nullptr, 0, nullptr, 0, kNoPositions},
    {S::Command, 1381, F::Window, "CDlgSettingStopLoseWin", nullptr, 0, nullptr, 0, kNoPositions},
    {S::Command, 1377, F::Window, "CDlgOdd", nullptr, 0, nullptr, 0, kNoPositions},
    {S::Command, 1378, F::Dealer, "the order cancelled", nullptr, 0, nullptr, 0, kNoPositions},
    {S::Command, 1478, F::Dealer, "every pending order cancelled", nullptr, 0, nullptr, 0, kNoPositions},
    // ---- Top strip
    {S::TopStrip, CTopLogoWnd::kMinimizeId, F::State, "frame minimised"},
    {S::TopStrip, CTopLogoWnd::kMaximizeId, F::State, "frame maximised or restored"},
    {S::TopStrip, CTopLogoWnd::kCloseId, F::Window, "CExitMarket"},
    // Closing the mini-mode window is closing the program; only its own button brings the workspace back.
    {S::TopStrip, CTopLogoWnd::kMiniModeId, F::Window, "CDlgMiniMode", nullptr, 0, nullptr, 0,
     "the mini mode takes the workspace's place until its own button brings it back: the shell's mini-mode tests give it"},
    {S::TopStrip, CTopLogoWnd::kSwitchId, F::Window, "QMenu"},
    {S::TopStrip, CTopLogoWnd::kDockId, F::State, "trade panel docked"},
    {S::Command, CTopLogoWnd::kCmdDemoToReal, F::Dealer, "a login on the linked real account", nullptr, 0, nullptr, 0, kSwitchEndsSession},
    {S::Command, CTopLogoWnd::kCmdRealToDemo, F::Dealer, "a login on the linked demo account", nullptr, 0, nullptr, 0, kSwitchEndsSession},
    // ---- Hot keys (function numbers of the default table)
    {S::HotKey, 1, F::SameAs, nullptr, nullptr, 33231},
    {S::HotKey, 2, F::SameAs, nullptr, nullptr, 32891},
    {S::HotKey, 3, F::SameAs, nullptr, nullptr, 50243, nullptr, 0, "no key in the default table"},
    {S::HotKey, 4, F::SameAs, nullptr, nullptr, 32890},
    {S::HotKey, 5, F::SameAs, nullptr, nullptr, 32889},
    {S::HotKey, 6, F::SameAs, nullptr, nullptr, 32888},
    {S::HotKey, 7, F::SameAs, nullptr, nullptr, 32892},
    {S::HotKey, 8, F::SameAs, nullptr, nullptr, 50244, nullptr, 0, "no key in the default table"},
    {S::HotKey, 9, F::SameAs, nullptr, nullptr, 50245, nullptr, 0, "no key in the default table"},
    {S::HotKey, 10, F::SameAs, nullptr, nullptr, 32896},
    {S::HotKey, 11, F::SameAs, nullptr, nullptr, 32897},
    {S::HotKey, 12, F::SameAs, nullptr, nullptr, 32898},
    {S::HotKey, 13, F::SameAs, nullptr, nullptr, 32899},
    {S::HotKey, 16, F::SameAs, nullptr, nullptr, 32933},
    {S::HotKey, 17, F::SameAs, nullptr, nullptr, 33324},
    {S::HotKey, 18, F::SameAs, nullptr, nullptr, 33325},
    {S::HotKey, 19, F::SameAs, nullptr, nullptr, 33326},
    {S::HotKey, 20, F::SameAs, nullptr, nullptr, 33327},
    {S::HotKey, 21, F::SameAs, nullptr, nullptr, 33328},
    {S::HotKey, 22, F::SameAs, nullptr, nullptr, 33365},
    {S::HotKey, 23, F::SameAs, nullptr, nullptr, 33370},
    {S::HotKey, 25, F::SameAs, nullptr, nullptr, 33371},
    {S::HotKey, 27, F::SameAs, nullptr, nullptr, 33333},
    {S::HotKey, 28, F::SameAs, nullptr, nullptr, 33454},
    {S::HotKey, 29, F::SameAs, nullptr, nullptr, 33442},
    {S::HotKey, 30, F::State, "Enter in the active pane (a quote list opens the product's chart)"},
    {S::HotKey, 33, F::State, "the active pane maximised or restored"},
    {S::HotKey, 34, F::SameAs, nullptr, nullptr, 33479},
    {S::HotKey, 35, F::Link, "the news page (web link 5)"},
    {S::HotKey, 37, F::Window, "CDlgOdd"},
    {S::HotKey, 38, F::SameAs, nullptr, nullptr, 33722},
    {S::HotKey, 39, F::SameAs, nullptr, nullptr, 33723},
    {S::HotKey, 40, F::SameAs, nullptr, nullptr, 33226},
    {S::HotKey, 45, F::SameAs, nullptr, nullptr, 33732},
    {S::HotKey, 49, F::Nothing, "Escape stays with the focused window (menus, dialogs, full screen)"},
    {S::HotKey, 50, F::SameAs, nullptr, nullptr, 33232},
    // The chart view itself shows every tick; the separate tick-list page is a layout's pane.
    {S::HotKey, 51, F::Page, "CKLineView full tick list"},
    {S::HotKey, 53, F::State, "the frame's close sequence (the exit test runs it)", nullptr, 0, nullptr, 0,
     "it ends the run: the flow test exits through the frame"},
    {S::HotKey, 54, F::SameAs, nullptr, nullptr, 32974},
    {S::HotKey, 55, F::SameAs, nullptr, nullptr, 32975},
    {S::HotKey, 56, F::SameAs, nullptr, nullptr, 32976},
    {S::HotKey, 57, F::SameAs, nullptr, nullptr, 32971},
    // Commands only hot keys post.
    {S::Command, 50243, F::State, "chart period", nullptr, 0, nullptr, 0, "only hot keys 3, 8 and 9 post it, and the default table gives them no key"},
    {S::Command, 50244, F::State, "chart period", nullptr, 0, nullptr, 0, "only hot keys 3, 8 and 9 post it, and the default table gives them no key"},
    {S::Command, 50245, F::State, "chart period", nullptr, 0, nullptr, 0, "only hot keys 3, 8 and 9 post it, and the default table gives them no key"},
    {S::Command, 33333, F::Window, "CKlineIndicatorsManage"},
    {S::Command, 33442, F::Window, "CDlgDrawTool"},
    {S::Command, 33722, F::Window, "CDlgAccount"},
    {S::Command, 33732, F::Window, "CDlgAccount"},
    {S::Command, 32975, F::State, "the chart's sub-pane indicator"},
    {S::Command, 32976, F::State, "the chart's sub-pane indicator"},
    {S::Command, 32971, F::State, "chart period"},
};
// clang-format on

// Menus of the menu files outside the walk.
const std::vector<SkippedMenu> kSkippedMenus = {
    {447, "the formula editor's text edit menu: it acts on the editor's text, not on the workspace"},
};

// Reads a whole file as UTF-8. A file that cannot be opened gives an empty string, the same as an
// empty file, so only the entry in errors tells the two apart. ReadMenuFiles relies on this: empty
// text splits into one blank line, which it skips, and the walk moves on to the next file.
QString ReadText(const QString& path, QStringList* errors)
{
    QFile file(path);
    // Text mode turns Windows line ends into a plain newline, so the split on newline in
    // ReadMenuFiles works for files saved either way.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errors)
            *errors << QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Tells whether a menu number is on the list of menus left out. ReadMenuFiles asks this before
// each callback, so items and popups of such a menu are still parsed for errors and nesting, but
// never reported.
bool Skipped(int menuId)
{
    for (const SkippedMenu& m : kSkippedMenus)
        if (m.id == menuId)
            return true;
    return false;
}

// Walks the menu files: each item and popup with its menu and path.
template <typename OnItem, typename OnPopup>
void ReadMenuFiles(const QString& installDir, QStringList* errors, OnItem onItem, OnPopup onPopup)
{
    // The folder is relative to the installation given by the caller, so the check reads the files
    // as they are shipped there and not the sources' copies.
    const QDir dir(installDir + QStringLiteral("/res/lang"));
    // Sorting by name keeps the order of the results and of the error messages the same from run
    // to run and from one file system to another.
    const QStringList files = dir.entryList({QStringLiteral("menus-*.txt")}, QDir::Files, QDir::Name);
    // Without this message a wrong installation folder would look like a program that offers no
    // menu commands at all, since the loop below simply would not run.
    if (files.isEmpty() && errors)
        *errors << QStringLiteral("no menu files in %1").arg(dir.path());
    for (const QString& name : files) {
        const QString text = ReadText(dir.filePath(name), errors);
        // The menu number, the open popups and the line count start afresh for each file, so a
        // popup left open at the end of one file cannot show up in the paths of the next. The
        // number is 0 until the first menu line.
        int menu = 0;
        QStringList path;
        int line = 0;
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            // Counted before blank lines and comments are skipped, so the number in a message is
            // the one an editor shows.
            ++line;
            // Trimming drops the indentation. It also guarantees that the split below has no empty
            // first field, so f[0] is always the keyword once blank lines are gone.
            const QString trimmed = raw.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            // A run of spaces and tabs counts as one separator, so columns may be aligned freely.
            // The field count is then reliable: an item line with its two numbers gives exactly
            // three fields.
            const QStringList f = trimmed.split(QRegularExpression(QStringLiteral("[ \t]+")));
            const QString where = QStringLiteral("%1:%2 menu %3%4").arg(name).arg(line).arg(menu).arg(
                path.isEmpty() ? QString() : QStringLiteral(" > ") + path.join(QStringLiteral(" > ")));
            // The size checks are part of the match. A known keyword with the wrong number of
            // fields, such as an item with one number, fails its own branch and falls through to
            // the last one, where it is reported as unreadable.
            if (f[0] == QLatin1String("menu") && f.size() == 2) {
                menu = f[1].toInt();
                // A new menu starts with no popup open, whatever the menu before it left unclosed,
                // so its first popups are again at depth 0.
                path.clear();
            } else if (f[0] == QLatin1String("popup") && f.size() == 2) {
                // The callback runs before the popup joins the path, so the depth it gets is the
                // number of popups around it: 0 for one directly in the menu, 1 for one inside
                // that. LoadShippedPopups needs this 0 to recognise titles of the menu bar.
                if (!Skipped(menu))
                    onPopup(menu, f[1].toInt(), path.size());
                // Pushed for skipped menus as well, because their end lines remove an entry all
                // the same; otherwise the nesting would no longer match.
                path << f[1];
            } else if (f[0] == QLatin1String("item") && f.size() == 3) {
                // The command id comes first on the line and the text id second; the callback
                // receives them in that order after the menu number.
                if (!Skipped(menu))
                    onItem(menu, f[1].toInt(), f[2].toInt(), where);
            } else if (f[0] == QLatin1String("end")) {
                // An end line can arrive with no popup open, and removing from an empty list is
                // not allowed in Qt. Such a line is accepted without a message and changes
                // nothing.
                if (!path.isEmpty())
                    path.removeLast();
            } else if (f[0] != QLatin1String("separator") && errors) {
                *errors << QStringLiteral("%1:%2: cannot read \"%3\"").arg(name).arg(line).arg(trimmed);
            }
        }
    }
}

// Adds the entries of a menu that exists as an object in the program and not in a menu file. They
// get text id 0, as there is no text number to give, and the caller's description in place of a
// file and line.
void AddPopupMenuItems(const CPopupMenu& menu, const QString& where, std::vector<ShippedCommand>& out)
{
    for (int i = 0; i < menu.ItemCount(); ++i) {
        // Entries whose id is not positive post no command that a table row could describe, so
        // they are left out.
        const int id = menu.CommandAt(i);
        if (id > 0)
            out.push_back({Source::Command, id, 0, where});
    }
}

}  // namespace

// Returns the table itself, not a copy. It is filled during static initialisation, so it must not
// be read from another source file's static initialiser, which may run earlier.
const std::vector<CommandRow>& CommandRows() { return kRows; }

// Finds the row for an id of the given source. The source is part of the key because hot key
// function numbers, button ids and command ids are separate numberings. A SameAs row is returned
// as it is; following it to the command it names is left to the caller. The pointer leads into the
// constant table and is not the caller's to delete.
const CommandRow* FindRow(Source source, int id)
{
    // Exact ids are tried over the whole table before any range, because ranges overlap single
    // rows. 41001 has its own row for the main indicator, yet also lies in 41000 to 44999, whose
    // row comes earlier; a single pass would return the range row for it. If an id is listed twice
    // under one source, the first row wins.
    for (const CommandRow& row : kRows)
        if (row.source == source && row.id == id)
            return &row;
    // Only rows with a range end take part, and both ends belong to the range: 41003 has no row of
    // its own and gets the row of 41000, while 50000 still falls under 45000. An end of 0 marks a
    // row for a single id.
    for (const CommandRow& row : kRows)
        if (row.source == source && row.rangeEnd != 0 && id >= row.id && id <= row.rangeEnd)
            return &row;
    // Null means the table has no row for this id, which is how a newly shipped command shows up,
    // so callers must test the result.
    return nullptr;
}

// This is the same list the menu parser consults, so a caller that reports the exceptions names
// exactly the menus that were left out.
const std::vector<SkippedMenu>& SkippedMenus() { return kSkippedMenus; }

// Collects the offered ids in a fixed order: menu files, tool bar, hot keys, top strip, then the
// trade panel's row menus. Duplicates are kept on purpose of the where text: a command found in
// two menus or two files appears once for each place, so a caller that wants each id once has to
// merge them. Errors are added to the list, which is not cleared first.
std::vector<ShippedCommand> LoadShippedCommands(const QString& installDir, QStringList* errors)
{
    std::vector<ShippedCommand> out;
    // Only the items matter here, so the popup callback does nothing; popup titles have no command
    // id and are gathered by LoadShippedPopups.
    ReadMenuFiles(
        installDir, errors,
        [&](int, int command, int textId, const QString& where) {
            // Menu items are the only entries with a text id from a file; the sources added below
            // all pass 0.
            out.push_back({Source::Command, command, textId, where});
        },
        [](int, int, int) {});

    // The tool bar's buttons: every id of the shipped server files, shown or not.
    for (const QString& name : {QStringLiteral("ruriddemo.ini"), QStringLiteral("ruridreal.ini")}) {
        const QString path = installDir + QStringLiteral("/config/") + name;
        // Checked by hand because QSettings opens a missing file without complaint as an empty
        // one, which would look like a tool bar without buttons. The other file is still read
        // after this.
        if (!QFile::exists(path)) {
            if (errors)
                *errors << QStringLiteral("no %1").arg(path);
            continue;
        }
        // The format is named so that the path is read as an ini file on each platform instead of
        // going to the system's native settings store.
        QSettings ini(path, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("COMMONTOOLBAR"));
        // Buttons are numbered from 1 without gaps. A missing key converts to 0 and ends the loop,
        // so with buttonid1, buttonid2 and buttonid4 present only the first two are read.
        for (int n = 1;; ++n) {
            const int id = ini.value(QStringLiteral("buttonid%1").arg(n)).toInt();
            if (id < 1)
                break;
            // The position and the file name go into the description, because both files can list
            // the same id and a message must tell which one is meant.
            out.push_back({Source::Command, id, 0, QStringLiteral("tool bar button %1 of %2").arg(n).arg(name)});
        }
    }

    // The default hot keys, and the commands the ones with a command post.
    HotKeyList hotKeys;
    // Fills the list before the loop reads it. No error list is passed on here, so the caller's
    // errors say nothing about the hot keys.
    LoadHotKeys(hotKeys, nullptr);
    for (const HotKeyItem& item : hotKeys) {
        // The entry's id is the function number, not a command id; the key's text serves only to
        // make messages readable. The command behind it comes from the table: function 2 has a
        // SameAs row naming 32891, the one-minute period.
        const QString where = QStringLiteral("hot key %1 (\"%2\")").arg(item.function).arg(HotKeyText(item));
        out.push_back({Source::HotKey, item.function, 0, where});
    }

    // This list is kept by hand, unlike the files and menus above and below. A button added to the
    // strip is noticed only after its id is added here, and it then needs a TopStrip row in the
    // table.
    for (int id : {CTopLogoWnd::kMinimizeId, CTopLogoWnd::kMaximizeId, CTopLogoWnd::kCloseId,
                   CTopLogoWnd::kMiniModeId, CTopLogoWnd::kSwitchId, CTopLogoWnd::kDockId})
        out.push_back({Source::TopStrip, id, 0, QStringLiteral("top strip button %1").arg(id)});
    // The two items of the switch button's menu are entered as commands and not as TopStrip
    // buttons. Their table rows use the same source, and FindRow would miss them under the other
    // one.
    for (int id : {CTopLogoWnd::kCmdDemoToReal, CTopLogoWnd::kCmdRealToDemo})
        out.push_back({Source::Command, id, 0, QStringLiteral("top strip account switch menu")});

    // The menus are taken from the trade panel itself, so an item added there turns up here
    // without a change to this function and must then find its row in the table.
    AddPopupMenuItems(*CDlgIndent::PositionRowMenu(), QStringLiteral("trade panel position menu"), out);
    AddPopupMenuItems(*CDlgIndent::OrderRowMenu(), QStringLiteral("trade panel order menu"), out);
    return out;
}

// Collects the popups of the menu files with their text ids and a mark for the titles of the menu
// bar. It reads the files again, so a caller that passes one error list to this and to
// LoadShippedCommands gets each menu file problem twice.
std::vector<ShippedPopup> LoadShippedPopups(const QString& installDir, QStringList* errors)
{
    std::vector<ShippedPopup> out;
    ReadMenuFiles(
        installDir, errors, [](int, int, int, const QString&) {},
        [&](int menu, int textId, int depth) {
            // Menu 129's popups are the bar's titles; so is 178's first, which goes into it.
            const bool top = depth == 0 && (menu == 129 || (menu == 178 && textId == 4168));
            // Depth and menu decide together: a popup directly in menu 129 is marked, one nested
            // inside it is not. In menu 178 only 4168 at depth 0 is marked, and popups of other
            // menus, such as 105, never are.
            out.push_back({menu, textId, top});
        });
    return out;
}

// Reduces a menu text to the words a user reads, so it can be compared with a plain caption. For
// example "Tool bar (&T)", a tab and "Ctrl+T" becomes "Tool bar", and "&Columns..." becomes
// "Columns...", with its dots kept.
QString PlainCaption(const QString& text)
{
    QString caption = text;
    // The text after the tab is the shortcut, not part of the caption. Without a tab, indexOf
    // gives -1 and the text stays whole.
    if (const qsizetype tab = caption.indexOf(QLatin1Char('\t')); tab >= 0)
        caption.truncate(tab);
    // "&S" marks and "(&S)" suffixes are accelerators.
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    // Must come after the bracketed suffix is removed. Were the ampersands dropped first, "Tool
    // bar(&T)" would turn into "Tool bar(T)", which the pattern above no longer matches.
    caption.remove(QLatin1Char('&'));
    // Cutting the shortcut or the suffix can leave a space at the end, as in "Tool bar (&T)", and
    // that would spoil an exact comparison.
    return caption.trimmed();
}

// Gives the wording for messages about what a row expects. The strings are literals that last as
// long as the program, so the result can be stored and must not be freed.
const char* FollowsName(Follows follows)
{
    // There is no default branch, which lets compilers that check enum switches warn when a new
    // kind of outcome is added without a name.
    switch (follows) {
    case Follows::Window: return "window";
    case Follows::Page: return "page";
    case Follows::File: return "file";
    case Follows::Dealer: return "dealer request";
    case Follows::Link: return "link";
    case Follows::State: return "state";
    case Follows::SameAs: return "same as";
    case Follows::Nothing: return "nothing";
    }
    // Reached only by a value outside the names above, for instance one cast from a number; it
    // keeps the result printable instead of null.
    return "?";
}

}  // namespace terminal_commands
