/*
 * Fixed texts that callers hand to ReportEvent and that travel in the query as eventCategory,
 * eventAction and eventValue, so a changed text reaches the service as a different event.
 */
#pragma once
// Category, action and value names of the behaviour-statistics events, shared
// by every caller of CBehaviorStats::ReportEvent.

namespace stats {

inline constexpr char kCategoryMain[] = "Main";
inline constexpr char kCategoryTrade[] = "Trade";
inline constexpr char kCategoryAdvisory[] = "Advisory";
inline constexpr char kCategoryRiskControl[] = "RiskControl";

// Together with kCategoryMain this marks the start event, which BuildQuery sends without an
// account and ReportEvent passes to the kept sends.
inline constexpr char kActionStart[] = "Start";
inline constexpr char kActionQuit[] = "Quit";
inline constexpr char kActionLogin[] = "Login";
inline constexpr char kActionLogout[] = "Logout";
inline constexpr char kActionClickPush[] = "ClickPush";
inline constexpr char kActionBuy[] = "Buy";
inline constexpr char kActionSell[] = "Sell";
inline constexpr char kActionBegin[] = "Begin";
inline constexpr char kActionClickTradeReport[] = "ClickTradeReport";
inline constexpr char kActionClickTradeReport1[] = "ClickTradeReport1";
inline constexpr char kActionClickTradeReport2[] = "ClickTradeReport2";
inline constexpr char kActionClickTradeReport3[] = "ClickTradeReport3";
inline constexpr char kActionClickTradeReport4[] = "ClickTradeReport4";
inline constexpr char kActionClickIncomeMoney[] = "ClickIncomeMoney";

inline constexpr char kValueQQ[] = "QQ";
// The text sent differs from the constant's name.
inline constexpr char kValueLiveChat[] = "Live800";

}  // namespace stats
