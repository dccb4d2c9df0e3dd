/*
 * Holds one constant table that ties each result code to a symbolic name and to its text in three
 * languages, and answers lookups in it. ResultCodeText goes through FindResultCode and builds a
 * general refusal sentence when that finds nothing. The table is never modified, so the span and
 * the pointers handed out stay valid for the whole run and need no locking.
 */
#include "libs/protocol/result_codes.h"

#include <array>

namespace protocol {

namespace {

// Row order carries no meaning, and a row's position is not its code: 39 sits at index 13, between
// 12 and 14. Add a row along with each new enumerator, since a code without one gets only the
// general sentence. The array's size is deduced from the rows.
constexpr std::array kResults = {
    ResultCodeInfo{kResultOk, "OK", "成功", "成功", "Done"},
    ResultCodeInfo{kResultBadLogin, "BAD_LOGIN", "账号或密码错误", "帳號或密碼錯誤", "Wrong account or password"},
    ResultCodeInfo{kResultAccountDisabled, "ACCOUNT_DISABLED", "账号已停用", "帳號已停用", "The account is disabled"},
    ResultCodeInfo{kResultTooManyLogins, "TOO_MANY_LOGINS", "登录尝试过多，请稍后再试", "登入嘗試過多，請稍後再試",
                   "Too many login attempts, try again later"},
    ResultCodeInfo{kResultNotLoggedIn, "NOT_LOGGED_IN", "尚未登录", "尚未登入", "Not logged in"},
    ResultCodeInfo{kResultBadRequest, "BAD_REQUEST", "请求无效", "請求無效", "Invalid request"},
    ResultCodeInfo{kResultUnknownSymbol, "UNKNOWN_SYMBOL", "商品不存在", "商品不存在", "Unknown product"},
    ResultCodeInfo{kResultMarketClosed, "MARKET_CLOSED", "休市中，不能交易", "休市中，不能交易",
                   "The market is closed"},
    ResultCodeInfo{kResultTradeDisabled, "TRADE_DISABLED", "该商品暂停交易", "該商品暫停交易",
                   "Trading of this product is suspended"},
    ResultCodeInfo{kResultCloseOnly, "CLOSE_ONLY", "该商品只能平仓", "該商品只能平倉", "This product is close only"},
    ResultCodeInfo{kResultBadVolume, "BAD_VOLUME", "手数无效", "手數無效", "Invalid volume"},
    ResultCodeInfo{kResultBadPrice, "BAD_PRICE", "价格无效", "價格無效", "Invalid price"},
    ResultCodeInfo{kResultBadStops, "BAD_STOPS", "止损或止盈价格无效", "止損或止盈價格無效",
                   "Invalid stop-loss or take-profit"},
    ResultCodeInfo{kResultNoMoney, "NO_MONEY", "可用保证金不足", "可用保證金不足", "Not enough free margin"},
    ResultCodeInfo{kResultRequote, "REQUOTE", "价格已变动，请重新下单", "價格已變動，請重新下單",
                   "The price has changed, please order again"},
    ResultCodeInfo{kResultPositionNotFound, "POSITION_NOT_FOUND", "持仓不存在", "持倉不存在", "No such position"},
    ResultCodeInfo{kResultOrderNotFound, "ORDER_NOT_FOUND", "挂单不存在", "掛單不存在", "No such order"},
    ResultCodeInfo{kResultBadOrderType, "BAD_ORDER_TYPE", "订单类型无效", "訂單類型無效", "Invalid order type"},
    ResultCodeInfo{kResultAccountCloseOnly, "ACCOUNT_CLOSE_ONLY", "账户只能平仓", "帳戶只能平倉",
                   "The account may only close positions"},
    ResultCodeInfo{kResultServerBusy, "SERVER_BUSY", "服务器繁忙", "伺服器繁忙", "The server is busy"},
    ResultCodeInfo{kResultListFailed, "LIST_FAILED", "数据获取失败", "資料獲取失敗", "The list could not be read"},
    ResultCodeInfo{kResultBadToken, "BAD_TOKEN", "登录凭证无效", "登入憑證無效", "Invalid login token"},
    ResultCodeInfo{kResultInternalError, "INTERNAL_ERROR", "服务器内部错误", "伺服器內部錯誤",
                   "Internal server error"},
    ResultCodeInfo{kResultLoginTimeout, "LOGIN_TIMEOUT", "登录超时", "登入逾時", "The login timed out"},
};

}  // namespace

std::span<const ResultCodeInfo> AllResultCodes()
{
    return kResults;
}

// Returns the first row with the code, or null when no row has it, as for 13 or 24, so callers
// must test the result.
const ResultCodeInfo* FindResultCode(int32_t code)
{
    for (const ResultCodeInfo& info : kResults)
        if (info.code == code)
            return &info;
    return nullptr;
}

QString ResultCodeText(int32_t code, int lang)
{
    const QString number = QString::number(code);
    if (const ResultCodeInfo* info = FindResultCode(code)) {
        const char* text = lang == 1 ? info->textTraditional : lang == 2 ? info->textEnglish : info->textSimplified;
        // The table texts are UTF-8 bytes, so fromUtf8 keeps the Chinese intact. Code 39 in
        // English becomes "Not enough free margin(39)", with no space before the bracket.
        return QString::fromUtf8(text) + QLatin1Char('(') + number + QLatin1Char(')');
    }
    // Reached for codes outside the table: 13 with lang 2 reads "The dealer refused the request
    // (code 13)".
    switch (lang) {
    case 1: return QStringLiteral("交易商拒絕了請求（代碼 ") + number + QStringLiteral("）");
    case 2: return QStringLiteral("The dealer refused the request (code ") + number + QLatin1Char(')');
    default: return QStringLiteral("交易商拒绝了请求（代码 ") + number + QStringLiteral("）");
    }
}

}  // namespace protocol
