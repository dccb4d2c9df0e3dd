/*
 * Sorts the tradable products into the configured blocks and turns the blocks into the nested
 * product menu. FillBlockList creates empty blocks from the client configuration;
 * BuildProductLists then fills them from the dictionary, the trade store and the favourites,
 * dropping products whose block does not exist, so the blocks must be created first. A block lives
 * in two maps under the same key: the one by sort key feeds BuildMenu, the one by product id
 * answers FindName.
 */
#include "chart/kline/product_block_lists.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_records.h"
#include "ui/controls/popup_menu.h"

#include <vector>

namespace {

constexpr uint32_t kProductBlockMarketMask = 0x00FFFFFF;

void AppendProducts(CPopupMenu& menu, ProductBlockLists::OrderedList::const_iterator from,
                    ProductBlockLists::OrderedList::const_iterator to, int32_t current)
{
    for (auto it = from; it != to; ++it) {
        menu.AppendItem(it->second.id, CPopupMenu::Name{it->second.name}, it->second.id);
        if (it->second.id == current)
            menu.CheckAt(menu.ItemCount() - 1, true);
    }
}

}  // namespace

int ProductBlockLists::MarketScope()
{
    const int kind = GetConfig()->m_nAccountKind[2];
    return kind == 0 ? 1 : kind;
}

// Under scope 3 or 5, for instance, 0x80303 stays while 0x80305 goes; a scope without a case, such
// as 1, hides nothing.
bool ProductBlockLists::MenuSkipsBlock(int scope, BlockKey key)
{
    switch (scope) {
    case 3:
    case 5: return key == 0x80302 || (key >= 0x80304 && key <= 0x80307);
    case 2: return key == 0x80302 || key == 0x80306;
    case 4: return key == 0x80306;
    default: return false;
    }
}

// try_emplace leaves a block that exists untouched, products included, so a second FillBlockList
// loses nothing. Both maps get the key together because HasBlock looks at m_ordered alone.
void ProductBlockLists::CreateBlock(BlockKey key)
{
    m_ordered.try_emplace(key);
    m_lookup.try_emplace(key);
}

void ProductBlockLists::FillBlockList(int scope)
{
    const CClientConfig* config = GetClientConfig();
    const CFenLei& classes = GetData()->FenLei();
    // The numbered entries blockid1, blockid2 and so on are read up to the first gap: an absent
    // entry reads as 0 and ends the list.
    for (int n = 1; n <= kMaxConfiguredBlocks; ++n) {
        const int key = config->ReadInt(QStringLiteral("BLOCK"), QStringLiteral("blockid") + QString::number(n), 0);
        if (key == 0)
            break;
        // The favourites come before the scope and count tests, so scopes 3 and 5 still get this
        // block although they create no market block.
        if (key == kFavourites) {
            CreateBlock(key);
            continue;
        }
        if (key < 0 || (scope != 1 && scope != 2 && scope != 4))
            continue;
        if ((scope == 2 && (key == 0x80302 || key == 0x80306)) || (scope == 4 && key == 0x80306))
            continue;
        if (classes.GetTradableCount(static_cast<uint32_t>(key) & kProductBlockMarketMask) >= 1)
            CreateBlock(key);
    }
}

void ProductBlockLists::Insert(BlockKey key, int64_t sortKey, int32_t id, const QString& name)
{
    auto ordered = m_ordered.find(key);
    auto lookup = m_lookup.find(key);
    if (ordered == m_ordered.end() || lookup == m_lookup.end())
        return;
    // emplace keeps the first entry. The two maps test different keys, the id here and the sort
    // key below.
    lookup->second.emplace(id, LookupEntry{sortKey, name});
    ordered->second.emplace(sortKey, OrderedEntry{id, name});
}

