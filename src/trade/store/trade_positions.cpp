// Positions, their display rows, orders, deals, accounts, the login record,
// the per-product position totals and the block table.
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"

#include <algorithm>

// ---- positions ----

void CTradeData::AddPosition(const _st_Data2_Pos* position)
{
    if (!position)
        return;
    // A second record with the same posid is logged and dropped, so the stored one stays. Changes
    // to a known position go through UpdatePosition.
    if (m_positions.count(position->posid)) {
        WriteLog(1, "Error pos info, posid existed, id:%u", position->posid);
        return;
    }
    m_positions.emplace(position->posid, std::make_unique<_st_Data2_Pos>(*position));
}

bool CTradeData::UpdatePosition(uint32_t id, const _st_Data2_Pos* position)
{
    auto it = m_positions.find(id);
    if (it == m_positions.end() || !position)
        return false;
    *it->second = *position;
    return true;
}

bool CTradeData::RemovePosition(uint32_t id) { return m_positions.erase(id) != 0; }

bool CTradeData::GetPosition(const QString& idText, _st_Data2_Pos* out) const
{
    // Ids are compared as text, so only the plain decimal form matches: "7" finds id 7, "007" does
    // not. The scan is linear, unlike the keyed lookup in FindPosition.
    for (const auto& [id, position] : m_positions) {
        if (QString::number(id) == idText) {
            *out = *position;
            return true;
        }
    }
    return false;
}

const _st_Data2_Pos* CTradeData::FindPosition(uint32_t id) const
{
    auto it = m_positions.find(id);
    return it == m_positions.end() ? nullptr : it->second.get();
}

bool CTradeData::CopyPositions(std::map<uint32_t, const _st_Data2_Pos*>* out) const
{
    // With no positions the call returns false and leaves out as it was, so a caller that reuses
    // its map must look at the result. Otherwise out receives borrowed pointers, which end with
    // RemovePosition.
    if (m_positions.empty())
        return false;
    out->clear();
    for (const auto& [id, position] : m_positions)
        out->emplace(id, position.get());
    return true;
}

// ---- position rows ----

void CTradeData::AddPositionRow(std::unique_ptr<QMR7_CHICANG_INDENT> row)
{
    if (!row)
        return;
    auto [it, inserted] = m_positionRows.try_emplace(row->idText, nullptr);
    if (!inserted)
        return;  // the earlier row keeps the id text
    // The product gets its plain pointer while row still owns the object; after the move below,
    // row is null. m_positionRows is the owner, so whatever frees a row must first take it out of
    // product->positionRows.
    if (row->product)
        row->product->positionRows.push_back(row.get());
    it->second = std::move(row);
}

void CTradeData::UpdatePositionRow(const QMR7_CHICANG_INDENT* row)
{
    if (!row)
        return;
    if (QMR7_CHICANG_INDENT* stored = FindPositionRow(row->idText))
        CopyPositionRow(stored, *row);
}

// Copies the values that change while a position is open. idText and product are left alone,
// because the map key and the product's list of rows depend on them.
void CTradeData::CopyPositionRow(QMR7_CHICANG_INDENT* stored, const QMR7_CHICANG_INDENT& row)
{
    stored->lots = row.lots;
    stored->margin = row.margin;
    stored->swap = row.swap;
    stored->carried52 = row.carried52;
    stored->openPrice = row.openPrice;
    stored->openTime = row.openTime;
    stored->commission = row.commission;
    stored->direction = row.direction;
    stored->floatingProfit = row.floatingProfit;
    stored->netProfit = row.netProfit;
    stored->fromPosition93 = row.fromPosition93;
    stored->fromPosition101 = row.fromPosition101;
    stored->fromPosition105 = row.fromPosition105;
    stored->fromPosition121 = row.fromPosition121;
    stored->stoploss = row.stoploss;
    stored->takeprofit = row.takeprofit;
}

QMR7_CHICANG_INDENT* CTradeData::FindPositionRow(const QString& idText) const
{
    auto it = m_positionRows.find(idText);
    return it == m_positionRows.end() ? nullptr : it->second.get();
}

