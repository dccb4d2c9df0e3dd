/*
 * Serves an account's web pages: a login address that turns a ticket into a browser session, and
 * one handler that shows the pages and processes their forms. RgsLogin checks the target page,
 * redeems the ticket, sets the session and language cookies and redirects; the browser then comes
 * back to Page with those cookies. Page looks the session up again on each request, applies a
 * posted form if there is one, and then builds the HTML. Texts are picked by a Text value and a
 * language index.
 */
#include "server/web/account_pages.h"

#include <QDateTime>
#include <QString>

#include <httplib.h>

#include <charconv>
#include <cmath>
#include <regex>

#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

const char* const kSessionCookie = "acct_session";
const char* const kLangCookie = "acct_lang";
// Group 1 is the optional /report or /reports prefix, group 2 the page name. Page reads both from
// the match, and RgsLogin holds its redirect target to the same pattern. A new page needs its name
// here and a branch in Page, which otherwise shows only the account summary.
const char* const kPagePattern =
    R"((/reports?)?/(index|fundDepositOnline|fundDrawings|updatePassWord|personaInfo|recommendActivity|tradeRecord)\.do)";
constexpr double kMaxAmount = 1000000;

// The values index kTexts, so a text is added at the same position in both. A missing row would
// still compile and leave null pointers, which the std::string conversions below cannot take.
// kTextCount stays last, as it gives the number of rows.
enum Text {
    kIndex, kDeposit, kWithdraw, kPassword, kInfo, kRecommend, kRecords,
    kAccount, kName, kPhone, kBalance, kEquity, kFreeMargin, kGroup, kOpened, kAmount, kSubmit,
    kOldPassword, kNewPassword, kConfirm, kDepositDone, kWithdrawDone, kPasswordDone, kBadAmount, kNoMoney,
    kWrongPassword, kMismatch, kWeak, kExpired, kTime, kDeal, kProduct, kSide, kLots, kPrice, kProfit,
    kBuyWord, kSellWord, kBalanceOp, kNoRecords, kInvite, kDemoNote, kBadRequest, kTextCount
};

// zh_CN, zh_TW, en.
const char* const kTexts[kTextCount][3] = {
    {"客户中心", "客戶中心", "Client centre"},
    {"在线存款", "線上存款", "Deposit"},
    {"取款", "取款", "Withdrawal"},
    {"修改密码", "修改密碼", "Change password"},
    {"个人资料", "個人資料", "Personal details"},
    {"推荐好友", "推薦好友", "Recommend a friend"},
    {"交易记录", "交易記錄", "Trade records"},
    {"账号", "帳號", "Account"},
    {"姓名", "姓名", "Name"},
    {"手机号码", "手機號碼", "Mobile phone"},
    {"余额", "餘額", "Balance"},
    {"净值", "淨值", "Equity"},
    {"可用保证金", "可用保證金", "Free margin"},
    {"账户组", "帳戶組", "Group"},
    {"开户时间", "開戶時間", "Opened"},
    {"金额", "金額", "Amount"},
    {"提交", "提交", "Submit"},
    {"原密码", "原密碼", "Current password"},
    {"新密码", "新密碼", "New password"},
    {"确认新密码", "確認新密碼", "Confirm the new password"},
    {"存款成功", "存款成功", "The deposit was credited"},
    {"取款成功", "取款成功", "The withdrawal was made"},
    {"密码已修改，请重新登录", "密碼已修改，請重新登入", "The password was changed: please log in again"},
    {"金额无效", "金額無效", "The amount is not valid"},
    {"余额不足", "餘額不足", "Not enough balance"},
    {"原密码错误", "原密碼錯誤", "The current password is wrong"},
    {"两次输入的新密码不一致", "兩次輸入的新密碼不一致", "The new passwords differ"},
    {"新密码须为6至64个字符", "新密碼須為6至64個字元", "The new password has 6 to 64 characters"},
    {"会话已结束，请从交易终端重新打开此页", "會話已結束，請從交易終端重新開啟此頁",
     "The session has ended: open the page again from the terminal"},
    {"时间", "時間", "Time"},
    {"单号", "單號", "Deal"},
    {"产品", "產品", "Product"},
    {"方向", "方向", "Side"},
    {"手数", "手數", "Lots"},
    {"价格", "價格", "Price"},
    {"盈亏", "盈虧", "Profit"},
    {"买", "買", "Buy"},
    {"卖", "賣", "Sell"},
    {"出入金", "出入金", "Balance"},
    {"暂无记录", "暫無記錄", "No records"},
    {"好友开户时请填写您的推荐账号：", "好友開戶時請填寫您的推薦帳號：",
     "When a friend opens an account, they give your account number:"},
    {"模拟账户：金额即时入账", "模擬帳戶：金額即時入帳", "Demo account: the amount is credited at once"},
    {"请求无效", "請求無效", "The request is not valid"},
};

