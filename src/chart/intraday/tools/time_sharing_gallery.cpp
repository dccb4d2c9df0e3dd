// The intraday gallery: the time-sharing chart of one 24-hour day with MA
// on the prices and VOL and MACD below, six days, every formula kind of the
// pages (MA and BOLL overlaid; VOL, MACD, KDJ, RSI), the anti-aliased lines
// of option [292], and the four combinations of the price-tag options [286]
// and [290], the cross cursor with its labels and data box on either side,
// the sub-pane title buttons (a released check box, a framed name) and a
// picked formula's marks, in both skins and the three languages.
#include "chart/intraday/tools/time_sharing_gallery.h"

#include "chart/intraday/time_sharing_wnd.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "chart/kline/tools/gallery_looks.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "ui/controls/indicator_table.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1332;
constexpr int kHeight = 700;
constexpr int kTagWidth = 660;
constexpr int kTagHeight = 300;

struct ChartLook {
    int days = 1;
    int paneCount = 3;
    std::vector<const char*> subFormulas = {"VOL", "MACD"};
    std::vector<const char*> mainFormulas = {"MA"};
    int antialias = 0;
};

using Charts = std::vector<std::unique_ptr<CFenShiWnd>>;

CFenShiWnd& AddChart(CVirtualScreen& host, Charts& charts, const paint::Rect& rect, const ChartLook& look)
{
    charts.push_back(std::make_unique<CFenShiWnd>());
    CFenShiWnd& chart = *charts.back();
    host.AddVirtualWnd(&chart, nullptr, true, rect);
    for (size_t i = 0; i < look.subFormulas.size() && i + 1 < CFenShiWnd::kPaneCount; ++i)
        chart.m_subIndicators[i].name = QString::fromLatin1(look.subFormulas[i]);
    for (int pane = 1; pane < look.paneCount; ++pane)
        chart.SetPaneVisible(pane, 1);
    chart.SetIndicatorOverlay(look.mainFormulas.size() > 1 ? 1 : 0);
    chart.m_nDayCount = look.days;
    chart.SetProduct(time_sharing_fixture::kCode, true);
    chart.SetActive(true);
    for (const char* name : look.mainFormulas)
        chart.SetIndicator(QString::fromLatin1(name));
    return chart;
}

constexpr int kCursorChartHeight = 450;

// The pointer there, as the host reports it.
void PointAt(CFenShiWnd& chart, int x, int y)
{
    chart.OnMouseEnter();
    chart.OnMouseMove(x, y);
}

void SetMacdParameters()
{
    CFormularContent* macd = GetData()->KLineData().FindFormular(QStringLiteral("MACD"));
    if (!macd)
        return;
    const float defaults[3] = {12.0f, 26.0f, 9.0f};
    macd->fixed.paramCount = 3;
    const char* names[3] = {"SHORT", "LONG", "MID"};
    for (int i = 0; i < 3; ++i) {
        macd->fixed.paramDefault[i] = defaults[i];
        macd->paramNames[i] = QString::fromLatin1(names[i]);
    }
}

struct Page {
    QString name;
    int width, height;
    std::function<void(CVirtualScreen&, Charts&)> setUp;
};

std::vector<Page> Pages()
{
    const auto whole = [](ChartLook look) {
        return [look](CVirtualScreen& host, Charts& charts) {
            GetConfig()->SetDisplayOption(292, look.antialias);
            AddChart(host, charts, paint::Rect(0, 0, kWidth, kHeight), look);
        };
    };
    std::vector<Page> pages;
    pages.push_back({QStringLiteral("fenshi-day"), kWidth, kHeight, whole({})});
    ChartLook six;
    six.days = 6;
    pages.push_back({QStringLiteral("fenshi-six-days"), kWidth, kHeight, whole(six)});
    ChartLook all;
    all.paneCount = 5;
    all.subFormulas = {"VOL", "MACD", "KDJ", "RSI"};
    all.mainFormulas = {"MA", "BOLL"};
    pages.push_back({QStringLiteral("fenshi-indicators"), kWidth, kHeight, whole(all)});
    ChartLook smooth;
    smooth.antialias = 1;
    pages.push_back({QStringLiteral("fenshi-antialiased"), kWidth, kHeight, whole(smooth)});

    // The cross cursor on two charts: the data box at the left axis, then
    // moved to the right one by a pointer at its side.
    pages.push_back({QStringLiteral("fenshi-cursor"), kWidth, 2 * kCursorChartHeight, [](CVirtualScreen& host, Charts& charts) {
                         GetConfig()->SetDisplayOption(292, 0);
                         ChartLook look;
                         look.paneCount = 2;
                         look.subFormulas = {"VOL"};
                         for (int i = 0; i < 2; ++i) {
                             const int top = i * kCursorChartHeight;
                             CFenShiWnd& chart =
                                 AddChart(host, charts, paint::Rect(0, top, kWidth, top + kCursorChartHeight), look);
                             chart.m_bCrossCursor = true;
                             PointAt(chart, i == 0 ? 700 : 110, chart.GetPlotTop(0) + 120);
                         }
                     }});
    // MACD(12,26,9) with its DEA line released and the pointer on its name.
    pages.push_back({QStringLiteral("fenshi-titles"), kWidth, kHeight, [](CVirtualScreen& host, Charts& charts) {
                         GetConfig()->SetDisplayOption(292, 0);
                         SetMacdParameters();
                         CFenShiWnd& chart = AddChart(host, charts, paint::Rect(0, 0, kWidth, kHeight), ChartLook{});
                         std::vector<PaneTitleButton>& buttons = chart.m_stack[2].buttons;
                         if (buttons.size() < 3)
                             return;
                         chart.OnLButtonDown(buttons[2].left + 5, buttons[2].top + 6);
                         PointAt(chart, buttons[0].left + 8, buttons[0].top + 6);
                     }});
    // MACD picked: its lines marked every 20 minutes.
    pages.push_back({QStringLiteral("fenshi-picked"), kWidth, kHeight, [](CVirtualScreen& host, Charts& charts) {
                         GetConfig()->SetDisplayOption(292, 0);
                         CFenShiWnd& chart = AddChart(host, charts, paint::Rect(0, 0, kWidth, kHeight), ChartLook{});
                         chart.m_nPickedPane = 2;
                         chart.m_pPickedIndicator = &chart.m_subIndicators[1];
                     }});
    return pages;
}

