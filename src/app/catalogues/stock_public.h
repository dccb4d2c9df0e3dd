#pragma once
// CStockPublic: the catalogues of list columns (which columns a kind of
// product list may show, under which caption) and the default column lists
// (which it shows, how wide). A list id is a market key: bits 16-23 its
// market kind, 0xFF the favourites. UI thread only.

#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

using ColumnMap = std::map<int, QString>;
using ColumnList = std::vector<CataloguePair>;  // (column id, width)

class CStockPublic {
public:
    enum Catalogue { CAT_FULL, CAT_KIND1, CAT_KIND2, CAT_KIND3, CAT_KIND4, CAT_80303, CAT_80304, CAT_KIND8, CAT_OTHER,
                     CAT_COUNT };
    enum List { LIST_KIND1, LIST_KIND2, LIST_KIND3, LIST_KIND4, LIST_80303, LIST_80304, LIST_KIND8, LIST_OTHER,
                LIST_COUNT };

    virtual ~CStockPublic() = default;

    void Init();
    void LoadColumnCatalogues();
    // Empties everything and deletes the singleton.
    void Clear();

    const ColumnMap& GetColumnMap(int listId) const;
    QString GetColumnName(int listId, int columnId) const;
    int GetColumnIdByName(const QString& caption) const;
    void SetColumnWidth(int columnId, int width, int listId);

    ColumnList& GetColumnList(int listId);
    // Replaces the column list kept for the list id's kind.
    void SetListColumns(int listId, const ColumnList& list);
    // Fits a column list to a client width W. With S the sum of the widths,
    // D the sum of the default widths and m the column count: a list wider
    // than W and than D gets the defaults plus (W - D) / m each (nothing
    // added when W <= D); a list narrower than W grows by (W - S) / m each.
    // False (nothing changed) when m or W is 0 or neither applies.
    static bool FitColumns(ColumnList& list, int width);
    static int DefaultColumnWidth(int columnId);
    ColumnList& ListAt(List list) { return m_lists[list]; }
    const ColumnMap& CatalogueAt(Catalogue c) const { return m_catalogues[c]; }

    static Catalogue CatalogueOf(int listId);
    static List ListOf(int listId);

    // Store blobs 108..113: a stored list replaces its target (not when
    // missing or shorter than one record).
    void LoadCataloguePairs(IConfigStore& store, int type);
    // Writes the blobs of the markets in marketKeys, in their order.
    void SaveCataloguePairs(IConfigStore& store, const std::vector<int32_t>& marketKeys) const;

private:
    std::array<ColumnMap, CAT_COUNT> m_catalogues;
    std::array<ColumnList, LIST_COUNT> m_lists;
};

CStockPublic* GetStockPublic();
