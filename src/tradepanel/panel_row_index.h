#pragma once
// Where a trade panel row is, by its key, without a search: rows are only
// ever inserted at the top, so a row's index is one plus the number of live
// rows inserted after it, counted in a Fenwick tree over insertion numbers.
// Rows are also grouped by product and by conversion quote, so a quote finds
// its rows directly. UI thread only.
#include <QHash>
#include <QString>

#include <cstdint>
#include <unordered_set>
#include <string>
#include <unordered_map>
#include <vector>

class PanelRowIndex {
public:
    void Clear();
    int Size() const { return live_; }

    // A row for `key` at the top (row 1); a key already held moves there.
    void InsertTop(const QString& key, const std::string& product, uint32_t conversionId = 0);
    bool Remove(const QString& key);
    // The grid row of the key (header row 0 above), -1 when not held.
    int RowOf(const QString& key) const;
    bool Contains(const QString& key) const { return entries_.count(key) != 0; }
    // Keys of a product's rows and of the rows converting through a quote, in no order.
    const std::unordered_set<QString>& KeysOfProduct(const std::string& product) const;
    const std::unordered_set<QString>& KeysOfConversion(uint32_t conversionId) const;
    // Every key, top row first.
    std::vector<QString> KeysInRowOrder() const;

private:
    struct Entry {
        int seq = 0;
        std::string product;
        uint32_t conversionId = 0;
    };
    void Add(int seq, int delta);
    int CountUpTo(int seq) const;  // live rows with insertion numbers 1..seq
    void Renumber();               // live rows to 1..n, room doubled

    std::unordered_map<QString, Entry> entries_;
    std::vector<QString> keyOfSeq_;  // index seq; empty when not live
    std::vector<int> tree_;          // Fenwick tree, index 1..capacity
    int next_ = 1;
    int live_ = 0;
    std::unordered_map<std::string, std::unordered_set<QString>> byProduct_;
    std::unordered_map<uint32_t, std::unordered_set<QString>> byConversion_;
};
