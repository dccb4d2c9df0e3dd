/*
 * Answers trade questions from a snapshot built out of the store's products, group, rule
 * configuration and aliases. A change in the store calls the hook, which queues one rebuild on the
 * application's event loop; the rebuild fills a new snapshot and swaps it in under the mutex. Each
 * query takes one snapshot and keeps it to the end, so its answers agree with each other even if a
 * newer one is swapped in meanwhile. Symbol dictionary lookups are the exception: they go to the
 * store at the time of the call.
 */
#include "trade/store/trade_side_link_impl.h"

#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"

#include <QCoreApplication>
#include <QMetaObject>

// The snapshot starts as an empty object rather than null, so queries need no null check before
// the first publish.
TradeSideLink::TradeSideLink(CTradeData* store)
    : m_store(store), m_snapshot(std::make_shared<TradeLinkSnapshot>()), m_alive(std::make_shared<bool>(true))
{
    // Nothing is known before the first change: the configuration may not
    // be loaded yet.
    m_store->SetChangeHook([this] { MarkChanged(); });
}

// Must run on the thread of the application's event loop: the alive flag is a plain bool that a
// queued publish reads there.
TradeSideLink::~TradeSideLink()
{
    *m_alive = false;
    // The hook captures this and would dangle if the store outlived the link.
    m_store->SetChangeHook({});
}

void TradeSideLink::Publish()
{
    // Cleared before the store is read, so a change reported during the build queues another
    // publish instead of being lost.
    m_publishPending = false;
    auto snap = std::make_shared<TradeLinkSnapshot>();
    const TradeRuleConfig config = m_store->RuleConfig();
    snap->groupKnown = IsGroupKnown();
    snap->groupKind = GetAccountGroupKind();
    snap->companyMode = config.companyMode;
    snap->demo = config.demo;
    const QString currency = m_store->GetCurrentGroup().Currency;
    snap->accountCurrency = currency.isEmpty() ? QStringLiteral("USD") : currency;
    for (const auto& [source, p] : m_store->ProductsBySource()) {
        TradeLinkSnapshot::Product entry;
        TradeProductInfo& info = entry.info;
        // A product without a symbol is still published, with symbolPresent false and default
        // digits and spreads.
        if (const QMR7_DATA_SYMBOL* s = p->symbol) {
            info.symbolPresent = true;
            info.digits = s->Digits;
            info.bidSpread = s->spread;
            info.askSpread = s->spread2;
            info.typeByte = s->type;
            entry.tradeState = s->uTradeState;
        }
        info.displayName = m_store->GetProductShowNameByLang(config.language, p->code.toStdString());
        info.currencyKind = GetUsdQuoteKind(p->symbol);
        snap->productsBySource.emplace(QString::fromStdString(source), std::move(entry));
    }
    // Runs once the map is complete. The index holds pointers to its entries, which a std::map
    // keeps in place.
    for (const auto& [source, entry] : snap->productsBySource) {
        const int32_t id = CodeIdFromString(source);
        // Only a source that survives the trip to an id and back is indexed, so other text cannot
        // claim an id. A six-letter source such as XAUUSD is reachable by source only.
        if (source.size() <= 4 && CodeIdToString(id) == source)
            snap->productsByCodeId.emplace(id, &entry);
    }
    snap->aliases = m_store->AliasTable();
    // The lock covers just the pointer swap; readers still holding the old snapshot keep it alive.
    std::lock_guard lock(m_mutex);
    m_snapshot = std::move(snap);
}

void TradeSideLink::MarkChanged()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        Publish();
        return;
    }
    // exchange returns the previous value, so a burst of changes queues a single publish.
    if (m_publishPending.exchange(true))
        return;
    // The queued call can outlive this object, so it holds a weak pointer and checks it before
    // touching this.
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        app,
        [this, alive] {
            if (auto a = alive.lock(); a && *a)
                Publish();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<const TradeLinkSnapshot> TradeSideLink::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_snapshot;
}

