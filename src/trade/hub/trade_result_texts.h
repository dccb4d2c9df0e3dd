#pragma once
// Texts of the gateway's result codes, with the code appended, and price
// comparison at a product's precision.
#include <QString>

#include <functional>
#include <utility>

// Text of a language id, "" when missing. Null means the text library.
using TradeTextLookup = std::function<QString(int id)>;

QString GetTradeErrorText(int code, const TradeTextLookup& lookup = {});
QString FormatTradeError(int code, const TradeTextLookup& lookup = {});
// Short text and detail text.
std::pair<QString, QString> GetTradeErrorTextPair(int code, const TradeTextLookup& lookup = {});

// True when a lies strictly within 10^-(digits+1) of b.
bool IsPriceEqual(int digits, double a, double b);
