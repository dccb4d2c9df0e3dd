#pragma once
// The quote gallery's live check of the quote list view against a running
// dealer: the view on one list, scrolled so that a row is at the top and
// sorted by a header click, written as DIR/quote-list-live-grid.png and
// (the same list as tiles) DIR/quote-list-live-tiles.png; the rows shown
// are printed (position, code, bid, ask). Returns the exit code.

#include <QString>
#include <QStringList>

struct ReportViewLiveOptions {
    QString outDir;
    QString dealerDir;
    QString account;
    QString password;
    int listKey = 0;  // the tab's list key, decimal or 0x hexadecimal
    int row = 1;      // the row at the top
    int sortColumn = 0;  // grid column whose header is clicked; 0 none
};

// The options of the command line (--dealer, --account, --password, --list,
// --row, --sort); false unless both --dealer and --list are given.
bool ParseReportViewLiveOptions(const QStringList& args, ReportViewLiveOptions& options);
int RunReportViewLiveCheck(const ReportViewLiveOptions& options);
