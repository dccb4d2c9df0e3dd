#pragma once
// The web probe's dealer mode: logs the trading module in to a dealer folder and
// runs the hub's report windows against it.
// --lang picks the terminal's language (0 simplified, 1 traditional Chinese, 2 English).
//   web --dealer DIR --account A --password P report KIND [--click CSS] [--shot PNG]
//   web --dealer DIR --account A --password P trade-record
//   web --dealer DIR --account A --password P account CODE
//   web --dealer DIR --account A --password P messages
//   web --dealer DIR --account A --password P popup [--shot PNG]
#include <QStringList>

int RunWebDealerProbe(const QStringList& args);