// Gives the column of kTexts; an unknown or empty word falls back to 0, zh_CN, so the index is in
// range.
int LangIndex(const std::string& lang)
{
    if (lang == "zh_TW") return 1;
    if (lang == "en") return 2;
    return 0;
}

const char* LangWord(int index) { return index == 1 ? "zh_TW" : index == 2 ? "en" : "zh_CN"; }

std::string Money(double v) { return QString::number(v, 'f', 2).toStdString(); }

// True when each byte lies in 0x21 to 0x7E. A line break in a redirect address could start a new
// header line, so RgsLogin drops a query that fails this test.
bool Printable(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    return true;
}

void NoStore(httplib::Response& res)
{
    // The policy blocks scripts, images and frames; it lets through the inline style block of
    // Document and forms posted to this origin. A page that gains a script or an image needs a
    // change here.
    SetNoStoreHeaders(res, "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
}

// The title is escaped here, but the body goes in as it is: callers escape the values they put in
// it.
std::string Document(int lang, const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html lang=\"" + std::string(LangWord(lang)) +
           "\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title><style>body{font-family:sans-serif;margin:24px;color:#222}table{border-collapse:collapse}"
           "td,th{border:1px solid #ccc;padding:4px 10px;text-align:left}.msg{padding:8px;background:#eef}"
           "nav a{margin-right:12px}</style></head><body><h1>" +
           HtmlEscape(title) + "</h1>" + body + "</body></html>";
}

}  // namespace

std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // UTF-8 text passes through whole, since the bytes of its multi-byte characters are all above
    // 0x7F.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

AccountPages::AccountPages(DealerCore& core, WebStore& store, std::function<bool(const std::string&)> ownPage)
    : core_(core), store_(store), ownPage_(std::move(ownPage))
{
}

// The handlers capture this, so the object must live as long as the server may call them. GET and
// POST share Page, which tells them apart by req.method.
void AccountPages::Route(httplib::Server& s)
{
    s.Get(R"((/reports?)?/rgsLogin\.rgs)", [this](const auto& req, auto& res) { RgsLogin(req, res); });
    s.Get(kPagePattern, [this](const auto& req, auto& res) { Page(req, res); });
    s.Post(kPagePattern, [this](const auto& req, auto& res) { Page(req, res); });
}

