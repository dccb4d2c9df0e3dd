#pragma once
// The web probe's version mode: the login window's version check against a
// dealer folder, in a data folder of its own whose real environment names
// the dealer's web API; prints what the window is handed.
//   web --dealer DIR version
#include <QString>
#include <QStringList>

// dealer is the folder given with --dealer; args the whole command line,
// which holds nothing else.
int RunWebVersionProbe(const QString& dealer, const QStringList& args);
