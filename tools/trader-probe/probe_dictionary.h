#pragma once
// The store commands of trader-probe: the terminal's market-data store bound
// to the dealer through its callback object, answering from the stores.
//   dict          every product of the dictionary, in code-id order
//   search TEXT   the products the keyboard search finds for TEXT

#include <QString>
#include <QStringList>

namespace probe {

bool IsDictionaryCommand(const QString& command);
// language: 0 simplified Chinese, 1 traditional Chinese, 2 English names.
// Returns the exit code.
int RunDictionaryCommand(const QString& dealerDir, const QStringList& args, int language);

}  // namespace probe
