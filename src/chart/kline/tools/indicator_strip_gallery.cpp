// The chart gallery: the indicator switch strip over a still K-line chart
// (MA on the price pane, KDJ in the selected sub-pane) and the product menu
// of the title strip over fixture stores.
#include "chart/kline/tools/indicator_strip_gallery.h"

#include "app/color/color_manager.h"
#include "chart/kline/indicator_switch_strip.h"
#include "chart/kline/title_strip.h"
#include "chart/kline/tools/gallery_looks.h"
#include "chart/kline/tools/still_chart_view.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "quote/tools/quote_grid_fixture.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <vector>

namespace {

// One picture of the strip: the name becomes the PNG's base name, and the count says how many
// system formulas carry the strip flag.
struct IndicatorStripGalleryPage {
    const char* name;
    int formulas;  // of the first set, in this order
    bool secondSet;
};

// The order matters, because a page shows the leading entries: a count of 5 leaves out BOLL, 6
// shows the whole list. The loop that fills the store runs to a literal 6, which has to match this
// length.
const char* const kIndicatorStripGalleryFormulas[] = {"MA", "KDJ", "MACD", "RSI", "VOL", "BOLL"};

constexpr IndicatorStripGalleryPage kIndicatorStripGalleryPages[] = {
    {"indicator-strip-5", 5, false},
    {"indicator-strip-6", 6, false},
    {"indicator-strip-none", 0, false},
    {"indicator-strip-second-set", 6, true},
};

// The first count system formulas in the first set, MA and BOLL on the
// price pane; the second set holds two formulas of the user's.
void IndicatorStripGalleryFormulas(int count)
{
    // The formula store is shared by the whole program, so it is emptied first; otherwise each
    // page would add to the formulas of the page before.
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    formulas.ClearFormulars();
    for (int i = 0; i < 6; ++i) {
        auto f = std::make_unique<CFormularContent>();
        f->name = QString::fromLatin1(kIndicatorStripGalleryFormulas[i]);
        f->fixed.drawOnMainChart = f->name == QLatin1String("MA") || f->name == QLatin1String("BOLL") ? 1 : 0;
        // All six formulas are stored whatever the count, and only this flag differs. MA and KDJ,
        // which the still chart names as shown, therefore exist even on the page with an empty
        // strip.
        f->fixed.showInKLineStrip = i < count ? 1 : 0;
        formulas.AddFormular(f);
    }
    for (const char* name : {"MYTREND", "MYBAND"}) {
        auto own = std::make_unique<CFormularContent>();
        own->name = QString::fromLatin1(name);
        // Marked as not a system formula and flagged through the intraday setter, unlike the six
        // above, which use the K-line strip flag.
        own->fixed.isSystem = 0;
        own->fixed.drawOnMainChart = own->name == QLatin1String("MYBAND") ? 1 : 0;
        own->SetIntradayStripFlag(1);
        formulas.AddFormular(own);
    }
}

// Each block's popup as a trader sees it opened, side by side under the
// block captions' menu.
QImage ProductMenuPicture(const CPopupMenu& menu)
{
    // The menu is never opened, so it is polished and sized by hand before the grab; otherwise the
    // picture could have the wrong style or size.
    const auto render = [](const CPopupMenu& model) {
        QMenu qmenu;
        model.FillQMenu(&qmenu, nullptr);
        qmenu.ensurePolished();
        qmenu.adjustSize();
        return qmenu.grab().toImage();
    };
    std::vector<QImage> pictures = {render(menu)};
    // Items without a sub-menu give null and are skipped. Only the first level of sub-menus is
    // painted.
    for (int i = 0; i < menu.ItemCount(); ++i)
        if (const CPopupMenu* sub = menu.SubMenu(i))
            pictures.push_back(render(*sub));
    // The width starts with the left margin of 8, and each picture adds its own width plus 8.
    // Pictures 100 and 60 wide make 8 + 108 + 68 = 184 and are drawn at x 8 and 116. The 16 added
    // to the height leaves 8 above and below.
    int width = 8, height = 0;
    for (const QImage& p : pictures) {
        width += p.width() + 8;
        height = std::max(height, p.height());
    }
    QImage out(width, height + 16, QImage::Format_ARGB32);
    out.fill(platform::ToQColor(GetColorManager()->GetColor(CLR_VIEW_BACK)));
    QPainter painter(&out);
    int x = 8;
    for (const QImage& p : pictures) {
        painter.drawImage(x, 8, p);
        x += p.width() + 8;
    }
    return out;
}

}  // namespace