void ProductBlockLists::BuildProductLists()
{
    // Just the products go; the blocks themselves stay, and remain empty when there is no trade
    // store.
    for (auto& [key, list] : m_ordered)
        list.clear();
    for (auto& [key, list] : m_lookup)
        list.clear();
    const CTradeData* trade = GetTradeData();
    if (!trade)
        return;
    CData* data = GetData();
    // The company mode is read once per run; a negative one means every bit.
    const int64_t companyMode = static_cast<int64_t>(GetClientConfig()->GetConfigInt(1));
    const int language = g_nLangIndex;
    MarketCodeSet sortedCodes;
    MarketCodeSet favouriteCodes;
    {
        CMySingleLock lock(&data->Lock());
        sortedCodes = data->FindMarketCodeSet(kCodeSetSorted);
        if (HasBlock(kFavourites))
            favouriteCodes = data->FindMarketCodeSet(kFavourites);
    }

    for (const SymbolInfo& symbol : data->Dict().SymbolsInCodeOrder()) {
        if (!symbol.PassesCompanyTest(companyMode))
            continue;
        const BlockKey block = static_cast<BlockKey>(symbol.MarketKey());
        if (!HasBlock(block))
            continue;
        const TradeProduct* product = trade->FindProductBySource(CodeIdToString(symbol.codeId).toStdString());
        if (!product)
            continue;
        ProductTradeStatus status;
        trade->GetTradeStatus(symbol.codeId, &status);
        if (status.allowed == 0)
            continue;
        // The code orders the products unless the block is 0x80302 and its set holds the code;
        // then the set's value does.
        int64_t sortKey = symbol.codeId;
        if (block == kCodeSetSorted) {
            auto it = sortedCodes.find(symbol.codeId);
            if (it != sortedCodes.end())
                sortKey = it->second;
        }
        Insert(block, sortKey, symbol.codeId, trade->GetProductShowNameByLang(language, product->code.toStdString()));
    }

    if (!HasBlock(kFavourites))
        return;
    std::vector<int32_t> codes;
    data->ZiXuan().GetBlockCodes(LoadTextRes(kFavouritesText), codes);
    const CDict& dict = data->Dict();
    for (int32_t code : codes) {
        // A favourite the dictionary or the trade store lacks is left out.
        const TradeProduct* product =
            dict.HasCode(code) ? trade->FindProductBySource(CodeIdToString(code).toStdString()) : nullptr;
        if (!product)
            continue;
        auto it = favouriteCodes.find(code);
        const int64_t v = it != favouriteCodes.end() ? it->second : code;
        // -1 - v turns the order round, so larger values come first: 7 gives -8 and sorts before
        // 2, which gives -3.
        Insert(kFavourites, -1 - v, code, trade->GetProductShowNameByLang(language, product->code.toStdString()));
    }
}

bool ProductBlockLists::FindName(int32_t id, QString& name) const
{
    for (const auto& [key, list] : m_lookup) {
        auto it = list.find(id);
        if (it != list.end()) {
            name = it->second.name;
            return true;
        }
    }
    return false;
}

std::unique_ptr<CPopupMenu> ProductBlockLists::BuildPagedPopup(const OrderedList& list, int32_t current)
{
    std::vector<std::unique_ptr<CPopupMenu>> pages;
    auto it = list.begin();
    // The pages.empty() test gives an empty list one empty page, so front() below is valid. 120
    // products make pages of 50, 50 and 20.
    while (it != list.end() || pages.empty()) {
        auto end = it;
        for (int i = 0; i < kPageSize && end != list.end(); ++i)
            ++end;
        pages.push_back(std::make_unique<CPopupMenu>());
        AppendProducts(*pages.back(), it, end, current);
        it = end;
    }
    // Each page but the last opens the next one.
    for (size_t i = pages.size() - 1; i > 0; --i)
        pages[i - 1]->InsertPopup(0, QStringLiteral("更多"), std::move(pages[i]));
    // Linking ran from the last page back, so a page already held its successor when it was moved
    // into the page before it.
    return std::move(pages.front());
}

std::unique_ptr<CPopupMenu> ProductBlockLists::BuildMenu(int scope, int32_t current) const
{
    auto menu = std::make_unique<CPopupMenu>();
    const CClientConfig* config = GetClientConfig();
    // The favourites block stays last, block 0x80303 just above it.
    int keptLast = 0;
    for (const auto& [key, list] : m_ordered) {
        if (list.empty() || MenuSkipsBlock(scope, key))
            continue;
        std::unique_ptr<CPopupMenu> popup;
        if (key == kPaged) {
            popup = BuildPagedPopup(list, current);
        } else {
            popup = std::make_unique<CPopupMenu>();
            AppendProducts(*popup, list.begin(), list.end(), current);
        }
        // Keys arrive in ascending order, so 255 goes in first. Example with 255, 0x80302, 0x80303
        // and 0x80304: positions 0, then 1 - 1 = 0, then 2 - 1 = 1, then 3 - 2 = 1, which leaves
        // 0x80302, 0x80304, 0x80303, 255.
        menu->InsertPopup(menu->ItemCount() - keptLast, CPopupMenu::Name{config->GetBlockNameById(key)}, std::move(popup));
        if (key == kFavourites || key == kAboveFavourites)
            ++keptLast;
    }
    return menu;
}
