/*
 * Holds the single engine pointer; the release store pairs with the acquire load across threads.
 */
#include "data/kline_formulas.h"

#include <atomic>

namespace {
std::atomic<IKLineFormulas*> g_formulas{nullptr};
}

void RegisterKLineFormulas(IKLineFormulas* formulas)
{
    g_formulas.store(formulas, std::memory_order_release);
}

IKLineFormulas* RegisteredKLineFormulas()
{
    return g_formulas.load(std::memory_order_acquire);
}