// Each look adds five pictures to one count, four strip pages and one product menu, so two skins
// in three languages make 30. The formula store and the data directory are global, and both are
// put back at the end.
int RunIndicatorStripGallery(const QString& out)
{
    // The stores work in a temporary folder, so the user's own data directory is left alone. The
    // folder is deleted when this object goes out of scope, after the override has been cleared.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GalleryCount count;
    ForEachGalleryLook(out, [&](const QString& dir, int, int lang) {
        for (const IndicatorStripGalleryPage& page : kIndicatorStripGalleryPages) {
            IndicatorStripGalleryFormulas(page.formulas);
            // View, chart and strip are built anew for each page, so a second set chosen on one
            // page does not carry over to the next.
            StillChartView view;
            StillStripChart chart;
            chart.main = {QStringLiteral("MA")};
            chart.active = QStringLiteral("KDJ");
            CVirtualScreen host;
            host.resize(444, 24);
            host.CreateLayer(0);
            CZhiBiaoSwitchWnd strip;
            strip.SetView(&view);
            strip.SetKLineChart(&chart);
            host.AddVirtualWnd(&strip, nullptr, true, paint::Rect(0, 0, 444, 24));
            // A click one pixel to the right of the first set's edge selects the second set. It
            // comes before the list update, so the list is built for the chosen set.
            if (page.secondSet)
                strip.OnLButtonDown(CZhiBiaoSwitchWnd::kFirstSetRight + 1, 1);
            strip.UpdateIndicatorList();
            host.setAttribute(Qt::WA_DontShowOnScreen);
            host.show();
            QCoreApplication::processEvents();
            count.Save(host, QDir(dir).filePath(QString::fromLatin1(page.name) + QStringLiteral(".png")));
            host.hide();
        }

        // The product menu: the installation's blocks over fixture stores.
        quote_fixture::ResetStores();
        // Built inside the callback because the fixture depends on the language, which changes
        // from look to look.
        const quote_fixture::GalleryLists lists = quote_fixture::BuildGalleryStores(lang);
        for (const quote_fixture::Product& p : lists.forex)
            GetData()->FenLei().SaveOneStock(p.key, p.code, p.codeId);
        // The favourites block is looked up by its translated name, so the language has to be set
        // already, as it is inside this callback.
        for (const quote_fixture::Product& p : lists.mixed)
            GetData()->ZiXuan().AddCode(LoadTextRes(ProductBlockLists::kFavouritesText), p.codeId);
        StillChartView view;
        // Takes the first forex product as the current one, so the fixture's list must not be
        // empty.
        view.product = lists.forex[0].codeId;
        CVirtualScreen host;
        host.resize(600, 24);
        CTitleWnd strip;
        strip.SetView(&view);
        host.AddVirtualWnd(&strip, nullptr, true, paint::Rect(0, 0, 600, 24));
        count.Save(ProductMenuPicture(*strip.BuildProductMenu()), QDir(dir).filePath(QStringLiteral("product-menu.png")));
        quote_fixture::ReleaseStores();
    });
    formula::RegisterBarStoreFormulas().ClearFormulars();
    platform::SetDataDirForTesting({});
    std::printf("%d indicator strip and product menu pictures in %s\n", count.written, qPrintable(out));
    // A run that wrote nothing also fails, even when no save reported an error.
    return count.failed == 0 && count.written > 0 ? 0 : 1;
}
