// The intraday gallery's tick-list page pages: the page of XAUUSD (with
// its trade symbol) showing the quick-trade panel over the small list, and
// switched to the full list, at the terminal's default column size.
#include "chart/intraday/tick_list_view.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "chart/intraday/tools/tick_list_gallery.h"
#include "chart/kline/tools/gallery_looks.h"
#include "data/market_stores.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr int kTickViewColumnWidth = 300;
constexpr int kTickViewPageHeight = 700;
constexpr int kTickViewFullWidth = 1000;

void SaveTickViewPage(bool full, const QString& path, GalleryCount& count)
{
    using namespace quick_trade_fixture;
    InstallSymbol(GoldSymbol());
    const int width = full ? kTickViewFullWidth : kTickViewColumnWidth;
    QWidget parent;
    parent.resize(width, kTickViewPageHeight);
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    // Market data is on, as after the terminal's login: the small list is active.
    GetState()->m_bDataEnabled = 1;
    {
        CFenbiView view;
        view.Create(&parent, QRect(0, 0, width, kTickViewPageHeight));
        view.SetProductWithKey(kKindOne, 0);
        if (full)
            view.SetMode(CFenbiView::kModeFull);
        parent.show();
        QCoreApplication::processEvents();
        count.Save(parent, path);
    }
    QCoreApplication::processEvents();  // the page commands the view posted
    GetState()->m_bDataEnabled = 0;
    RemoveSymbol();
}

}  // namespace

void SaveTickListViewPages(const QString& dir, GalleryCount& count)
{
    SaveTickViewPage(false, QDir(dir).filePath(QStringLiteral("tickview-small.png")), count);
    SaveTickViewPage(true, QDir(dir).filePath(QStringLiteral("tickview-full.png")), count);
}