// The four combinations of options [286] and [290], each painted with its
// settings and put into one picture: left to right, top to bottom both set,
// [286] clear, [290] clear, both clear.
void SaveTagsPage(const QString& path, GalleryCount& count)
{
    GetConfig()->SetDisplayOption(292, 0);
    ChartLook look;
    look.paneCount = 1;
    look.mainFormulas = {};
    QImage page(2 * kTagWidth, 2 * kTagHeight, QImage::Format_RGB32);
    QPainter painter(&page);
    for (int i = 0; i < 4; ++i) {
        GetConfig()->SetDisplayOption(286, i % 2 == 0 ? 1 : 0);
        GetConfig()->SetDisplayOption(290, i / 2 == 0 ? 1 : 0);
        Charts charts;  // outlive the host
        CVirtualScreen host;
        host.resize(kTagWidth, kTagHeight);
        for (int layer = 0; layer < 3; ++layer)
            host.CreateLayer(layer);
        AddChart(host, charts, paint::Rect(0, 0, kTagWidth, kTagHeight), look);
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
        QCoreApplication::processEvents();
        painter.drawPixmap((i % 2) * kTagWidth, (i / 2) * kTagHeight, host.grab());
    }
    painter.end();
    GetConfig()->SetDisplayOption(286, 1);
    GetConfig()->SetDisplayOption(290, 1);
    count.Save(page, path);
}

}  // namespace

// The chart colours of the skin's default scheme where they differ.
void SetChartColoursOfSkin(int skin)
{
    CConfig* config = GetConfig();
    config->m_colors = DefaultChartColors();
    if (skin == 1) {
        config->m_colors[0] = 0xFFFFFF;
        config->m_colors[2] = 0x0000E0;
        config->m_colors[3] = 0x0000E0;
        config->m_colors[20] = 0x008080;
        // The tick lists' time column, volumes and header.
        config->m_colors[5] = 0x006868;
        config->m_colors[6] = 0x0000E0;
        config->m_colors[23] = 0x0000E0;
    }
}

int RunTimeSharingGallery(const QString& out)
{
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});  // as the terminal registers them
    SetMarketServerTime(time_sharing_fixture::kLastDay + 1440 * 60);
    time_sharing_fixture::InstallProduct();
    time_sharing_fixture::InstallFormulas();
    const float last = time_sharing_fixture::ReceiveDays(6);
    time_sharing_fixture::PutQuote(last, 0.35f);
    GalleryCount count;
    ForEachGalleryLook(out, [&](const QString& dir, int skin, int) {
        SetChartColoursOfSkin(skin);
        for (const Page& page : Pages()) {
            Charts charts;  // outlive the host
            {
                CVirtualScreen host;
                host.resize(page.width, page.height);
                for (int layer = 0; layer < 3; ++layer)
                    host.CreateLayer(layer);
                page.setUp(host, charts);
                host.setAttribute(Qt::WA_DontShowOnScreen);
                host.show();
                QCoreApplication::processEvents();
                count.Save(host, QDir(dir).filePath(page.name + QStringLiteral(".png")));
            }
        }
        SaveTagsPage(QDir(dir).filePath(QStringLiteral("fenshi-tags.png")), count);
    });
    GetConfig()->SetDisplayOption(292, 0);
    GetConfig()->m_colors = DefaultChartColors();
    DestroyData();
    platform::SetDataDirForTesting({});
    return count.Report(out);
}
