#pragma once
// The draw probe's "convert" and "roundtrip" commands (the arguments after the
// command); the exit code.

#include <QString>
#include <QStringList>

int RunDrawProbeConversion(const QString& command, QStringList args);