void CTradeData::RemovePositionRow(const QString& idText)
{
    auto it = m_positionRows.find(idText);
    if (it == m_positionRows.end())
        return;
    QMR7_CHICANG_INDENT* row = it->second.get();
    // The product's list is cleared of the pointer before the map frees the row. In the other
    // order the sums over positionRows would read a dead row.
    if (row->product) {
        auto& rows = row->product->positionRows;
        auto pos = std::find(rows.begin(), rows.end(), row);
        if (pos != rows.end())
            rows.erase(pos);
    }
    m_positionRows.erase(it);
}

// Ties rows that were added before their product was known. Rows that already have a product are
// skipped, so a repeated call does not list a row twice and count its lots double.
void CTradeData::RefreshLoginTradeLists()
{
    for (auto& [id, row] : m_positionRows) {
        if (row->product)
            continue;
        // The row's code goes through the alias table first, since products are filed under the
        // mapped code. Rows still without a product wait for the next call.
        if (TradeProduct* p = GetProductByCode(MapCodeAlias(row->code))) {
            row->product = p;
            p->positionRows.push_back(row.get());
        }
    }
}

// ---- orders ----

void CTradeData::SetOrder(const QMR7_DATA_ORDER* order)
{
    if (!order)
        return;
    // operator[] makes an empty slot for a new id. A known order is overwritten in place, so a
    // pointer from FindOrder stays valid and shows the new values until RemoveOrder.
    auto& slot = m_orders[order->id];
    if (slot)
        *slot = *order;
    else
        slot = std::make_unique<QMR7_DATA_ORDER>(*order);
}

void CTradeData::RemoveOrder(uint32_t id) { m_orders.erase(id); }

QMR7_DATA_ORDER* CTradeData::FindOrder(uint32_t id) const
{
    auto it = m_orders.find(id);
    return it == m_orders.end() ? nullptr : it->second.get();
}

// ---- deals ----

const QMR7_DATA_DEAL* CTradeData::FindDeal(uint32_t id) const
{
    const auto it = m_deals.find(id);
    return it == m_deals.end() ? nullptr : it->second.get();
}

bool CTradeData::AddDeal(const QMR7_DATA_DEAL* deal)
{
    if (!deal)
        return false;
    auto [it, inserted] = m_deals.try_emplace(deal->id, nullptr);
    // A repeated id refreshes the stored deal but returns false: true means that the deal is new.
    // Writing in place keeps the pointer in m_dealList valid.
    if (!inserted) {
        *it->second = *deal;
        return false;
    }
    it->second = std::make_unique<QMR7_DATA_DEAL>(*deal);
    m_dealList.push_back(it->second.get());
    return true;
}

// ---- accounts and login record ----

bool CTradeData::UpdateCurrentAccount(const QMR7_ACCOUNT_INFO* account)
{
    // Only a record for the account already in m_account is taken, so news of another account
    // cannot replace the current one.
    if (!account || account->AccID != m_account.AccID)
        return false;
    m_account = *account;
    Changed();
    return true;
}

void CTradeData::SetAccount(const QMR7_ACCOUNT_INFO* account)
{
    if (!account)
        return;
    // Replaces a listed account and ignores an unknown one; this method never makes the list
    // longer.
    for (QMR7_ACCOUNT_INFO& a : m_accounts) {
        if (a.AccID == account->AccID) {
            a = *account;
            return;
        }
    }
}

uint32_t CTradeData::FindAccountInList(uint32_t accountId) const
{
    for (const QMR7_ACCOUNT_INFO& a : m_accounts) {
        if (a.AccID == accountId)
            return accountId;
    }
    // 0 stands for not found, so the result works as a yes or no only for account ids other than
    // 0.
    return 0;
}

void CTradeData::UpdateAccountFromItem(const CItemAccout* item)
{
    if (!item)
        return;
    // AccID is not taken from the item: m_account stays the same account and only its figures and
    // state change.
    m_account.UserID = item->GetUserID();
    m_account.GroupID = item->GetGroupID();
    m_account.Enable = item->GetEnable();
    m_account.closeOnly = item->IsCloseOnly() ? 1 : 0;
    m_account.Balance = item->GetBalance();
    m_account.Credit = item->GetCredit();
    m_account.bonus = item->GetBonus();
    m_account.Equity = item->GetEquity();
    m_account.Margin = item->GetMargin();
    m_account.freeMargin = item->GetFreeMargin();
    m_account.marginLevel = item->GetMarginLevel();
    m_account.Status = item->GetStatus();
    m_account.lastDealId = item->GetLastDealID();
    Changed();
}

