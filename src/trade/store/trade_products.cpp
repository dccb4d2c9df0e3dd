// Products by source and by code, code aliases, the code mapping between the
// trade and the market side, and display names.
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
QString FromStd(const std::string& s) { return QString::fromStdString(s); }
std::string ToStd(const QString& s) { return s.toStdString(); }

double DefaultLotsOf(const QMR7_DATA_SYMBOL& symbol)
{
    if (symbol.lotChoices.empty())
        return 1.0;
    // The first choice is the default. The trip through float rounds it to single precision, so
    // 0.1 comes out as about 0.1000000015; compare it with a tolerance.
    return static_cast<double>(static_cast<float>(symbol.lotChoices.front().lots));
}

int MonthOfLetter(QChar letter)
{
    // Futures month letters in calendar order, so the index plus one is the month: F is 1, M is 6,
    // Z is 12. Other characters give 0, which the caller treats as no month.
    static const QString letters = QStringLiteral("FGHJKMNQUVXZ");
    const qsizetype i = letters.indexOf(letter);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

// The year of the trade clock, or of the machine before the first server time.
int TradeClockYear()
{
    const int64_t now = GetServerTimeNow();
    if (now != 0) {
        TimeInfo t;
        GetTimeFields(now, t);
        return t.year;
    }
    return QDateTime::currentDateTimeUtc().date().year();
}
}  // namespace

// ---- products ----

bool CTradeData::AddProductFromSymbol(const QMR7_DATA_SYMBOL* symbol)
{
    if (!symbol)
        return true;
    // A symbol with a known source only renames the product. Its code, symbol pointer and default
    // lots stay as they were when it was first added.
    if (TradeProduct* existing = FindProductBySourceText(symbol->Source)) {
        existing->name = ToStd(symbol->Name);
        Changed();
        return true;
    }
    auto product = std::make_unique<TradeProduct>();
    product->name = ToStd(symbol->Name);
    product->source = ToStd(symbol->Source);
    product->code = symbol->DipName;
    // The product points at the record in the interface symbol store, not at the argument, so it
    // does not depend on how long the caller keeps its symbol. Find may yield nothing, and the
    // lookups in this class test symbol before use.
    product->symbol = GetInterfaceSymbol()->Find(symbol->id);
    product->defaultLots = DefaultLotsOf(*symbol);
    AddProduct(std::move(product));
    return true;
}

void CTradeData::AddProduct(std::unique_ptr<TradeProduct> product)
{
    if (!product)
        return;
    WriteLogText(4, QStringLiteral("AddProduct source=") + FromStd(product->source));
    // m_productsBySource and m_productCodeIndex hold plain pointers; ownership lies with
    // m_productsByCode or m_sourceOnlyProducts. The pointer and the code are taken here because
    // product is empty once the move below succeeds. The first product keeps a key: a later one
    // with the same source or code does not displace it.
    const bool bySource = m_productsBySource.try_emplace(product->source, product.get()).second;
    const QString code = product->code;
    auto [it, byCode] = m_productsByCode.try_emplace(code, std::move(product));
    if (byCode)
        m_productCodeIndex.emplace(code, it->second.get());
    if (!byCode) {
        // try_emplace left product as it was: a product reachable only by
        // source is kept beside the maps; one reachable by neither key goes.
        if (bySource)
            m_sourceOnlyProducts.push_back(std::move(product));
        else
            DeferDelete(std::move(product));
    }
    Changed();
}

bool CTradeData::RemoveProduct(uint32_t symbolId)
{
    auto hasId = [symbolId](const TradeProduct* p) { return p && p->symbol && p->symbol->id == symbolId; };
    // The source entry goes first, while the product it points to still exists for hasId to read.
    // The index entry and the owner follow.
    for (auto it = m_productsBySource.begin(); it != m_productsBySource.end(); ++it) {
        if (hasId(it->second)) {
            m_productsBySource.erase(it);
            break;
        }
    }
    for (auto it = m_productsByCode.begin(); it != m_productsByCode.end(); ++it) {
        if (hasId(it->second.get())) {
            // The index is erased by it->first, so this has to come before the map erase that
            // destroys the key.
            m_productCodeIndex.erase(it->first);
            DeferDelete(std::move(it->second));
            m_productsByCode.erase(it);
            Changed();
            return true;
        }
    }
    // Reached when no product filed by code has this id. The result is then false, even if the
    // loop over the sources has removed an entry.
    WriteLogText(4, QStringLiteral("MapProduct delete"));
    Changed();
    return false;
}

