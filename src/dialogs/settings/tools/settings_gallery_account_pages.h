#pragma once
// The account summary and contract terms pages of the settings gallery:
// fixture pages, and the pages of a logged-in dealer session.
#include <QString>
#include <QWidget>

#include <memory>

// 0 logged in, 1 not logged in, 2 the equity at the warning and stop-out margins.
std::unique_ptr<QWidget> AccountSummaryGalleryPage(int state);
// 0 one margin level, 1 three levels unfolded, 2 three levels folded.
std::unique_ptr<QWidget> ContractTermsGalleryPage(int state);

// Against the trade store of a logged-in session (GetTradeData() filled by
// the hub): writes outDir/contract-terms-<code>.png for the first product (by
// code) of each symbol group and outDir/account-summary.png, and prints each
// window's rows as "label: value". Returns the number of pictures that could
// not be written.
int RenderDealerAccountPages(const QString& outDir);
