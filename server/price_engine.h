#pragma once
// Prices of the demo dealer: a deterministic walk per product, seeded by its
// code, computed as a pure function of time (the same time gives the same
// price on every run and every server). Outside the product's sessions and on
// holidays the price stands at its last trading moment. A price path set by
// the admin (or a test) overrides the walk over its span and holds its last
// price after it; a later path takes over from its own time on.

#include <cstdint>
#include <map>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "server/product_table.h"

namespace dealer {

struct Quote {
    double bid = 0;  // sell price
    double ask = 0;  // buy price
    int64_t time = 0;
};

struct PricePoint {
    int64_t time = 0;
    double price = 0;
};

class PriceEngine {
public:
    // The walk moves on a fixed grid of seconds, so a pushed quote, a tick of
    // the history and a fill at the same moment agree. A price path set by
    // the admin applies to the second.
    static constexpr int64_t kQuoteStepSeconds = 5;
    static int64_t GridTime(int64_t utc);

    explicit PriceEngine(const ProductTable& table) : table_(table) {}

    Quote QuoteAt(const Product& p, int64_t utc) const;
    // The walk alone, unrounded, at a trading moment.
    static double WalkPrice(const Product& p, int64_t utc);
    // The price the walk gives at utc, paths aside: the reference an admin
    // path is checked against, which no path can move.
    double ReferencePrice(const Product& p, int64_t utc) const;

    // Replaces the product's path as it stands (a stored path coming back);
    // an empty path removes the override.
    void SetPricePath(const std::string& code, std::vector<PricePoint> points);
    // A new path from now on that never rewrites a price already served:
    // seconds before now keep their prices, the price at now is where the
    // new path stands by then (or the current price when it begins later),
    // and the new points after now follow. False for an empty path.
    bool ContinuePricePath(const Product& p, int64_t now, std::vector<PricePoint> points);
    std::vector<PricePoint> PricePath(const std::string& code) const;
    std::map<std::string, std::vector<PricePoint>> AllPricePaths() const;

    // A product the dealer withdrew is quoted no more: the quote server
    // leaves it out of its pushes. By display code.
    void Withdraw(const std::string& code);
    bool IsWithdrawn(const std::string& code) const;
    std::set<std::string> Withdrawn() const;

private:
    double PriceLocked(const Product& p, int64_t utc) const;

    const ProductTable& table_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::vector<PricePoint>> paths_;
    std::set<std::string> withdrawn_;
};

double RoundToDigits(double value, int digits);

}  // namespace dealer
