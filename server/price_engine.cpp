#include "server/price_engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace dealer {
namespace {

uint64_t SplitMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t SeedOf(const std::string& code)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : code) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Uniform in [-1, 1] for one grid point of one octave.
double GridValue(uint64_t seed, int octave, int64_t index)
{
    const uint64_t h = SplitMix(seed ^ SplitMix(static_cast<uint64_t>(octave) * 0x100000001B3ull ^
                                                 static_cast<uint64_t>(index)));
    return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

constexpr int kOctaves = 23;  // 1 s up to about seven weeks

}  // namespace

double RoundToDigits(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

double PriceEngine::WalkPrice(const Product& p, int64_t utc)
{
    // Value noise summed over octaves whose amplitude grows with the square
    // root of their period, as a random walk's spread does.
    const uint64_t seed = SeedOf(p.code);
    double w = 0;
    for (int k = 0; k < kOctaves; ++k) {
        const int64_t period = int64_t{1} << k;
        const int64_t index = utc >= 0 ? utc / period : -((-utc + period - 1) / period);
        const double frac = static_cast<double>(utc - index * period) / static_cast<double>(period);
        const double a = GridValue(seed, k, index), b = GridValue(seed, k, index + 1);
        const double smooth = frac * frac * (3 - 2 * frac);
        w += (a + (b - a) * smooth) * std::sqrt(static_cast<double>(period) / 86400.0);
    }
    return p.startPrice * std::exp(0.5 * p.volatility * w);
}

Quote PriceEngine::QuoteAt(const Product& p, int64_t utc) const
{
    double price = 0;
    bool fromPath = false;
    {
        std::shared_lock lock(mutex_);
        auto it = paths_.find(p.code);
        if (it != paths_.end() && !it->second.empty() && utc >= it->second.front().time) {
            const std::vector<PricePoint>& path = it->second;
            auto next = std::upper_bound(path.begin(), path.end(), utc,
                                         [](int64_t t, const PricePoint& pt) { return t < pt.time; });
            if (next == path.end()) {
                price = path.back().price;
            } else {
                const PricePoint& a = *(next - 1);
                const PricePoint& b = *next;
                price = a.price + (b.price - a.price) * static_cast<double>(utc - a.time) /
                                      static_cast<double>(b.time - a.time);
            }
            fromPath = true;
        }
    }
    if (!fromPath) price = WalkPrice(p, table_.LastTradingMoment(p, utc));
    Quote q;
    q.time = utc;
    q.bid = RoundToDigits(price, p.digits);
    q.ask = RoundToDigits(q.bid + p.spread * p.point(), p.digits);
    return q;
}

void PriceEngine::SetPricePath(const std::string& code, std::vector<PricePoint> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const PricePoint& a, const PricePoint& b) { return a.time < b.time; });
    // Two points at one time would divide by zero: the later one wins.
    std::vector<PricePoint> unique;
    for (const PricePoint& pt : points) {
        if (!unique.empty() && unique.back().time == pt.time) unique.back() = pt;
        else unique.push_back(pt);
    }
    std::unique_lock lock(mutex_);
    if (unique.empty()) paths_.erase(code);
    else paths_[code] = std::move(unique);
}

std::vector<PricePoint> PriceEngine::PricePath(const std::string& code) const
{
    std::shared_lock lock(mutex_);
    auto it = paths_.find(code);
    return it == paths_.end() ? std::vector<PricePoint>{} : it->second;
}

std::map<std::string, std::vector<PricePoint>> PriceEngine::AllPricePaths() const
{
    std::shared_lock lock(mutex_);
    return paths_;
}

}  // namespace dealer
