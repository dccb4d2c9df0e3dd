#include "trade/trade_hub_standin.h"
