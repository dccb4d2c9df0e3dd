// Trade status, product rules, open and close permissions, and the trade
// calendar they rest on.
#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"

#include <unordered_set>
#include <string_view>

namespace {
QString FromStd(const std::string& s) { return QString::fromStdString(s); }
std::string ToStd(const QString& s) { return s.toStdString(); }

// These share one status field with the uTradeState values: 404 until a product with a symbol is
// found, 405 for a type 2 product outside its start and end time, 406 when no trade time covers
// the present minute.
constexpr int kStatusUnknown = 404;
constexpr int kStatusOutsideWindow = 405;
constexpr int kStatusOutsideTradeTime = 406;

bool InsideValidity(const QMR7_DATA_SYMBOL& s)
{
    const int64_t now = GetServerTimeNow();
    // Both ends count as inside.
    return now >= s.starttime && now <= s.endtime;
}

// Open permission of a found product (IsOpenAllowed and IsQuoteTradable).
bool OpenAllowedFor(const TradeProduct* product, int* status)
{
    auto set = [status](int v) {
        if (status)
            *status = v;
    };
    set(kStatusUnknown);
    if (!product || !product->symbol)
        return false;
    const QMR7_DATA_SYMBOL& s = *product->symbol;
    // The trade time is tested first, so a type 2 product that fails both tests reports 406, not
    // 405.
    if (!IsInTradeTime(s.id)) {
        set(kStatusOutsideTradeTime);
        return false;
    }
    if (s.type == 2) {
        if (!InsideValidity(s)) {
            set(kStatusOutsideWindow);
            return false;
        }
        set(s.uTradeState);
        // Status and result can differ: a symbol with Enable 0 and uTradeState 1 reports status 1
        // but returns false. Type 2 needs Enable to be exactly 1, while other types accept any
        // value but 0.
        return s.Enable == 1 && s.uTradeState == 1;
    }
    set(s.uTradeState);
    return s.Enable != 0 && s.uTradeState == 1;
}

// Digits of a product the server does not know, by its name.
int DigitsByName(const QString& s, const TradeRuleConfig& config)
{
    const std::u16string_view text(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
    // JPY counts anywhere in the name, so EURJPY gets 3 digits. The fixed names come before the
    // configured codes, and defaultDigits is the last resort.
    if (s == QLatin1String("XAGUSD") || text.find(u"JPY") != std::u16string_view::npos)
        return 3;
    if (s == QLatin1String("XAUUSD") || s == QLatin1String("CLWTI") || s == QLatin1String("USDX"))
        return 2;
    if (s == QLatin1String("LLG") || (!config.goldCode.isEmpty() && s == config.goldCode))
        return 2;
    if (s == QLatin1String("LLS") || (!config.silverCode.isEmpty() && s == config.silverCode))
        return 3;
    return config.defaultDigits;
}
}  // namespace

bool ApplyProductRules(ProductTradeStatus* r, const SymbolInfo* given, const std::string& tradeName)
{
    CTradeData* td = GetTradeData();
    const TradeRuleConfig config = td->RuleConfig();
    const QString name = FromStd(tradeName);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    // Display and file lookups use the part after the slash, while the symbol table is asked with
    // the full name.
    const QString s = slash < 0 ? name : name.mid(slash + 1);
    r->allowed = 1;
    r->symbolName = r->displayCode = r->tradeName = s;
    r->digits = 2;
    r->status = kStatusUnknown;
    r->valid = 1;

    SymbolInfo entry;
    bool haveEntry = false;
    if (given) {
        entry = *given;
        haveEntry = true;
    } else {
        // valid drops to 0 only when the caller gave no entry and the name is not in the table
        // either. A failed company test clears allowed instead.
        haveEntry = td->LookupSymbolByName(name, entry);
        if (!haveEntry) {
            r->valid = 0;
            entry = SymbolInfo{};
        }
    }
    if (haveEntry && !entry.PassesCompanyTest(config.companyMode))
        r->allowed = 0;

    const TradeProduct* product =
        haveEntry ? td->FindProductBySource(ToStd(CodeIdToString(entry.codeId))) : nullptr;
    if (product) {
        // The only false return. The fields set so far remain in r, and GetTradeStatus then
        // overwrites digits and pips with its own fallback.
        if (!product->symbol)
            return false;
        const QMR7_DATA_SYMBOL& sym = *product->symbol;
        r->symbolName = sym.Name;
        r->displayCode = sym.DipName;
        r->tradeName = s;
        r->digits = sym.Digits;
        r->pipsRatio = static_cast<int>(sym.GetPipsRatio());
        r->status = sym.uTradeState;
        return true;
    }

    // No product on the trade side: trading is off, but digits and pips are still filled for
    // display. The table's digits win over those on file, while the pips on file win over the
    // table's unit.
    r->allowed = 0;
    int digit = 0;
    int pips = -1;
    const bool filed = LoadSymbolDigitPips(s, &digit, &pips);
    if (haveEntry) {
        r->digits = entry.digits;
        r->pipsRatio = entry.unit;
        if (filed)
            r->pipsRatio = pips;
    } else if (filed) {
        r->pipsRatio = pips;
        r->digits = digit;
    } else {
        r->digits = DigitsByName(s, config);
    }
    return true;
}

bool CTradeData::GetTradeStatus(int32_t codeId, ProductTradeStatus* r) const
{
    r->status = kStatusUnknown;
    r->allowed = 1;
    r->digits = 3;
    r->valid = 1;
    std::string name;
    // The result is ignored on purpose: what counts is whether a name was written, since it may
    // come with false or stay empty with true.
    GetTradeSymbolName(codeId, &name);
    SymbolInfo entry;
    const bool found = LookupSymbolInfo(codeId, entry);
    bool ruled = false;
    if (!name.empty())
        ruled = ApplyProductRules(r, found ? &entry : nullptr, name);
    const TradeRuleConfig config = RuleConfig();
    // This and the demo test must stay behind ApplyProductRules, which sets allowed and valid back
    // to 1 at its start. The company test is repeated here because the rules clear only allowed,
    // and this place clears valid too.
    if (found && !entry.PassesCompanyTest(config.companyMode)) {
        r->allowed = 0;
        r->valid = 0;
    }
    if (codeId == CodeIdFromString(QStringLiteral("121")) && config.demo)
        r->allowed = 0;
    if (ruled)
        return true;
    // Neither a full rule result nor a table entry: 2 digits and 10 pips are placeholders, and
    // false tells the caller so.
    if (!found) {
        r->digits = 2;
        r->pipsRatio = 10;
        return false;
    }
    r->digits = entry.digits;
    r->pipsRatio = entry.unit;
    return true;
}

int GetTradeStatusDigits(int32_t codeId)
{
    ProductTradeStatus status;
    return GetTradeData()->GetTradeStatus(codeId, &status) ? status.digits : 3;
}

bool CTradeData::IsOpenAllowed(const std::string& code, int* status) const
{
    return OpenAllowedFor(GetProductByCode(MapCodeAlias(code)), status);
}

bool IsQuoteTradable(int32_t codeId, int* status)
{
    // Products are filed by source under the text of the code id, so no alias mapping is needed
    // here, unlike in IsOpenAllowed.
    return OpenAllowedFor(GetTradeData()->FindProductBySource(ToStd(CodeIdToString(codeId))), status);
}

bool CTradeData::IsCloseAllowed(const std::string& code) const
{
    const TradeProduct* p = GetProductByCode(MapCodeAlias(code));
    if (!p || !p->symbol)
        return false;
    const QMR7_DATA_SYMBOL& s = *p->symbol;
    if (!IsInTradeTime(s.id))
        return false;
    if (s.type == 2) {
        if (!InsideValidity(s) || s.Enable != 1)
            return false;
    } else if (s.Enable == 0) {
        return false;
    }
    // Opening needs uTradeState 1, closing also accepts 3, so a product in state 3 can be closed
    // but not opened. The tests above follow the same rules as OpenAllowedFor and should change
    // together with it.
    return s.uTradeState == 1 || s.uTradeState == 3;
}

void CTradeData::GetProductModes(const std::string& code, int* enable, int* tradeMode) const
{
    *enable = -1;
    *tradeMode = -1;
    const TradeProduct* p = GetProductByCode(MapCodeAlias(code));
    if (!p || !p->symbol)
        return;
    *enable = p->symbol->Enable;
    *tradeMode = p->symbol->uTradeState;
}

int CTradeData::CountTradableProducts() const
{
    const int64_t companyMode = RuleConfig().companyMode;
    // Copies the map but not the products: the pointers still lead to the objects owned by the
    // store.
    const std::map<std::string, TradeProduct*> products = m_productsBySource;
    // Asking IsInTradeTime for each product would walk all trade times each time; the set makes it
    // one walk and a quick lookup.
    const std::unordered_set<uint32_t> inSession = SymbolsInTradeTime();  // one pass over the times
    int count = 0;
    for (const auto& [source, p] : products) {
        if (!p->symbol)
            continue;
        SymbolInfo entry;
        if (!LookupSymbolInfo(static_cast<int32_t>(p->quoteCodeId), entry) || !entry.PassesCompanyTest(companyMode))
            continue;
        if (p->symbol->uTradeState == 1 && inSession.count(p->symbol->id))
            ++count;
    }
    return count;
}

bool IsQuoteOnlySymbol(int32_t codeId)
{
    SymbolInfo entry;
    return GetTradeData()->LookupSymbolInfo(codeId, entry) && entry.market[0] == 3;
}

int ClassifySymbolState(const QMR7_DATA_SYMBOL* s)
{
    if (!s)
        return -1;
    if (s->type == 2) {
        // A type 2 symbol without either text cannot be classified, whatever its Enable value.
        if (s->Name.isEmpty() && s->carried28.isEmpty())
            return -1;
        if (s->Enable == 1)
            return 1;
        return s->Enable == 0 || s->Enable == 2 ? 2 : -1;
    }
    if (s->type == 0 || s->type == 1)
        return s->Enable == 0 || s->Enable == 2 ? 2 : -1;
    return -1;
}

// ---- trade calendar ----

bool IsHolidayNow(const QString& productCode)
{
    const int64_t now = GetServerTimeNow();
    if (now == 0)
        return false;
    for (const QMR7_HOLIDAY_INFO* h : GetTradeData()->Holidays()) {
        // A holiday counts when it is enabled, not deleted and now lies between its times, both
        // ends included. Until the server time is known the answer is false.
        if (h && !h->deleted && h->Enable && h->FromTime <= now && now <= h->ToTime &&
            h->symbols.contains(productCode))
            return true;
    }
    return false;
}

namespace {

// The weekday and minute of the server's time now; false before the server
// has told its time.
bool ServerWeekMinute(int* weekday, int* minute)
{
    // On false neither output is written. On true the minute counts from midnight, so 14:35 is 14
    // * 60 + 35 = 875.
    const int64_t now = GetServerTimeNow();
    if (now == 0)
        return false;
    TimeInfo t;
    *weekday = GetTimeFields(now, t);
    *minute = t.hour * 60 + t.minute;
    return true;
}

bool CoversNow(const QMR7_TRADETIME_INFO* r, int weekday, int minute)
{
    // The end minute is included: 540 to 720 runs from 09:00 until 12:00 has passed in full. Start
    // and end belong to one weekday, so a session over midnight needs one record for each day.
    return r && !r->ignored && r->weekday == weekday && r->Enable && r->startMinute <= minute &&
           minute <= r->endMinute;
}

}  // namespace

bool IsInTradeTime(uint32_t symbolId)
{
    int weekday = 0, minute = 0;
    // Without a server time nothing is in trade time, so opening and closing are both refused
    // until the clock is known.
    if (!ServerWeekMinute(&weekday, &minute))
        return false;
    for (const QMR7_TRADETIME_INFO* r : GetTradeData()->TradeTimes()) {
        if (r && r->SymbolID == symbolId && CoversNow(r, weekday, minute))
            return true;
    }
    return false;
}

std::unordered_set<uint32_t> SymbolsInTradeTime()
{
    std::unordered_set<uint32_t> ids;
    int weekday = 0, minute = 0;
    // Uses the same clock and the same CoversNow test as IsInTradeTime, so a symbol is in the set
    // exactly when that function would say true for the same minute.
    if (!ServerWeekMinute(&weekday, &minute))
        return ids;
    for (const QMR7_TRADETIME_INFO* r : GetTradeData()->TradeTimes())
        if (CoversNow(r, weekday, minute))
            ids.insert(r->SymbolID);
    return ids;
}

int GetSymbolTradeState(const std::string& productCode)
{
    CTradeData* td = GetTradeData();
    const TradeProduct* p = td->GetProductByCode(td->MapCodeAlias(productCode));
    if (!p)
        return 3;
    // The value returned is the digits field filled by GetTradeStatus, not its status field; a
    // code without a product gives 3.
    ProductTradeStatus status;
    td->GetTradeStatus(static_cast<int32_t>(p->quoteCodeId), &status);
    return status.digits;
}
