#include "server/price_engine.h"

#include <algorithm>
#include <array>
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
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    const double scale = digits >= 0 && digits <= 10 ? kPowers[digits] : std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

double PriceEngine::WalkPrice(const Product& p, int64_t utc)
{
    // Value noise summed over octaves whose amplitude grows with the square
    // root of their period, as a random walk's spread does. Periods are powers
    // of two: shifts and masks give the cell and its fraction exactly, without
    // a division per octave.
    struct Octaves {
        std::array<double, kOctaves> amplitude{}, inversePeriod{};
        Octaves()
        {
            for (int k = 0; k < kOctaves; ++k) {
                const auto period = static_cast<double>(int64_t{1} << k);
                amplitude[static_cast<std::size_t>(k)] = std::sqrt(period / 86400.0);
                inversePeriod[static_cast<std::size_t>(k)] = 1.0 / period;  // exact: a power of two
            }
        }
    };
    static const Octaves octaves;
    // Callers walk a product's ticks in order: an octave's two grid values
    // change only when its cell does, so the last cells are kept per thread.
    struct Cells {
        uint64_t seed = 0;
        bool valid = false;
        std::array<int64_t, kOctaves> index{};
        std::array<double, kOctaves> a{}, b{};
    };
    thread_local Cells cells;
    const uint64_t seed = SeedOf(p.code);
    if (!cells.valid || cells.seed != seed) {
        cells.seed = seed;
        cells.valid = false;
    }
    std::array<double, kOctaves> a, b;
    for (int k = 0; k < kOctaves; ++k) {
        const int64_t index = utc >> k;  // floor division, also before 1970
        const auto ki = static_cast<std::size_t>(k);
        if (!cells.valid || cells.index[ki] != index) {
            cells.a[ki] = cells.valid && cells.index[ki] + 1 == index ? cells.b[ki] : GridValue(seed, k, index);
            cells.b[ki] = GridValue(seed, k, index + 1);
            cells.index[ki] = index;
        }
        a[ki] = cells.a[ki];
        b[ki] = cells.b[ki];
    }
    cells.valid = true;
    // Summed from local copies, apart from the thread's block, so the sum
    // stays in a register; the order of the additions is the octaves'.
    double w = 0;
    for (std::size_t k = 0; k < kOctaves; ++k) {
        const double frac = static_cast<double>(utc & ((int64_t{1} << k) - 1)) * octaves.inversePeriod[k];
        const double smooth = frac * frac * (3 - 2 * frac);
        w += (a[k] + (b[k] - a[k]) * smooth) * octaves.amplitude[k];
    }
    return p.startPrice * std::exp(0.5 * p.volatility * w);
}

int64_t PriceEngine::GridTime(int64_t utc)
{
    const int64_t r = utc % kQuoteStepSeconds;
    return utc - (r < 0 ? r + kQuoteStepSeconds : r);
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
    if (!fromPath) price = WalkPrice(p, GridTime(table_.LastTradingMoment(p, GridTime(utc))));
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
