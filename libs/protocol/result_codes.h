#pragma once
// The dealer's result codes: the ret of a simple response, the result of a
// login answer or login information. They sit inside the numbering the
// terminal's result texts use (2..12 and 15..100 have texts of their own;
// 1 and 14 have texts of the login and order dialogs; 39, not enough money,
// makes the order dialog offer the deposit page).
#include <QString>

#include <cstdint>
#include <span>

namespace protocol {

enum ResultCode : int32_t {
    kResultOk = 0,
    kResultBadLogin = 1,          // unknown account or wrong password (one code for both)
    kResultAccountDisabled = 2,
    kResultTooManyLogins = 3,     // login attempts rate-limited
    kResultNotLoggedIn = 4,
    kResultBadRequest = 5,
    kResultUnknownSymbol = 6,
    kResultMarketClosed = 7,
    kResultTradeDisabled = 8,     // the symbol is not tradable
    kResultCloseOnly = 9,
    kResultBadVolume = 10,
    kResultBadPrice = 11,
    kResultBadStops = 12,
    kResultNoMoney = 39,          // not enough free margin
    kResultRequote = 14,          // the price moved beyond the allowed range
    kResultPositionNotFound = 15,
    kResultOrderNotFound = 16,
    kResultBadOrderType = 17,
    kResultAccountCloseOnly = 18,
    kResultServerBusy = 19,
    kResultListFailed = 20,
    kResultBadToken = 21,         // message-server login with an unknown web token
    kResultInternalError = 22,
    kResultLoginTimeout = 23,
};

struct ResultCodeInfo {
    int32_t code;
    const char* name;
    const char* textSimplified;   // UTF-8
    const char* textTraditional;  // UTF-8
    const char* textEnglish;
};

std::span<const ResultCodeInfo> AllResultCodes();
const ResultCodeInfo* FindResultCode(int32_t code);

// What the code says in a language (0 simplified Chinese, 1 traditional,
// 2 English; any other reads as 0), "(code)" appended. A code the table
// lacks reads "the dealer refused the request (code N)" in that language:
// never an empty text nor one meant for something else.
QString ResultCodeText(int32_t code, int lang);

}  // namespace protocol
