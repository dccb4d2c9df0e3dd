#pragma once
// The quote-store commands of trader-probe, answered from the terminal's
// quote store bound to the dealer (no account):
//   watch CODE... [--count N]   subscribes and prints each product's quote as
//                               the store's twice-a-second flush reports it
//   page KEY COLUMN ORDER       one classification page, sorted as the lists sort it

#include <QString>
#include <QStringList>

namespace probe {

bool IsQuoteStoreCommand(const QString& command);
// count > 0 ends `watch` after that many printed changes. Returns the exit code.
int RunQuoteStoreCommand(const QString& dealerDir, const QStringList& args, int count);

}  // namespace probe
