// The chart gallery: the title strip over a view that stands still (a
// fixed product name, the daily period, candles, not linked).
#include "chart/kline/tools/title_strip_gallery.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/title_strip.h"
#include "chart/kline/tools/gallery_looks.h"
#include "chart/kline/tools/still_chart_view.h"
#include "platform/app_paths.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Ignores every command and answers with constants, so a picture varies only with the page and the
// look.
class TitleStripGalleryChart : public ITitleStripKLine {
public:
    void ScrollHalfRight() override {}
    void ScrollHalfLeft() override {}
    void ZoomOut() override {}
    void ZoomIn() override {}
    void DoubleClickOrigin() override {}
    void SetPeriod(int, int) override {}
    int PeriodCode() const override { return 5; }  // daily
    bool CrossCursor() const override { return false; }
};

struct TitleStripGalleryPage {
    const char* name;
    int mode;
    int width;
};

// The name becomes the file name within a look's directory, so two pages with one name would
// overwrite each other's picture.
constexpr TitleStripGalleryPage kTitleStripGalleryPages[] = {
    {"title-strip-kline-700", 0, 700}, {"title-strip-kline-640", 0, 640},       {"title-strip-kline-600", 0, 600},
    {"title-strip-kline-440", 0, 440}, {"title-strip-timesharing-700", 1, 700}, {"title-strip-timesharing-476", 1, 476},
    {"title-strip-tick-700", 2, 700},  {"title-strip-tick-560", 2, 560},
};

// Indexed by the look's language number, which must stay within 0 to 2; a further language needs
// an entry here.
const char* const kTitleStripGalleryProducts[] = {"伦敦金 现货黄金", "倫敦金 現貨黃金", "London Gold spot"};

}  // namespace

int RunTitleStripGallery(const QString& out)
{
    // The application's data directory points to a temporary one for the run, which keeps the
    // user's own files out of it. The temporary directory is deleted when data goes out of scope.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GalleryCount count;
    ForEachGalleryLook(out, [&](const QString& dir, int, int lang) {
        for (const TitleStripGalleryPage& page : kTitleStripGalleryPages) {
            // Locals are destroyed in reverse order, so the strip and its host go before the view
            // and the chart that the strip was given pointers to.
            StillChartView view;
            view.mode = page.mode;
            TitleStripGalleryChart chart;
            CVirtualScreen host;
            host.resize(page.width, CTitleWnd::kStripHeight);
            host.CreateLayer(0);
            CTitleWnd strip;
            host.AddVirtualWnd(&strip, nullptr, true, paint::Rect());
            strip.SetView(&view);
            strip.SetKLineChart(&chart);
            host.MoveVirtualWnd(&strip, paint::Rect(0, 0, page.width, CTitleWnd::kStripHeight));
            strip.OnSize(page.width, CTitleWnd::kStripHeight);
            strip.SetProductText(QString::fromUtf8(kTitleStripGalleryProducts[lang]));
            strip.UpdateLang();
            strip.SetChartStyleText(0);
            // Lets show() lay out and paint the widget without a window appearing on the screen.
            // The pending events are then processed before the picture is saved.
            host.setAttribute(Qt::WA_DontShowOnScreen);
            host.show();
            QCoreApplication::processEvents();
            count.Save(host, QDir(dir).filePath(QString::fromLatin1(page.name) + QStringLiteral(".png")));
            host.hide();
        }
    });
    platform::SetDataDirForTesting({});
    std::printf("%d title strip pictures in %s\n", count.written, qPrintable(out));
    // A run that wrote nothing fails too, even when no single save failed.
    return count.failed == 0 && count.written > 0 ? 0 : 1;
}