void CTradeData::ClearProducts()
{
    for (auto& [code, product] : m_productsByCode)
        DeferDelete(std::move(product));
    for (auto& product : m_sourceOnlyProducts)
        DeferDelete(std::move(product));
    m_productsByCode.clear();
    m_productCodeIndex.clear();
    m_sourceOnlyProducts.clear();
    m_productsBySource.clear();
    m_loggedPipValues.clear();
    // Runs after the containers above are emptied, so none of them still points at a product that
    // was handed to DeferDelete.
    PurgeDeferred();
    WriteLogText(4, QStringLiteral("MapProduct clear."));
    Changed();
}

TradeProduct* CTradeData::GetProductByCode(const std::string& code) const
{
    // Asked several times for every trade notice: an ASCII code, as codes
    // are, is widened on the stack instead of into a new QString.
    char16_t wide[32];
    // A code of exactly 32 characters still fits, as the view carries its length and needs no
    // terminator. Longer codes, or any byte from 0x80 up, take the UTF-8 conversion, because only
    // ASCII bytes equal their UTF-16 units.
    if (code.size() > std::size(wide))
        return FindProductByCodeText(FromStd(code));
    for (size_t i = 0; i < code.size(); ++i) {
        const auto c = static_cast<unsigned char>(code[i]);
        if (c >= 0x80)
            return FindProductByCodeText(FromStd(code));
        wide[i] = c;
    }
    return FindProductByCodeText(QStringView(wide, static_cast<qsizetype>(code.size())));
}

TradeProduct* CTradeData::GetProductOfSymbol(const QString& symbol) const
{
    // Without aliases the code is the symbol; text without surrogates comes
    // back from UTF-8 as it went.
    const bool plain = std::none_of(symbol.cbegin(), symbol.cend(), [](QChar c) { return c.isSurrogate(); });
    // This shortcut must give the same answer as the line below it. An alias could change the
    // code, and a lone surrogate would not survive the trip through UTF-8, so either one forces
    // the long way.
    if (m_aliases.empty() && plain)
        return FindProductByCodeText(symbol);
    return GetProductByCode(MapCodeAlias(ToStd(symbol)));
}

TradeProduct* CTradeData::FindProductByCodeText(QStringView code) const
{
    auto it = m_productCodeIndex.find(code);
    if (it != m_productCodeIndex.end())
        return it->second;
    // The exact text is tried first, then the text without its dots: "AB.C" finds a product filed
    // as "ABC". It does not work the other way round: "ABC" does not find "AB.C".
    if (std::find(code.begin(), code.end(), QLatin1Char('.')) == code.end())
        return nullptr;
    QString plain = code.toString();
    plain.remove(QLatin1Char('.'));
    it = m_productCodeIndex.find(plain);
    return it == m_productCodeIndex.end() ? nullptr : it->second;
}

TradeProduct* CTradeData::FindProductBySource(const std::string& source) const
{
    auto it = m_productsBySource.find(source);
    return it == m_productsBySource.end() ? nullptr : it->second;
}

TradeProduct* CTradeData::FindProductBySourceText(const QString& source) const
{
    return FindProductBySource(ToStd(source));
}

TradeProduct* CTradeData::GetFirstActiveProduct() const
{
    // First means lowest in the sort order of the source text, not the first one added.
    for (const auto& [source, product] : m_productsBySource) {
        if (product->symbol && product->symbol->Enable == 1)
            return product;
    }
    return nullptr;
}

int CTradeData::IsProductActive(const std::string& code) const
{
    const TradeProduct* p = GetProductByCode(MapCodeAlias(code));
    // The answers are 1 for active and 2 for not active, both true as a condition, so callers must
    // compare with 1. Any Enable other than 0 counts here, while GetFirstActiveProduct wants
    // exactly 1.
    return p && p->symbol && p->symbol->Enable != 0 ? 1 : 2;
}

void CTradeData::SetProductQuoteCodeId(TradeProduct* product, uint32_t codeId)
{
    // An unchanged id returns early, so Changed is raised only for a real change.
    if (!product || product->quoteCodeId == codeId)
        return;
    product->quoteCodeId = codeId;
    Changed();
}

// ---- aliases ----

