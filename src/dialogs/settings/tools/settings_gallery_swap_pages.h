#pragma once
// The swap report's pages of the settings gallery: fixture pages, and the report
// queried from a running dealer.
#include <QString>
#include <QWidget>

#include <memory>

// 0 with a page of rows, 1 busy with no rows yet.
std::unique_ptr<QWidget> SwapReportGalleryPage(int state);

// The report of the last 30 days asked of the dealer whose folder holds
// ports.json and its certificate (the trade session logged in): writes
// outDir/swap-report.png and prints "TotalCount n, page 1/m" and the rows.
// 0 on success.
int RenderDealerSwapReport(const QString& dealerDir, const QString& outDir);
