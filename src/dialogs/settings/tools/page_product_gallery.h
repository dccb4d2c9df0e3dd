#pragma once
// The settings gallery's pages of the page manager and the product table:
// fixture pages and stores, and the product table against a dealer.
// UI thread only.

#include <QWidget>

#include <memory>

class SettingsDealerSession;

// The page manager over a hidden main view holding four saved pages.
std::unique_ptr<QWidget> PageManagerGalleryPage(bool saveMode);
// The product table (mode -1) or the chooser (mode 2) over fixture stores of
// the shipped sectors, filled at the first call.
std::unique_ptr<QWidget> ProductTableGalleryPage(int mode);

// product-table-<sector key>.png of every sector and each page's rows
// ("code name initials") on standard output; 0 when every picture was written.
int RenderProductTableDealerPages(SettingsDealerSession& session, const QString& outDir);