void CTradeData::AddCodeAlias(const std::string& code, const std::string& alias)
{
    // The first entry wins in each direction. After A to X and B to X, both codes map to X, but
    // UnmapCodeAlias turns X back into A only.
    m_aliases.try_emplace(code, alias);
    m_reverseAliases.try_emplace(alias, code);
    Changed();
}

std::string CTradeData::MapCodeAlias(const std::string& code) const
{
    if (code.empty())
        return code;
    // One step only: an alias that is itself listed as a code is not followed further. Codes
    // without an alias come back unchanged, so callers can map without asking first.
    auto it = m_aliases.find(code);
    return it == m_aliases.end() ? code : it->second;
}

std::string CTradeData::UnmapCodeAlias(const std::string& code) const
{
    if (code.empty())
        return code;
    auto it = m_reverseAliases.find(code);
    return it == m_reverseAliases.end() ? code : it->second;
}

// ---- group ----

void CTradeData::SetCurrentGroup(const QMR7_GROUP_INFO& group)
{
    m_group = group;
    Changed();
}

// ---- code mapping ----

bool GetTradeSymbolName(int32_t codeId, std::string* name)
{
    const int kind = GetAccountGroupKind();
    if (IsGroupKnown() && kind == 1) {
        *name = ToStd(CodeIdToString(codeId));
        return true;
    }
    // An unknown group is handled like kinds 0, 2 and 3, through the symbol table. The name is
    // written before the company test, so false can come with a filled name; GetTradeStatus relies
    // on this and looks at the name, not at the result.
    if (!IsGroupKnown() || (kind >= 0 && kind <= 3)) {
        CTradeData* td = GetTradeData();
        SymbolInfo entry;
        if (!td->LookupSymbolInfo(codeId, entry))
            return false;
        *name = ToStd(entry.code);
        return entry.PassesCompanyTest(td->RuleConfig().companyMode);
    }
    // For other kinds the result is true but name is untouched, so the caller must set it
    // beforehand.
    return true;
}

bool LookupQuoteCodeId(const std::string& code, int32_t* codeId)
{
    // Stricter than GetTradeSymbolName: before the group is known there is no answer at all.
    if (!IsGroupKnown())
        return false;
    const int kind = GetAccountGroupKind();
    if (kind == 1) {
        *codeId = CodeIdFromString(FromStd(code));
        return true;
    }
    if (kind >= 0 && kind <= 3) {
        SymbolInfo entry;
        if (!GetTradeData()->LookupSymbolByName(FromStd(code), entry))
            return false;
        *codeId = entry.codeId;
        return true;
    }
    return true;
}

bool GetSymbolQuote(const std::string& code, QuotePrices* out)
{
    // LookupQuoteCodeId returns true without writing the id for kinds outside 0 to 3, so it has to
    // start from a defined value.
    int32_t codeId = 0;
    return LookupQuoteCodeId(code, &codeId) && GetTradeData()->LookupQuote(codeId, *out);
}

void SplitCodeLettersDigits(const std::string& code, std::string* letters, std::string* digits)
{
    const size_t slash = code.find('/');
    const std::string text = slash == std::string::npos ? code : code.substr(slash + 1);
    // Takes the leading non-digits, then the first run of digits, and stops at whatever follows:
    // "X/AB2409C" gives "AB" and "2409". Both outputs are appended to, so they should be passed in
    // empty.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits->push_back(c);
        } else if (digits->empty()) {
            letters->push_back(c);
        } else {
            break;
        }
    }
}