// In group kind 1 the name is the code id's own text, otherwise the dictionary's code. With no
// name the result is false and out is untouched.
bool TradeSideLink::GetCodeTradeStatus(int32_t codeId, TradeCodeStatus& out) const
{
    const auto snap = Snapshot();
    SymbolInfo entry;
    const bool found = m_store->LookupSymbolInfo(codeId, entry);
    QString name;
    if (snap->groupKnown && snap->groupKind == 1)
        name = CodeIdToString(codeId);
    else if (found)
        name = entry.code;
    if (name.isEmpty())
        return false;
    const bool offered = !found || entry.PassesCompanyTest(snap->companyMode);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    // Only the part after the first slash is kept: "ABC/XYZ" gives "XYZ".
    out.tradeName = slash < 0 ? name : name.mid(slash + 1);
    out.digits = found ? entry.digits : 2;
    out.allowed = false;
    // Trading is allowed only if the dictionary knows the code, a product with a symbol exists for
    // it and the company test passes. The product's digits then replace the dictionary's.
    const TradeLinkSnapshot::Product* product = found ? snap->FindByCodeId(entry.codeId) : nullptr;
    if (product && product->info.symbolPresent) {
        out.digits = product->info.digits;
        out.allowed = offered;
    }
    static const int32_t kClosedToDemo = CodeIdFromString(QStringLiteral("121"));
    // Comes last so that it overrides whatever was decided above for a demo account.
    if (snap->demo && codeId == kClosedToDemo)
        out.allowed = false;
    return true;
}

// One step only: the alias found is not looked up again, and a code without an alias comes back
// unchanged.
QString TradeSideLink::MapCodeAlias(const QString& code) const
{
    if (code.isEmpty())
        return code;
    const auto snap = Snapshot();
    auto it = snap->aliases.find(code.toStdString());
    return it == snap->aliases.end() ? code : QString::fromStdString(it->second);
}

bool TradeSideLink::GetProductOfSource(const QString& sourceCode, TradeProductInfo& out) const
{
    const auto snap = Snapshot();
    auto it = snap->productsBySource.find(sourceCode);
    if (it == snap->productsBySource.end())
        return false;
    // Copied out, because the snapshot may be released when this returns.
    out = it->second.info;
    return true;
}

// 0 means no quote code is known, which includes the time before the group is known.
int32_t TradeSideLink::GetQuoteCodeId(const QString& productCode) const
{
    const auto snap = Snapshot();
    if (!snap->groupKnown)
        return 0;
    if (snap->groupKind == 1)
        return CodeIdFromString(productCode);
    if (productCode.isEmpty())
        return 0;
    SymbolInfo entry;
    return m_store->LookupSymbolByName(productCode, entry) ? entry.codeId : 0;
}

QString TradeSideLink::GetAccountCurrency() const { return Snapshot()->accountCurrency; }

int TradeSideLink::GetQuoteDisplayDigits(int32_t quoteCodeId) const
{
    const auto snap = Snapshot();
    SymbolInfo entry;
    const bool found = m_store->LookupSymbolInfo(quoteCodeId, entry);
    if (found) {
        for (const char* code : {"XAUUSD", "CLWTI", "USDX", "LLG"}) {
            if (entry.code == QLatin1String(code))
                return 2;
        }
    }
    int digits = found ? entry.digits : 2;
    const TradeLinkSnapshot::Product* product = snap->FindByCodeId(quoteCodeId);
    // The product's digits take precedence over the dictionary's. One is then taken off, with a
    // floor of 1: 5 gives 4, and 0 gives 1.
    if (product && product->info.symbolPresent)
        digits = product->info.digits;
    return digits - 1 <= 0 ? 1 : digits - 1;
}

// The leading :: is needed; without it the name would resolve to this member.
bool TradeSideLink::MakeContractCode(const QString& code, QString& out) const { return ::MakeContractCode(code, &out); }

void TradeSideLink::OnMarketServerTime(int64_t serverTime)
{
    SetTradeServerTime(serverTime);
    m_store->SetServerTime(serverTime);
}
