#pragma once
// The quote-store commands of trader-probe, answered from the terminal's
// quote store bound to the dealer (no account):
//   watch CODE... [--count N]   subscribes and prints each product's quote as
//                               the store's twice-a-second flush reports it
//   page KEY COLUMN ORDER [--start N] [--count N]
//                               one classification page, sorted as the lists
//                               sort it: N rows (all, at most 500, by default)
//                               from list position N + 1

#include <QString>
#include <QStringList>

namespace probe {

bool IsQuoteStoreCommand(const QString& command);
// count > 0 ends `watch` after that many printed changes and sets the rows
// of `page`; start is the page's first position. Returns the exit code.
int RunQuoteStoreCommand(const QString& dealerDir, const QStringList& args, int count, int start);

}  // namespace probe
