/*
 * Stops the build if KLineItem ever loses its trivial copy.
 */
#include "data/kline_item.h"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<KLineItem>, "bars are copied byte by byte");
