#pragma once
// The login gallery's pages of the server speed-test dialog (fixture
// results) and of the connection balloon in three link states.
#include <QString>

// Writes DIR/<dark|white>/<language>/speed-test.png and net-tip-*.png;
// the number written, failures added to *failed.
int WriteSpeedTestPages(const QString& out, int* failed);
