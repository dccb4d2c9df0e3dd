#pragma once
// trader-probe kline CODE KIND[/N] COUNT [--count N]: the newest COUNT bars of
// any period as the charts read them from the terminal's bar store (composite
// periods folded from their base period), then, with --count, the newest bar
// again each time a pushed quote moves it, N times.

#include <QString>
#include <QStringList>

namespace probe {

bool IsKLineCommand(const QString& command);
int RunKLineCommand(const QString& dealerDir, const QStringList& args, int count);

}  // namespace probe
