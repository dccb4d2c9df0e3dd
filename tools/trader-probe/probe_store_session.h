#pragma once
// The probe's commands on the terminal's stores: the headless store session
// of the data folder, and how they read their arguments and print.

#include <QString>

#include <cstdint>

#include "data/headless_store_session.h"

namespace probe {

using headless::FindProduct;
using headless::NoticeLog;
using headless::ParseNumber;
using headless::StoreSession;

int Fail(const QString& why);
void PrintLine(const QString& line);

}  // namespace probe
