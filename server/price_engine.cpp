#include "server/price_engine.h"

#include <algorithm>
#include <optional>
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

namespace {

// The path's price at utc, or nothing before its first point.
std::optional<double> PathPrice(const std::vector<PricePoint>& path, int64_t utc)
{
    if (path.empty() || utc < path.front().time) return std::nullopt;
    auto next = std::upper_bound(path.begin(), path.end(), utc,
                                 [](int64_t t, const PricePoint& pt) { return t < pt.time; });
    if (next == path.end()) return path.back().price;
    const PricePoint& a = *(next - 1);
    const PricePoint& b = *next;
    return a.price + (b.price - a.price) * static_cast<double>(utc - a.time) / static_cast<double>(b.time - a.time);
}

// In time order; of two points at one time (which would divide by zero) the
// later one wins.
std::vector<PricePoint> InTimeOrder(std::vector<PricePoint> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const PricePoint& a, const PricePoint& b) { return a.time < b.time; });
    std::vector<PricePoint> unique;
    for (const PricePoint& pt : points) {
        if (!unique.empty() && unique.back().time == pt.time) unique.back() = pt;
        else unique.push_back(pt);
    }
    return unique;
}

}  // namespace

double PriceEngine::PriceLocked(const Product& p, int64_t utc) const
{
    auto it = paths_.find(p.code);
    if (it != paths_.end())
        if (const std::optional<double> price = PathPrice(it->second, utc)) return *price;
    return ReferencePrice(p, utc);
}

double PriceEngine::ReferencePrice(const Product& p, int64_t utc) const
{
    return WalkPrice(p, GridTime(table_.LastTradingMoment(p, GridTime(utc))));
}

Quote PriceEngine::QuoteAt(const Product& p, int64_t utc) const
{
    double price = 0;
    {
        std::shared_lock lock(mutex_);
        price = PriceLocked(p, utc);
    }
    Quote q;
    q.time = utc;
    q.bid = RoundToDigits(price, p.digits);
    q.ask = RoundToDigits(q.bid + p.spread * p.point(), p.digits);
    return q;
}

void PriceEngine::SetPricePath(const std::string& code, std::vector<PricePoint> points)
{
    std::vector<PricePoint> path = InTimeOrder(std::move(points));
    std::unique_lock lock(mutex_);
    if (path.empty()) paths_.erase(code);
    else paths_[code] = std::move(path);
}

bool PriceEngine::ContinuePricePath(const Product& p, int64_t now, std::vector<PricePoint> points)
{
    const std::vector<PricePoint> asked = InTimeOrder(std::move(points));
    if (asked.empty()) return false;
    std::unique_lock lock(mutex_);
    // Every second before now stays as it was served: the earlier path's
    // points before now, pinned by its price one second before now, or the
    // walk when no path had begun.
    std::vector<PricePoint> path;
    auto it = paths_.find(p.code);
    if (it != paths_.end() && !it->second.empty() && it->second.front().time < now) {
        for (const PricePoint& pt : it->second)
            if (pt.time < now - 1) path.push_back(pt);
        path.push_back({now - 1, *PathPrice(it->second, now - 1)});
    }
    // From now on: where the asked path stands when it has begun by now (a
    // jump at now), else from the current price on to its first point.
    const std::optional<double> begun = PathPrice(asked, now);
    path.push_back({now, begun ? *begun : RoundToDigits(PriceLocked(p, now), p.digits)});
    for (const PricePoint& pt : asked)
        if (pt.time > now) path.push_back(pt);
    paths_[p.code] = std::move(path);
    return true;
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

void PriceEngine::Withdraw(const std::string& code)
{
    std::unique_lock lock(mutex_);
    withdrawn_.insert(code);
}

bool PriceEngine::IsWithdrawn(const std::string& code) const
{
    std::shared_lock lock(mutex_);
    return withdrawn_.count(code) != 0;
}

std::set<std::string> PriceEngine::Withdrawn() const
{
    std::shared_lock lock(mutex_);
    return withdrawn_;
}

}  // namespace dealer
