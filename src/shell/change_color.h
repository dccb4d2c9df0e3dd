#pragma once
// The colour of a signed amount (equity change, floating profit): the rise
// colour above +0.001, the fall colour below -0.001 (compared in single
// precision, so amounts that only differ by rounding noise stay neutral),
// else the neutral text colour; rise and fall follow the user's up/down
// colour mode. The mini window and the trade panel colour amounts with it.
#include "platform/colorref.h"

COLORREF GetChangeColor(double value);
