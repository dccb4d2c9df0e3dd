#pragma once
// The title strip's product blocks: the favourites block and the market
// blocks that the client configuration names, each holding the tradable
// products of its market twice (by sort key for the menu, by product id to
// name the chart's product), and the product menu made from them. Reads the
// dictionary, the favourites, the trade store and config/ziver.ini.
// UI thread only.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class CPopupMenu;

class ProductBlockLists {
public:
    // 255 the favourites block, else a market key (three market bytes).
    using BlockKey = int;
    static constexpr BlockKey kFavourites = 255;
    static constexpr BlockKey kCodeSetSorted = 0x80302;  // sorted by the market's code set
    static constexpr BlockKey kAboveFavourites = 0x80303;
    static constexpr BlockKey kPaged = 0x80307;
    static constexpr int kPageSize = 50;
    static constexpr int kFavouritesText = 60066;  // the favourites block's name
    static constexpr int kMaxConfiguredBlocks = 1000;  // a guard against a runaway file

    struct OrderedEntry {
        int32_t id = 0;
        QString name;
    };
    struct LookupEntry {
        int64_t sortKey = 0;
        QString name;
    };
    using OrderedList = std::map<int64_t, OrderedEntry>;
    using LookupList = std::map<int32_t, LookupEntry>;

    // The market scope: the current login's account kind; no login yet (0)
    // reads as 1, as the quote list's tabs read it.
    static int MarketScope();
    // Whether the menu leaves the block out under the scope.
    static bool MenuSkipsBlock(int scope, BlockKey key);

    // Creates the configured blocks that are missing (empty); the blocks
    // stay for good.
    void FillBlockList(int scope);
    // Empties every block and fills it again from the stores.
    void BuildProductLists();
    // The stored display name, searching the blocks in key order.
    bool FindName(int32_t id, QString& name) const;
    // One popup per non-empty block in key order (block 0x80303 and the
    // favourites last); the current product checked.
    std::unique_ptr<CPopupMenu> BuildMenu(int scope, int32_t current) const;
    // The products in sort-key order, a page of kPageSize each; every page
    // but the last opens the next from "更多" at its top.
    static std::unique_ptr<CPopupMenu> BuildPagedPopup(const OrderedList& list, int32_t current);

    bool HasBlock(BlockKey key) const { return m_ordered.count(key) != 0; }
    const std::map<BlockKey, OrderedList>& Ordered() const { return m_ordered; }
    const std::map<BlockKey, LookupList>& Lookup() const { return m_lookup; }

private:
    void CreateBlock(BlockKey key);
    // Into both lists of an existing block; a key already there keeps its entry.
    void Insert(BlockKey key, int64_t sortKey, int32_t id, const QString& name);

    std::map<BlockKey, OrderedList> m_ordered;
    std::map<BlockKey, LookupList> m_lookup;
};
