#pragma once
// Texts of the dealer's result codes, with the code appended, and price
// comparison at a product's precision.
#include <QString>

// The words of a result code (a refused login, order, close, cancel or stop
// change) followed by "(code)", in a language index (0 simplified, 1
// traditional Chinese, 2 English; -1 the text library's current one). A code
// the dealer's table lacks reads "the dealer refused the request (code N)".
QString GetTradeErrorText(int code, int lang = -1);
QString FormatTradeError(int code, int lang = -1);

// True when a lies strictly within 10^-(digits+1) of b.
bool IsPriceEqual(int digits, double a, double b);