bool MakeContractCodeForYear(const QString& code, int clockYear, QString* out)
{
    *out = code;
    auto rolling = [&](QChar monthLetter, QChar yearDigit, const char* prefix) {
        // The year in the ten years from two years before the clock's year.
        const int digit = yearDigit.isDigit() ? yearDigit.digitValue() : -1;
        QString year = QString(yearDigit);
        if (digit >= 0) {
            // One digit names one year in the window from clockYear - 2 to clockYear + 7. With a
            // clock of 2025, digit 3 is 2023, digit 2 is 2032, and "CLZ6" becomes "USOil2612". The
            // loop ends within nine steps, because digit is 0 to 9 here.
            int y = clockYear - 2;
            while (y % 10 != digit)
                ++y;
            year = QString::asprintf("%02d", y % 100);
        }
        const int month = MonthOfLetter(monthLetter);
        const QString monthText = month == 0 ? QString() : QString::asprintf("%02d", month);
        *out = QLatin1String(prefix) + year + monthText;
        return true;
    };
    if (code.size() == 3 && code[0] == QLatin1Char('B'))
        return rolling(code[1], code[2], "UKOil");
    if (code.size() == 4 && code.startsWith(QLatin1String("CL")))
        return rolling(code[2], code[3], "USOil");
    static const std::array<const char*, 12> indexNames = {"HK50", "JPN225", "SP500", "DJ30", "Tech100", "CIF",
                                                            "CHINA300", "HSI", "HS50", "SSI", "ES", "YM"};
    // An index name anywhere in the text is enough. The code itself is then the contract code,
    // already copied to out at the top.
    for (const char* name : indexNames) {
        if (code.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

bool MakeContractCode(const QString& code, QString* out) { return MakeContractCodeForYear(code, TradeClockYear(), out); }

QString ProductTradeCodeLabel(const SymbolInfo& info, const TradeProduct* product)
{
    if (!product)
        return info.code;
    QString contract;
    // The order of choice is the contract code made from names[2], then the symbol's name after
    // the slash, then the product's own code treated the same way.
    return MakeContractCode(info.names[2], &contract) && !contract.isEmpty()
               ? contract
               : GetNameAfterSlash(product->symbol ? product->symbol->Name : product->code);
}

const TradeProduct* FindTradeProductOfQuoteCode(int32_t codeId)
{
    return GetTradeData()->FindProductBySourceText(CodeIdToString(codeId));
}

QString CodeToCString(const std::string& code) { return code.empty() ? QString() : FromStd(code); }

bool IsQuoteDictionaryLoaded()
{
    return GetData()->Dict().Count() > 0;
}

// ---- display names ----

QString CTradeData::GetProductDisplayName(const TradeProduct* product, int language, bool* found) const
{
    QString result;
    if (!product || !product->symbol)
        return result;
    SymbolInfo entry;
    if (!LookupSymbolInfo(CodeIdFromString(FromStd(product->source)), entry))
        return result;
    // Any language other than 0, 1 and 2 leaves the result empty and still sets found, so callers
    // must expect found with an empty name.
    if (language == 0) {
        result = entry.names[0];
    } else if (language == 1) {
        result = entry.names[1];
    } else if (language == 2) {
        result = entry.names[2];
        // For type 2 the third name is a contract code to be expanded; when no pattern fits, the
        // part of the product name after the slash is shown.
        if (product->symbol->type == 2) {
            QString contract;
            if (MakeContractCode(result, &contract))
                result = contract;
            else
                result = GetNameAfterSlash(FromStd(product->name));
        }
    }
    // found is only ever set to true here. The early returns leave it alone, so the caller has to
    // start it at false.
    if (found)
        *found = true;
    return result;
}

QString CTradeData::GetProductShowNameByLang(int language, const std::string& code) const
{
    bool found = false;
    const std::string mapped = MapCodeAlias(code);
    const TradeProduct* p = GetProductByCode(mapped);
    const QString name = GetProductDisplayName(p, language, &found);
    // Fallbacks in order: the name from the symbol table, the given code if that name is empty,
    // the symbol's name after the slash if there is no table entry, and last the code. The code
    // shown is the caller's, not the mapped one.
    if (found)
        return name.isEmpty() ? FromStd(code) : name;
    if (!mapped.empty() && p && p->symbol)
        return GetNameAfterSlash(p->symbol->Name);
    return CodeToCString(code);
}

QString CTradeData::GetProductShowName(const std::string& code) const
{
    return GetProductShowNameByLang(RuleConfig().language, code);
}

QString CTradeData::GetProductShowNameOf(const QString& code) const { return GetProductShowName(ToStd(code)); }

QString CTradeData::GetProductNames(const std::string& code, QString* simplified, QString* traditional) const
{
    QString english;
    simplified->clear();
    traditional->clear();
    const TradeProduct* p = GetProductByCode(MapCodeAlias(code));
    // Without a product all three names are empty. With one, each blank name is filled with the
    // caller's code below, so an empty result tells that the product is unknown.
    if (!p)
        return english;
    SymbolInfo entry;
    if (p->symbol && LookupSymbolInfo(CodeIdFromString(FromStd(p->source)), entry)) {
        *simplified = entry.names[0];
        *traditional = entry.names[1];
        english = entry.names[2];
    }
    const QString self = FromStd(code);
    for (QString* name : {&english, simplified, traditional}) {
        if (name->isEmpty())
            *name = self;
    }
    return english;
}