void CTradeData::UpdateLoginRecord(const CItemUser* item)
{
    if (!item)
        return;
    m_loginRecord.userId = item->GetID();
    m_loginRecord.uuid = item->GetUUID();
    m_loginRecord.uuTime = item->GetUUTime();
    for (size_t i = 0; i < m_loginRecord.texts20.size(); ++i)
        m_loginRecord.texts20[i] = item->texts[i];
    // One flat text array of the item feeds three places: texts20 from index 0, texts44 from index
    // 5 and text80 from index 13. Resizing either target array shifts which texts are read.
    for (size_t i = 0; i < m_loginRecord.texts44.size(); ++i)
        m_loginRecord.texts44[i] = item->texts[5 + i];
    m_loginRecord.value76 = item->number1;
    m_loginRecord.text80 = item->texts[13];
    m_loginRecord.values84 = {item->number2, item->number3};
    // The bound is the size of the source, so flags92 must have room for at least that many
    // entries.
    for (size_t i = 0; i < item->bytes.size(); ++i)
        m_loginRecord.flags92[i] = item->bytes[i];
}

// ---- product totals ----

void CTradeData::AddProductInfo(const ProductInfo& delta)
{
    auto [it, inserted] = m_productTotals.try_emplace(delta.code, nullptr);
    // The amounts of a delta sit in delta.buy for both directions, and Side picks where they go.
    // Two sell deltas with buy[0] = 2 leave sell[0] = 4 and buy[0] = 0 in the total, given that a
    // new ProductInfo starts at zero.
    if (inserted) {
        it->second = std::make_unique<ProductInfo>();
        it->second->code = delta.code;
        it->second->direction = delta.direction;
        it->second->Side(delta.direction) = delta.buy;
        return;
    }
    auto& side = it->second->Side(delta.direction);
    for (size_t i = 0; i < side.size(); ++i)
        side[i] += delta.buy[i];
}

void CTradeData::DeleteProductInfo(const ProductInfo& delta)
{
    auto it = m_productTotals.find(delta.code);
    if (it == m_productTotals.end())
        return;
    ProductInfo& info = *it->second;
    auto& side = info.Side(delta.direction);
    for (size_t i = 0; i < side.size(); ++i)
        side[i] -= delta.buy[i];
    // Subtracting doubles can leave a tiny rest: 0.3 - 0.1 - 0.2 gives about -2.8e-17. A side
    // whose first amount is not above zero is therefore zeroed as a whole, along with its other
    // sums. The negated test also catches NaN.
    for (auto* s : {&info.buy, &info.sell}) {
        if (!((*s)[0] > 0))
            s->fill(0);
    }
    // With both sides empty the entry goes, and with it the object that FindProductInfoByName
    // hands out. Neither info nor such a pointer may be used afterwards.
    if (!(info.buy[0] > 0) && !(info.sell[0] > 0))
        m_productTotals.erase(it);
}

void CTradeData::ClearOneProductInfo(const std::string& code)
{
    auto it = m_productTotals.find(code);
    if (it == m_productTotals.end())
        return;
    // Zeroes the sums but keeps the entry, so pointers from FindProductInfoByName stay valid here,
    // unlike after DeleteProductInfo.
    it->second->buy.fill(0);
    it->second->sell.fill(0);
}

ProductInfo* CTradeData::FindProductInfoByName(const std::string& code) const
{
    auto it = m_productTotals.find(code);
    return it == m_productTotals.end() ? nullptr : it->second.get();
}

double CTradeData::SumProductInfoAmounts() const
{
    double sum = 0;
    // Buy and sell are added, not netted: 3 bought and 2 sold count as 5.
    for (const auto& [code, info] : m_productTotals)
        sum += info->buy[0] + info->sell[0];
    return sum;
}

void CTradeData::SetBlockTable(const std::map<QString, QString>& table)
{
    if (&table != &m_blockTable)
        m_blockTable = table;
}
