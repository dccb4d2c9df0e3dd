#pragma once
// The product lists' look and offer, shared by the favourites chooser and
// the product code table: the tab bar's skin colours, a list grid with one
// header row, a product row's colours, the company mode that filters the
// products and the classifications shown even without a tradable code.
// UI thread only.
#include <QFont>

#include <cstdint>
#include <initializer_list>

class CGridCtrl;
class CTabCtlBarEx;

// The [SELECTBLOCK] ids of the currency and the metals classifications:
// their tabs stand even without a tradable code.
inline constexpr int32_t kBlockFx = 525057, kBlockMetals = 525058;

// The company mode of the client configuration widened with its sign: -1
// offers everything.
int64_t ProductCompanyMode();

struct ProductGridColumn {
    int header;  // text id
    int width;
};
void SkinChooserTabs(CTabCtlBarEx* tabs);
void SetupProductGrid(CGridCtrl* grid, const QFont& font, std::initializer_list<ProductGridColumn> columns,
                      int headerHeight);
void ColourProductRow(CGridCtrl* grid, int row);
