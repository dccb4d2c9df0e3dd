#pragma once
// Prices of the demo dealer: a deterministic walk per product, seeded by its
// code, computed as a pure function of time (the same time gives the same
// price on every run and every server). Outside the product's sessions and on
// holidays the price stands at its last trading moment. A price path set by
// the admin (or a test) overrides the walk over its span and holds its last
// price after it.

#include <cstdint>
#include <map>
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
    explicit PriceEngine(const ProductTable& table) : table_(table) {}

    Quote QuoteAt(const Product& p, int64_t utc) const;
    // The walk alone, unrounded, at a trading moment.
    static double WalkPrice(const Product& p, int64_t utc);

    // Points must be in time order; an empty path removes the override.
    void SetPricePath(const std::string& code, std::vector<PricePoint> points);
    std::vector<PricePoint> PricePath(const std::string& code) const;
    std::map<std::string, std::vector<PricePoint>> AllPricePaths() const;

private:
    const ProductTable& table_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::vector<PricePoint>> paths_;
};

double RoundToDigits(double value, int digits);

}  // namespace dealer
