#pragma once
// Menu and command ids (the wParam of WM_COMMAND) that one subsystem posts and
// another handles: hot keys, menus and tool bars all post these numbers.

namespace platform::cmd {

// Chart view: mode.
constexpr int ChartTick = 33231;          // tick chart
constexpr int ChartTimeSharing = 33232;   // time-sharing chart
constexpr int ChartKLine = 33233;         // K-line chart

// Workspace page: views of the active pane.
constexpr int QuoteList = 33228;          // the pane becomes (or refreshes) a quote list
constexpr int QuoteTable = 33229;         // quote list in table mode
constexpr int QuoteTiles = 33230;         // quote list in tile mode
constexpr int ViewNothing = 33234;        // reserved view command; does nothing
constexpr int RefreshCharts = 33235;      // every chart pane reloads its data
constexpr int FloatingToolbar = 33236;    // full screen: the floating tool bar slides out
constexpr int SplitHorizontal = 33393;    // cut the pane into top and bottom
constexpr int SplitVertical = 33394;      // cut the pane into left and right
constexpr int ClosePane = 33385;          // close the pane
constexpr int NewWindowLeft = 33418;      // new pane left, bottom, right, top (33418-33421)
constexpr int NewWindowTop = 33421;
constexpr int QuoteOpenKLine = 50001;     // quote list: open the selected product as K-line chart
constexpr int QuoteOpenTimeSharing = 50002;
constexpr int QuoteOpenTick = 50003;
constexpr int QuoteOpenKind3 = 50004;     // quote list: its answer to a switch to page kind 3
constexpr int NewOrder = 50900;           // new order for the active pane's product

// Chart view: period (the period code the chart keeps in brackets).
constexpr int PeriodMinute1 = 32891;      // one minute (35)
constexpr int PeriodCode36 = 50243;       // chart period code 36
constexpr int PeriodMinute5 = 32890;      // five minutes (1)
constexpr int PeriodMinute15 = 32889;     // fifteen minutes (2)
constexpr int PeriodMinute30 = 32888;     // thirty minutes (3)
constexpr int PeriodHour1 = 32892;        // one hour (4)
constexpr int PeriodCode37 = 50244;       // chart period code 37
constexpr int PeriodCode38 = 50245;       // chart period code 38
constexpr int PeriodDay = 32896;          // daily bars (5)
constexpr int PeriodWeek = 32897;         // weekly bars (6)
constexpr int PeriodMonth = 32898;        // monthly bars (7)
constexpr int PeriodCustom = 32899;       // custom period (15 to 17)
constexpr int PeriodNext = 33479;         // next period of the period order
constexpr int PeriodPrevious = 32971;     // previous period of the period order

// Chart view: panes, axis, tools, product.
constexpr int PanesOne = 33324;           // one pane; PanesOne + n - 1 gives n panes
constexpr int PanesFive = 33328;          // five panes
constexpr int AxisNumeric = 33365;        // numeric price axis
constexpr int AxisPercent = 33370;        // percentage price axis
constexpr int AxisLogarithmic = 33369;    // logarithmic price axis
constexpr int AxisReversed = 33371;       // reversed price axis on or off
constexpr int DrawingPalette = 33442;     // drawing-tool palette
constexpr int SubIndicatorNext = 32975;   // next sub-pane formula by name, wrapping round
constexpr int SubIndicatorPrevious = 32976;  // previous sub-pane formula by name, wrapping round
constexpr int HotKeyChart15 = 32895;      // posted by hot-key function 15; no chart handler

// Main window.
constexpr int SystemSettings = 32933;     // system settings dialog
constexpr int IndicatorManager = 33333;   // indicator manager
constexpr int Calculator = 33454;         // calculator
constexpr int News = 33237;               // news
constexpr int AccountInfo = 33722;        // account information
constexpr int Reports = 33723;            // reports
constexpr int FullScreen = 33226;         // full screen on or off
constexpr int ShowSessionHub = 33732;     // a session hub window, brought to the top
constexpr int CloseWindow = 33210;        // close the current business window
constexpr int NextLayout = 32974;         // step to the next saved layout
constexpr int HotKeyMain44 = 33702;       // posted by hot-key function 44; no handler
constexpr int HotKeyMain46 = 33700;       // posted by hot-key function 46; no handler
constexpr int HotKeyMain47 = 33651;       // posted by hot-key function 47; no handler
constexpr int SaveChartImage = 33775;     // capture the workspace and save the marked part as BMP

// Drawing tools of the palette and the chart menus (699-729; 727 and 728 are
// the drawn object's delete and properties, not palette buttons).
constexpr int DrawToolFirst = 699;
constexpr int DrawToolAstroCycles = 719;  // astronomical cycle marks on or off
constexpr int DrawToolLast = 729;

}  // namespace platform::cmd
