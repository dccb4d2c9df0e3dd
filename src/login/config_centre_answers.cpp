/*
 * Turns JSON replies of the configuration centre into plain records and derives from them what the
 * login windows act on. A phone-account reply is parsed into four account lists; their sizes give
 * a situation number, and one completion function per kind of query combines lists, query outcome
 * and current accounts into a heap-allocated result owned by the caller. Completions read the own
 * account from CurrentAccounts, so Refresh has to run on the same lists first. The binding,
 * demo-creation and activation parsers stand apart and write straight into a caller's record.
 * Nothing is shared between calls except what the caller passes in.
 */
#include "login/config_centre_answers.h"

#include "trade/hub/hub_json_text.h"

#include <json/value.h>

#include <cmath>

namespace {

// Gives JsonCpp's shared null value for a missing member or a non-object parent, so lookups can be
// chained without checks between them. Otherwise the reference points into v, and the parsed root
// must outlive it.
const Json::Value& Member(const Json::Value& v, const char* name)
{
    // JsonCpp's find raises an error on arrays, strings and numbers, so they are turned away
    // first.
    if (!v.isObject())
        return Json::Value::nullSingleton();
    const Json::Value* found = v.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : Json::Value::nullSingleton();
}

std::string Text(const Json::Value& v, const char* name)
{
    const Json::Value& m = Member(v, name);
    return m.isString() ? m.asString() : std::string();
}

// Integers as the centre writes them; anything else reads as 0.
int64_t Number(const Json::Value& v, const char* name)
{
    const Json::Value& m = Member(v, name);
    // JsonCpp also accepts a real with an integral value here, so 5.0 reads as 5, while the string
    // "5" reads as 0.
    if (m.isInt64())
        return m.asInt64();
    // Reached for values above INT64_MAX; capping keeps the cast from turning them negative, and
    // the range checks in Int and UInt then make them 0.
    if (m.isUInt64())
        return static_cast<int64_t>(std::min<uint64_t>(m.asUInt64(), INT64_MAX));
    return 0;
}

int Int(const Json::Value& v, const char* name)
{
    const int64_t n = Number(v, name);
    // Out of range gives 0 instead of a wrapped number: 4294967297 cut to 32 bits would pass for
    // id 1.
    return n < INT32_MIN || n > INT32_MAX ? 0 : static_cast<int>(n);
}

uint32_t UInt(const Json::Value& v, const char* name)
{
    const int64_t n = Number(v, name);
    return n < 0 || n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

bool Bool(const Json::Value& v, const char* name)
{
    const Json::Value& m = Member(v, name);
    return m.isBool() && m.asBool();
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The key names are parameters because an own object carries a real and a demo account side by
// side under different keys. Phone, prefix, company and matchPassword use the same keys for both,
// so two entries made from one object share those values.
CustomerAccountInfo Entry(const Json::Value& o, int kind, const char* idKey, const char* numberKey, bool own,
                          const std::string& uuid)
{
    CustomerAccountInfo e;
    e.kind = kind;
    e.companyId = Int(o, "companyId");
    e.platformCustomerId = UInt(o, idKey);
    e.account = Q(Text(o, numberKey));
    e.ownAccount = own;
    e.phone = Q(Text(o, "mobilePhone"));
    e.phonePrefix = Q(Text(o, "mobilePhonePrefix"));
    e.uuid = Q(uuid);
    e.matchPassword = Bool(o, "matchPassword");
    return e;
}

// Appends to out without clearing it. Real and demo items use the same keys here, so kind alone
// tells them apart. An item without a customer number is still added and counts towards the
// situation.
void ReadContextList(const Json::Value& context, const char* name, int kind, std::list<CustomerAccountInfo>& out)
{
    const Json::Value& list = Member(context, name);
    if (!list.isArray())
        return;
    for (const Json::Value& item : list)
        if (item.isObject())
            out.push_back(Entry(item, kind, "qmr7CustomerId", "customerNumber", false, std::string()));
}

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// A failed query as the hub shows it: the centre's code and message; a
// transport failure as code "0" with the network error text; an answer that
// is not JSON marked as such.
void FillBindingFailure(const PhoneQueryOutcome& q, BindingAnswer& a)
{
    if (q.result == 0)
        return;
    a.errorFlag = 1;
    // Must come before the use of the centre's own code and message, since a transport failure has
    // its text in networkErrorText.
    if (q.transportFailed) {
        a.errorCode = QStringLiteral("0");
        a.errorMessage = Q(q.networkErrorText);
        return;
    }
    a.errorCode = Q(q.errorCode);
    a.errorMessage = Q(q.errorMessage);
    if (q.result == -1)
        a.rawReply = QStringLiteral("NOT JSON FORMAT DATA");
}

// Common start of the binding answers. The situation is computed from the lists even when the
// query failed, so resultCode says nothing about success; errorFlag does.
std::unique_ptr<BindingAnswer> NewAnswer(const PhoneQueryOutcome& q, const PhoneAccountLists& lists)
{
    auto a = std::make_unique<BindingAnswer>();
    a->uuid = Q(q.uuid);
    a->resultCode = ComputeAccountSituation(lists);
    FillBindingFailure(q, *a);
    return a;
}

}  // namespace

// The outer "code" tells whether the call was accepted, the inner "result"."code" whether the
// query worked. Error texts are reset at the start, but lists are appended to, so out should
// arrive with empty lists. Returns -1 and 1 leave the lists as they came.
int parsephoneaccountjson(std::string_view answer, const QString& noAnswerText, PhoneAccountAnswer& out)
{
    out.errorCode.clear();
    out.errorMessage.clear();
    Json::Value root;
    if (!ParseOutsideJson(answer, root)) {
        out.errorMessage = Utf8(noAnswerText);
        return -1;
    }
    if (Text(root, "code") != "SUCCESS") {
        if (Member(root, "error").isString())
            out.errorMessage = Utf8(noAnswerText);
        return 1;
    }
    const Json::Value& result = Member(root, "result");
    const Json::Value& error = Member(result, "error");
    if (Text(result, "code") != "OK") {
        if (error.isObject()) {
            out.errorCode = Text(error, "code");
            out.errorMessage = Text(error, "message");
        }
        out.lists.Clear();
        return 2;
    }
    const Json::Value& own = Member(result, "result");
    if (own.isObject()) {
        out.hasOwnObject = true;
        out.uuid = Text(own, "uuid");
        out.mobilePhone = Text(own, "mobilePhone");
        out.platformCustomerId = UInt(own, "qmr7CustomerId");
        // An account exists when its number is non-empty. One own object can therefore fill both
        // own lists, one of them or neither, and each list gets at most one entry per call.
        if (!Text(own, "customerNumber").empty())
            out.lists.ownReal.push_back(Entry(own, 0, "qmr7CustomerId", "customerNumber", true, out.uuid));
        if (!Text(own, "demoCustomerNumber").empty())
            out.lists.ownDemo.push_back(Entry(own, 1, "qmr7DemoCustomerId", "demoCustomerNumber", true, out.uuid));
    }
    const Json::Value& context = Member(result, "context");
    ReadContextList(context, "realCustomerList", 0, out.lists.realList);
    ReadContextList(context, "demoCustomerList", 1, out.lists.demoList);
    // An error object beside code "OK" does not discard the accounts: the lists stay filled and 5
    // tells the caller to look at the error too.
    if (error.isObject()) {
        out.errorCode = Text(error, "code");
        out.errorMessage = Text(error, "message");
        return 5;
    }
    return 0;
}

// Own accounts are tested first, then the real list, and the demo list picks the column. With an
// own real account and no own demo, realList has no influence: sizes 1, 0, 3, 1 give column 1 and
// 4107. Sizes 0, 1, 2, 2 give 4112. Where a row has two codes, 0 and 1 demo entries share one.
int ComputeAccountSituation(size_t ownReal, size_t ownDemo, size_t realList, size_t demoList)
{
    // Columns: demo list of 0, 1 and 2 or more entries.
    const int column = demoList >= 2 ? 2 : static_cast<int>(demoList);
    if (ownReal > 0 && ownDemo > 0)
        return column == 2 ? 4114 : 4108;
    if (ownReal > 0)
        return column == 0 ? 4106 : column == 1 ? 4107 : 4113;
    if (ownDemo > 0) {
        if (realList > 0)
            return column == 2 ? 4112 : 4105;
        return column == 2 ? 4111 : 4104;
    }
    if (realList > 0)
        return column == 0 ? 4102 : column == 1 ? 4103 : 4110;
    return column == 0 ? 4100 : column == 1 ? 4101 : 4109;
}

int ComputeAccountSituation(const PhoneAccountLists& l)
{
    return ComputeAccountSituation(l.ownReal.size(), l.ownDemo.size(), l.realList.size(), l.demoList.size());
}

void CurrentAccounts::Refresh(const PhoneAccountLists& lists)
{
    if (!lists.ownReal.empty())
        real = lists.ownReal.front();
    if (!lists.ownDemo.empty())
        demo = lists.ownDemo.front();
}

// An own account is taken from current, a listed one from the front of its list. realAccount and
// demoAccount are filled whenever one is known, while account is set only where the status settles
// on a single login.
std::unique_ptr<PhoneLoginResult> OnLoginByPhoneResult(const PhoneQueryOutcome& q, const PhoneAccountLists& lists,
                                                     const CurrentAccounts& current)
{
    auto r = std::make_unique<PhoneLoginResult>();
    const bool ownReal = !lists.ownReal.empty();
    const bool ownDemo = !lists.ownDemo.empty();
    const bool fewDemos = lists.demoList.size() <= 1;
    // The comma joins both assignments into one statement, so the unbraced branch covers the
    // account and its password flag together.
    if (ownReal)
        r->realAccount = Utf8(current.real.account), r->realPasswordMatches = current.real.matchPassword;
    else if (!lists.realList.empty())
        r->realAccount = Utf8(lists.realList.front().account),
        r->realPasswordMatches = lists.realList.front().matchPassword;
    if (ownDemo)
        r->demoAccount = Utf8(current.demo.account), r->demoPasswordMatches = current.demo.matchPassword;
    else if (!lists.demoList.empty())
        r->demoAccount = Utf8(lists.demoList.front().account);

    // The own real account decides first, then the own demo account. Example: own real account,
    // password not matching, two listed demos give 4096 with account left empty; with one listed
    // demo it is 2048. A matching password gives 16 whatever the demo count.
    if (ownReal) {
        r->environment = 1;
        if (r->realPasswordMatches) {
            r->status = 16;
            r->account = r->realAccount;
            r->passwordMatches = true;
        } else {
            r->status = fewDemos ? 2048 : 4096;
        }
    } else if (ownDemo) {
        // With several listed demos the status is 512 and account stays empty, yet passwordMatches
        // still reports the own demo account's flag.
        r->status = fewDemos ? 4098 : 512;
        if (fewDemos)
            r->account = r->demoAccount;
        r->passwordMatches = r->demoPasswordMatches;
    } else {
        r->status = fewDemos ? 2048 : 512;
    }
    r->loginByPhone = 1;
    r->password = q.queryPassword;
    r->queryResult = q.result;
    r->errorCode = q.errorCode;
    r->errorMessage = q.errorMessage;
    r->networkResultCode = q.networkResultCode;
    r->networkErrorText = q.networkErrorText;
    r->situation = ComputeAccountSituation(lists);
    return r;
}

// An own demo account wins over the list, giving 3 even if the list has several entries. Otherwise
// the list size decides: none 1, one 4 with that account filled in, two or more 2 with no account
// picked. The entries are the listed demos in each case.
std::unique_ptr<BindingAnswer> querydemobyreal(const PhoneQueryOutcome& q, const PhoneAccountLists& lists,
                                                  const CurrentAccounts& current)
{
    auto a = NewAnswer(q, lists);
    a->entries.assign(lists.demoList.begin(), lists.demoList.end());
    if (!lists.ownDemo.empty()) {
        a->status = 3;
        a->account = current.demo.account;
        a->matchPassword = current.demo.matchPassword;
    } else if (lists.demoList.empty()) {
        a->status = 1;
    } else if (lists.demoList.size() >= 2) {
        a->status = 2;
    } else {
        a->status = 4;
        a->account = lists.demoList.front().account;
        a->matchPassword = lists.demoList.front().matchPassword;
    }
    return a;
}

size_t CountRealAccountsOfPhone(const PhoneAccountLists& lists, const std::string& phone)
{
    const QString p = Q(phone);
    size_t n = 0;
    for (const CustomerAccountInfo& e : lists.realList)
        n += e.phone == p ? 1 : 0;
    return n;
}

std::unique_ptr<BindingAnswer> QueryRealForDemo(const PhoneQueryOutcome& q, const PhoneAccountLists& lists,
                                                  const CurrentAccounts& current)
{
    auto a = NewAnswer(q, lists);
    const size_t ofPhone = CountRealAccountsOfPhone(lists, q.queryPhone);
    if (!lists.ownReal.empty()) {
        a->status = 4;
        a->account = current.real.account;
        a->entries.assign(lists.ownReal.begin(), lists.ownReal.end());
    } else if (ofPhone > 0) {
        // A count above 0 means realList is not empty, which back() below relies on. The count
        // only opens this branch; the entries are the whole list, not just those with the queried
        // phone.
        a->status = 2;
        a->entries.assign(lists.realList.begin(), lists.realList.end());
        a->account = lists.realList.back().account;
    } else {
        a->status = 1;
        // Here account carries the phone of the current demo account, not an account number.
        a->account = current.demo.phone;
    }
    return a;
}

// Carries the queried phone in account and the typed password along with the entries. Status 0
// means the entries are the own real account, 1 that they come from the real list, which may be
// empty.
std::unique_ptr<BindingAnswer> OnRelatedAccountsResult(const PhoneQueryOutcome& q, const PhoneAccountLists& lists)
{
    auto a = NewAnswer(q, lists);
    const bool ownReal = !lists.ownReal.empty();
    a->status = ownReal ? 0 : 1;
    a->account = Q(q.queryPhone);
    a->password = Q(q.queryPassword);
    const auto& source = ownReal ? lists.ownReal : lists.realList;
    a->entries.assign(source.begin(), source.end());
    return a;
}

// Returns -1 for unreadable JSON, -3 and -2 before touching state, so values from an earlier
// binding survive them. A refused binding also ends in -1, but with bindResult and the error texts
// updated.
int ParseBindCustomerJson(std::string_view answer, BindCustomerResult& state)
{
    Json::Value root;
    if (!ParseOutsideJson(answer, root))
        return -1;
    if (Text(root, "code") != "SUCCESS")
        return -3;
    const Json::Value& result = Member(root, "result");
    if (!result.isObject())
        return -2;
    const Json::Value& error = Member(result, "error");
    if (error.isObject()) {
        state.bindResult = -1;
        state.errorCode = Text(error, "code");
        state.errorMessage = Text(error, "message");
        // An error object with neither code nor message does not count as a failure; "ok" then
        // decides below.
        if (!state.errorCode.empty() || !state.errorMessage.empty())
            return -5;
    }
    const Json::Value& bound = Member(result, "result");
    if (bound.isObject()) {
        state.passwordMatches = Bool(bound, "matchPassword");
        state.uuid = Text(bound, "uuid");
        state.mobilePhone = Text(bound, "mobilePhone");
    }
    state.bindResult = Bool(result, "ok") ? 0 : -1;
    // Without an error object both texts read as empty, which wipes errors left in state by an
    // earlier binding.
    state.errorCode = Text(error, "code");
    state.errorMessage = Text(error, "message");
    return state.bindResult;
}

namespace {

void NotJsonDemo(NewDemoAnswer& state)
{
    state.resultCode = -1;
    state.account.clear();
    state.password.clear();
    state.errorCode.clear();
    state.errorMessage = QStringLiteral("parse json error");
}

// Leaves errorCode and errorMessage alone, so a message the parser has already stored reaches the
// user of state.
void NoDemo(NewDemoAnswer& state, int status)
{
    state.resultCode = status;
    state.account.clear();
    state.password.clear();
}

}  // namespace

// The text of "msg" is stored before the outcome is known, so it is present after a success as
// well. A missing context is reported as -3 and 253 even when the code is not "OK"; -2 and 254
// mean the context was there but the code was not "OK".
int parsenewdemojson(std::string_view answer, NewDemoAnswer& state)
{
    Json::Value root;
    if (!ParseOutsideJson(answer, root)) {
        NotJsonDemo(state);
        return 255;
    }
    state.errorCode = state.errorMessage = Q(Text(root, "msg"));
    const Json::Value& data = Member(root, "data");
    const Json::Value& context = Member(data, "context");
    if (Text(data, "code") == "OK" && context.isObject()) {
        std::string account = Text(context, "QMR7");
        // "customerNumber" is the fallback and may be a number or a string. Integral values are
        // printed exactly; a real such as 12.7 is cut to 12, and the 1e15 limit keeps that cast
        // within int64_t.
        if (account.empty()) {
            const Json::Value& number = Member(context, "customerNumber");
            if (number.isInt64() || number.isUInt64())
                account = number.isInt64() ? std::to_string(number.asInt64()) : std::to_string(number.asUInt64());
            else if (number.isDouble() && std::isfinite(number.asDouble()) && std::fabs(number.asDouble()) < 1e15)
                account = std::to_string(static_cast<int64_t>(number.asDouble()));
            else if (number.isString())
                account = number.asString();
            else
                return 252;
        }
        state.account = Q(account);
        state.password = Q(Text(context, "password"));
        state.resultCode = 0;
        return 0;
    }
    if (!context.isObject()) {
        NoDemo(state, -3);
        return 253;
    }
    NoDemo(state, -2);
    return 254;
}

// Reads a flatter form than parsenewdemojson: code, error and account sit directly in the root.
int parsenewdemojson2(std::string_view answer, NewDemoAnswer& state)
{
    Json::Value root;
    if (!ParseOutsideJson(answer, root)) {
        NotJsonDemo(state);
        return 255;
    }
    const Json::Value& code = Member(root, "code");
    if (!code.isString())
        return 254;
    if (code.asString() != "OK") {
        NoDemo(state, -2);
        return 253;
    }
    if (Member(root, "error").isString())
        state.errorMessage = Q(Text(root, "error"));
    state.errorCode.clear();
    const Json::Value& account = Member(root, "account");
    if (!account.isObject()) {
        NoDemo(state, -3);
        return 253;
    }
    state.account = Q(Text(account, "customerNumber"));
    state.password = Q(Text(account, "password"));
    state.resultCode = 0;
    return 0;
}

// Return 2 means only that an account list came back; whether the account is active is in
// out.activated. The first entry alone is examined, and out is reset first so no earlier result
// remains.
int parseAccountActivateTimeInfoJsonResult(std::string_view answer, const QString& noAnswerText, ActivationOutcome& out)
{
    out = ActivationOutcome();
    Json::Value root;
    if (!ParseOutsideJson(answer, root)) {
        out.errorMessage = Utf8(noAnswerText);
        return -1;
    }
    const Json::Value& result = Member(root, "result");
    // The order matters: result[0] is reached only once result is known to be a non-empty array.
    if (Text(root, "code") == "SUCCESS" && result.isArray() && !result.empty() && result[0].isObject()) {
        out.answered = true;
        // An activateTime that is null, a string or a number counts as not activated; it has to be
        // an object.
        out.activated = Member(result[0], "activateTime").isObject();
        return 2;
    }
    if (Member(root, "error").isString())
        out.errorMessage = Utf8(noAnswerText);
    return 1;
}
