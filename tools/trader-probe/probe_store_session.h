#pragma once
// The probe's commands on the terminal's stores: the headless store session
// of the data folder, and how they read their arguments and print.

#include <QString>

#include <cstdint>

#include "data/headless_store_session.h"

struct SymbolInfo;

namespace probe {

using headless::NoticeLog;
using headless::StoreSession;

// A code text ("XAUUSD") or a code id (decimal or 0x hex); false when the
// dictionary does not know it.
bool FindProduct(const QString& text, SymbolInfo& out);
// A number in decimal or 0x hex.
bool ParseNumber(const QString& text, int64_t& out);

int Fail(const QString& why);
void PrintLine(const QString& line);

}  // namespace probe
