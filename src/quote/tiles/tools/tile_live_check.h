#pragma once
// The quote gallery's live check of the tiles: against a running dealer, the
// currency list's tiles with live quotes (DIR/tiles-live.png) and, with a
// product code, one click on that tile's buy button in one-click mode (for
// the run only, no settings file written), printing the dealer's answer:
// the new position or the refusal text. Returns the process's exit code.

#include <QString>

struct TileLiveOptions {
    QString outDir;
    QString dealerDir;
    QString account;
    QString password;
    QString buyCode;  // empty: pictures only
    double lots = 0.1;
};

int RunTileLiveCheck(const TileLiveOptions& options);
// The options of the command line (--dealer, --account, --password, --buy,
// --lots); false when --dealer is absent.
bool ParseTileLiveOptions(const QStringList& args, TileLiveOptions& options);