void AccountPages::RgsLogin(const httplib::Request& req, httplib::Response& res)
{
    NoStore(res);
    const int lang = LangIndex(req.get_param_value("lang"));
    auto refuse = [&](int status, Text text) {
        LogLine("account page login refused");
        res.status = status;
        res.set_content(Document(lang, kTexts[kIndex][lang], "<p class=\"msg\">" + HtmlEscape(kTexts[text][lang]) + "</p>"),
                        "text/html; charset=utf-8");
    };
    // The page goes first: a foreign address costs no ticket.
    const std::string service = req.get_param_value("service");
    if (!ownPage_(service)) return refuse(400, kBadRequest);
    const size_t pathAt = service.find('/', service.find("://") + 3);
    // Only the path and query of the address go on from here, so the redirect stays on the host
    // that was asked.
    const std::string rest = service.substr(pathAt);
    const size_t q = rest.find('?');
    const std::string path = rest.substr(0, q);
    std::smatch m;
    static const std::regex page(kPagePattern);
    // match_continuous ties the match to the start of the path but not to its end: for /index.do/x
    // the location is /index.do, 9 of 11 characters, and the length test below then leaves the
    // query out.
    if (!std::regex_search(path, m, page, std::regex_constants::match_continuous)) return refuse(400, kBadRequest);
    std::string location = m.str(0);
    // The page's own query stays when the address names exactly that page.
    if (m.length(0) == static_cast<std::ptrdiff_t>(path.size()) && q != std::string::npos) {
        const std::string query = rest.substr(q);
        if (query.size() <= 1024 && Printable(query)) location += query;
    }
    const auto account = store_.Redeem("ticket", req.get_param_value("token"), core_.Now());
    if (!account) return refuse(403, kExpired);
    const std::string session = store_.IssueSecret("page", *account, core_.Now() + kSessionSeconds);
    if (session.empty()) return refuse(500, kBadRequest);
    // The cookie lasts as long as the stored session, 1800 seconds. Strict keeps it out of
    // requests that other sites start.
    const std::string attributes = "; Path=/; Secure; SameSite=Strict; Max-Age=" + std::to_string(kSessionSeconds);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session + attributes + "; HttpOnly");
    // httplib keeps headers in a multimap, so this Set-Cookie stands beside the first instead of
    // replacing it.
    res.set_header("Set-Cookie", std::string(kLangCookie) + "=" + LangWord(lang) + attributes);
    res.set_redirect(location, 302);
}

void AccountPages::Page(const httplib::Request& req, httplib::Response& res)
{
    NoStore(res);
    const std::string cookieLang = CookieOf(req, kLangCookie);
    // A lang parameter wins over the cookie for this request only: it is not stored, so the next
    // page without it uses the cookie again.
    const int lang = LangIndex(req.has_param("lang") ? req.get_param_value("lang") : cookieLang);
    auto t = [lang](Text text) { return HtmlEscape(kTexts[text][lang]); };
    const std::string session = CookieOf(req, kSessionCookie);
    const auto account = store_.Redeem("page", session, core_.Now());
    DealerAccountState state;
    if (!account || !core_.AccountState(*account, &state)) {
        res.status = 403;
        res.set_content(Document(lang, kTexts[kIndex][lang], "<p class=\"msg\">" + t(kExpired) + "</p>"),
                        "text/html; charset=utf-8");
        return;
    }
    const std::string name = req.matches[2].str();
    const std::string prefix = req.matches[1].str();
    // Derived from the session, so the form token needs no storage: it is computed again when the
    // form comes back, and no longer matches under another session.
    const std::string csrf = Sha256Hex("csrf|" + session);
    std::string message;
    bool ended = false;

    if (req.method == "POST") {
        // Comes before the dispatch by page name, so no form changes anything without this
        // session's token.
        if (!SameSecret(ParamOf(req, "csrf"), csrf)) {
            LogLine("account page form without its token refused");
            res.status = 403;
            res.set_content(Document(lang, kTexts[kIndex][lang], "<p class=\"msg\">" + t(kBadRequest) + "</p>"),
                            "text/html; charset=utf-8");
            return;
        }
        if (name == "fundDepositOnline" || name == "fundDrawings") {
            const std::string text = ParamOf(req, "amount");
            double amount = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), amount);
            // from_chars stops at the first character it cannot use, so its end pointer must reach
            // the end of the text: 12abc is refused. It also reads inf and nan, which isfinite
            // keeps out. 1e3 is valid and means 1000; 0.001 is below the least amount.
            const bool valid = !text.empty() && text.size() <= 16 && r.ec == std::errc() &&
                               r.ptr == text.data() + text.size() && std::isfinite(amount) && amount >= 0.01 &&
                               amount <= kMaxAmount;
            const bool deposit = name == "fundDepositOnline";
            if (!valid) message = t(kBadAmount);
            else if (!deposit && amount > state.freeMargin) message = t(kNoMoney);
            else if (!core_.Deposit(*account, deposit ? amount : -amount, deposit ? "web deposit" : "web withdrawal"))
                message = t(deposit ? kBadAmount : kNoMoney);
            else message = t(deposit ? kDepositDone : kWithdrawDone);
            // Read again so that the table below shows the balance after the booking.
            core_.AccountState(*account, &state);
        } else if (name == "updatePassWord") {
            const std::string fresh = ParamOf(req, "newPassword");
            if (fresh != ParamOf(req, "confirmPassword")) message = t(kMismatch);
            else if (fresh.size() < 6 || fresh.size() > 64) message = t(kWeak);
            else {
                const DealResult r = core_.ChangePassword(*account, QByteArray::fromStdString(ParamOf(req, "oldPassword")),
                                                          QByteArray::fromStdString(fresh));
                if (r == DealResult::kOk) {
                    store_.RevokeAccountSecrets(*account);
                    // A browser replaces a cookie only by one of the same name and path, so both
                    // repeat those set in RgsLogin; Max-Age=0 removes it.
                    res.set_header("Set-Cookie", std::string(kSessionCookie) +
                                                     "=; Path=/; HttpOnly; Secure; SameSite=Strict; Max-Age=0");
                    message = t(kPasswordDone);
                    // The form token belongs to the session just ended, so the page below leaves
                    // the form out.
                    ended = true;
                } else {
                    // kBadRequest is shown as a weak new password, each other failure as a wrong
                    // current one.
                    message = t(r == DealResult::kBadRequest ? kWeak : kWrongPassword);
                }
            }
        } else {
            res.status = 405;
            return;
        }
    }

    const DealerAccount& a = state.account;
    const std::string number = std::to_string(a.id);
    // The prefix keeps links under the address the page was opened with: /reports/index.do leads
    // to /reports/tradeRecord.do.
    auto link = [&](const char* page, Text text) {
        return "<a href=\"" + prefix + "/" + page + ".do\">" + t(text) + "</a>";
    };
    auto row = [](const std::string& label, const std::string& value) {
        return "<tr><th>" + label + "</th><td>" + value + "</td></tr>";
    };
    auto form = [&](const std::string& fields) {
        return "<form method=\"post\" action=\"" + prefix + "/" + name + ".do\"><input type=\"hidden\" name=\"csrf\" value=\"" +
               csrf + "\">" + fields + "<button type=\"submit\">" + t(kSubmit) + "</button></form>";
    };
    auto input = [&](Text label, const char* field, const char* type) {
        return "<p><label>" + t(label) + " <input name=\"" + field + "\" type=\"" + type + "\" required></label></p>";
    };
    std::string body = "<nav>" + link("index", kIndex) + link("fundDepositOnline", kDeposit) +
                       link("fundDrawings", kWithdraw) + link("tradeRecord", kRecords) + link("personaInfo", kInfo) +
                       link("updatePassWord", kPassword) + link("recommendActivity", kRecommend) + "</nav>";
    body += "<p>" + t(kAccount) + " " + number + "</p>";
    // message came through t and is escaped already; a second escape would show entities as text.
    if (!message.empty()) body += "<p class=\"msg\">" + message + "</p>";
    const std::string summary = "<table>" + row(t(kBalance), Money(a.balance)) +
                                row(t(kEquity), Money(state.equity)) + row(t(kFreeMargin), Money(state.freeMargin)) +
                                "</table>";
    Text title = kIndex;
    if (ended) {
        title = kPassword;
    } else if (name == "fundDepositOnline") {
        title = kDeposit;
        body += summary + "<p>" + t(kDemoNote) + "</p>" +
                form("<p><label>" + t(kAmount) + " <input name=\"amount\" inputmode=\"decimal\" required></label></p>");
    } else if (name == "fundDrawings") {
        title = kWithdraw;
        body += summary + form("<p><label>" + t(kAmount) + " <input name=\"amount\" inputmode=\"decimal\" required></label></p>");
    } else if (name == "updatePassWord") {
        title = kPassword;
        body += form(input(kOldPassword, "oldPassword", "password") + input(kNewPassword, "newPassword", "password") +
                     input(kConfirm, "confirmPassword", "password"));
    } else if (name == "personaInfo") {
        title = kInfo;
        const std::string opened =
            QDateTime::fromSecsSinceEpoch(a.created, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        body += "<table>" + row(t(kAccount), number) + row(t(kName), HtmlEscape(a.name)) +
                row(t(kPhone), HtmlEscape(a.phone)) + row(t(kGroup), std::to_string(a.groupId)) +
                row(t(kOpened), opened) + "</table>";
    } else if (name == "recommendActivity") {
        title = kRecommend;
        body += "<p>" + t(kInvite) + " <strong>" + number + "</strong></p>";
    } else if (name == "tradeRecord") {
        title = kRecords;
        // "GMT+8", "GMT-5": the terminal's display offset in hours.
        int offset = 0;
        const std::string zone = req.get_param_value("timeZones");
        if (zone.size() > 3 && zone.size() <= 6 && zone.compare(0, 3, "GMT") == 0) {
            // from_chars takes a minus sign but not a plus, so the plus is stepped over. A zone
            // that does not parse to its end, or lies outside -12 to 14, falls back to 0, which is
            // UTC.
            const char* from = zone.data() + 3 + (zone[3] == '+' ? 1 : 0);
            const auto r = std::from_chars(from, zone.data() + zone.size(), offset);
            if (r.ec != std::errc() || r.ptr != zone.data() + zone.size() || offset < -12 || offset > 14) offset = 0;
        }
        const int64_t now = core_.Now();
        // Covers the last 90 days, 7776000 seconds.
        const std::vector<DealerDeal> deals = core_.Deals(a.id, now - 90 * 86400, now + 1);
        body += "<table><tr><th>" + t(kTime) + "</th><th>" + t(kDeal) + "</th><th>" + t(kProduct) + "</th><th>" +
                t(kSide) + "</th><th>" + t(kLots) + "</th><th>" + t(kPrice) + "</th><th>" + t(kProfit) + "</th></tr>";
        for (auto it = deals.rbegin(); it != deals.rend(); ++it) {
            const DealerDeal& d = *it;
            // The offset is added to the time and the sum printed as UTC: time 0 with offset 8
            // becomes 28800 and reads 1970-01-01 08:00:00.
            const std::string when = QDateTime::fromSecsSinceEpoch(d.time + offset * 3600, Qt::UTC)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                         .toStdString();
            // A deal without a symbol is shown as a balance operation: side, lots and price do not
            // apply, and its amount stands in the profit column.
            const bool balance = d.symbol.empty();
            body += "<tr><td>" + when + "</td><td>" + std::to_string(d.id) + "</td><td>" + HtmlEscape(d.symbol) +
                    "</td><td>" + (balance ? t(kBalanceOp) : t(d.dir == dealer::kBuy ? kBuyWord : kSellWord)) + "</td><td>" +
                    (balance ? std::string() : QString::number(d.volume, 'f', 2).toStdString()) + "</td><td>" +
                    (balance ? std::string() : QString::number(d.price, 'g', 10).toStdString()) + "</td><td>" +
                    Money(d.profit) + "</td></tr>";
        }
        if (deals.empty()) body += "<tr><td colspan=\"7\">" + t(kNoRecords) + "</td></tr>";
        body += "</table>";
    } else {
        // Reached for index, the one page name without a branch above.
        body += summary;
    }
    res.set_content(Document(lang, kTexts[title][lang], body), "text/html; charset=utf-8");
}

}  // namespace dealer::web
