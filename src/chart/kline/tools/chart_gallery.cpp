// The chart gallery: the K-line chart painted from a built-in, fixed
// series, in both skins and the three languages, one picture per chart
// style and per look a trader checks (percent axis, price axis on the right
// with the label option both ways, an overlay, the cross cursor with its
// labels and data box, the loading state, the order lines), and the whole
// chart view around it.
#include "chart/kline/tools/chart_gallery.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view.h"
#include "chart/kline/kline_wnd.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "chart/kline/tools/chart_gallery_curves.h"
#include "chart/kline/tools/gallery_looks.h"
#include "chart/kline/tools/indicator_strip_gallery.h"
#include "chart/kline/tools/order_lines_gallery.h"
#include "chart/kline/tools/title_strip_gallery.h"
#include "data/price_format.h"
#include "data/quote_store.h"
#include "platform/app_paths.h"
#include "ui/controls/indicator_table.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kGalleryWidth = 800;
constexpr int kGalleryHeight = 520;
constexpr uint32_t kGalleryStart = 1698796800;  // 2023-11-01 00:00 UTC

// Daily bars from 2023-11-01 over the year change, a fixed walk.
std::vector<KLineItem> GallerySeries(int count, float base, uint32_t seed)
{
    std::vector<KLineItem> bars(static_cast<size_t>(count));
    uint32_t state = seed;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) - 0.5f;  // -0.5 .. 0.5
    };
    float close = base;
    for (int i = 0; i < count; ++i) {
        KLineItem& b = bars[size_t(i)];
        b.time = kGalleryStart + uint32_t(i) * 86400u;
        b.open = close + next() * base * 0.01f;
        b.close = b.open + next() * base * 0.03f;
        b.high = std::max(b.open, b.close) + (next() + 0.5f) * base * 0.01f;
        b.low = std::min(b.open, b.close) - (next() + 0.5f) * base * 0.01f;
        b.volume = 1000.0f + (next() + 0.5f) * 9000.0f;
        b.amount = b.volume * b.close;
        close = b.close;
    }
    return bars;
}

void FillBuffer(KLineBuffer& buffer, const std::vector<KLineItem>& bars, int shown)
{
    buffer.capacity = int(bars.size());
    buffer.bars = std::make_unique<KLineItem[]>(bars.size());
    std::copy(bars.begin(), bars.end(), buffer.bars.get());
    buffer.count = std::min(shown, int(bars.size()));
    buffer.windowStart = int(bars.size()) - buffer.count;
    buffer.oldestIndex = 0;
    buffer.reachesNewest = 1;
    buffer.firstTime = bars[size_t(buffer.windowStart)].time;
    buffer.maxPrice = 0.0f;
    buffer.minPrice = 1e9f;
    buffer.maxVolume = 0.0f;
    for (int i = buffer.windowStart; i < buffer.windowStart + buffer.count; ++i) {
        buffer.maxPrice = std::max(buffer.maxPrice, bars[size_t(i)].high);
        buffer.minPrice = std::min(buffer.minPrice, bars[size_t(i)].low);
        buffer.maxVolume = std::max(buffer.maxVolume, bars[size_t(i)].volume);
    }
}

struct GalleryPage {
    QString name;
    std::function<void(CKLineWnd&)> setUp;
    std::function<void(CKLineWnd&)> after = {};  // once the chart is laid out
};

// The chart of a page: the product's bars and quote, the VOL and KD sub-panes.
void SetUpChart(CKLineWnd& chart, CVirtualScreen& host, const std::function<void(CKLineWnd&)>& page)
{
    static const std::vector<KLineItem> series = GallerySeries(140, 1920.0f, 7);
    chart.m_bHasProduct = 1;
    chart.m_nCodeId = 1;
    chart.m_nDigits = 2;
    chart.m_nPeriod = 5;
    chart.m_nChartStyle = CKLineWnd::kCandles;
    chart.m_nCoordinateType = 0;
    chart.SetPaneVisible(0, 1);
    chart.SetPaneVisible(1, 1);
    chart.SetPaneVisible(2, 1);
    chart.SetPaneVisible(3, 0);
    chart.SetPaneVisible(4, 0);
    chart.m_subIndicators[0].name = QStringLiteral("VOL");
    chart.m_subIndicators[1].name = QStringLiteral("KD");
    chart.LayoutPanes();
    FillBuffer(chart.m_buffer, series, chart.GetCapacity() - chart.m_nRightSpace);
    const KLineItem& newest = series.back();
    chart.m_quote.SetF(quote_record::kLast, newest.close);
    chart.m_quote.SetF(quote_record::kSell, newest.close + 1.5f);
    chart.m_quote.SetF(quote_record::kBuy, newest.close - 1.5f);
    chart.m_quote.valid = 1;
    chart.m_bQuoteValid = true;
    chart.m_referencePrices = {newest.close - 25.0f};
    page(chart);
    chart.LayoutPanes();
    for (int pane = 0; pane < 3; ++pane)
        chart.ComputePaneRange(pane);
    chart.m_panes[2].minValue = 0.0;  // KD's fixed levels, as a computed KD gives
    chart.m_panes[2].maxValue = 100.0;
    if (chart.m_bCrossCursor)
        chart.BuildCursorInfo();
    chart.Redraw();
    (void)host;
}

std::vector<GalleryPage> GalleryPages()
{
    std::vector<GalleryPage> pages;
    for (int style = 0; style <= 6; ++style)
        pages.push_back(
            {QStringLiteral("kline-style-%1").arg(style), [style](CKLineWnd& c) { c.m_nChartStyle = style; }});
    pages.push_back({QStringLiteral("kline-percent"), [](CKLineWnd& c) { c.m_nCoordinateType = 1; }});
    pages.push_back({QStringLiteral("kline-axis-right"), [](CKLineWnd&) {
                         GetConfig()->SetDisplayOption(290, 1);
                         GetConfig()->SetDisplayOption(286, 0);
                     }});
    pages.push_back({QStringLiteral("kline-axis-right-286"), [](CKLineWnd&) {
                         GetConfig()->SetDisplayOption(290, 1);
                         GetConfig()->SetDisplayOption(286, 1);
                     }});
    pages.push_back({QStringLiteral("kline-overlay"), [](CKLineWnd& c) {
                         static const std::vector<KLineItem> other = GallerySeries(140, 480.0f, 11);
                         auto overlay = std::make_unique<KLineOverlay>();
                         overlay->codeId = 2;
                         FillBuffer(overlay->buffer, other, int(other.size()));
                         // The name the strip lists after "overlay" (the
                         // gallery's dictionary does not know the product).
                         const char* const names[] = {"伦敦银", "倫敦銀", "London Silver"};
                         overlay->buffer.name =
                             QString::fromUtf8(names[std::clamp(GetLangPublic()->GetLanguage(), 0, 2)]);
                         c.m_overlays.push_back(std::move(overlay));
                         c.m_pPickedOverlay = c.m_overlays.back().get();
                         c.m_nCoordinateType = 1;
                     }});
    pages.push_back({QStringLiteral("kline-cursor"), [](CKLineWnd& c) {
                         c.m_bCrossCursor = 1;
                         c.m_bPointerInside = 1;
                         const int bar = c.m_buffer.windowStart + c.m_buffer.count / 3;
                         c.m_nCursorX = c.BarToX(bar) + c.m_nBarWidth / 2;
                         c.m_nCursorY = c.GetPlotTop(0) + c.GetPlotHeight(0) / 3;
                         c.m_dCursorY = c.m_nCursorY;
                     }});
    pages.push_back({QStringLiteral("kline-loading"), [](CKLineWnd& c) { c.m_buffer.count = -1; }});
    for (auto& [name, setUp] : CurveGalleryPages())
        pages.push_back({name, setUp});
    for (OrderLineGalleryPage& page : OrderLineGalleryPages())
        pages.push_back({page.name, page.setUp, page.after});
    return pages;
}

constexpr int32_t kGalleryViewCode = 990001;

// The bar store holds the series as the history server would send it
// (daily bars, oldest first), under a product of the dictionary.
void StoreGalleryProduct()
{
    SymbolInfo s;
    s.codeId = kGalleryViewCode;
    s.code = QStringLiteral("XAUUSD");
    s.name = s.names[0] = QStringLiteral("伦敦金");
    s.names[1] = QStringLiteral("倫敦金");
    s.names[2] = QStringLiteral("London Gold");
    s.digits = 2;
    s.companyMask = ~uint64_t(0);
    s.SetMarketKey(0x010301);
    GetData()->Dict().SetSymbols({s});
    const std::vector<KLineItem> bars = GallerySeries(160, 1950.0f, 7);
    std::vector<uint8_t> block(16 + bars.size() * 28);
    const uint32_t head[4] = {uint32_t(kGalleryViewCode), 5, 0, uint32_t(bars.size())};
    std::memcpy(block.data(), head, sizeof head);
    for (size_t i = 0; i < bars.size(); ++i)
        std::memcpy(block.data() + 16 + i * 28, &bars[i], 28);  // time, open, high, low, close, volume, amount
    GetData()->KLineData().OnRecvKLine(kGalleryViewCode, 5, block.data(), block.size());
    // The series' last day is today, as the view's store sees it.
    SetMarketServerTime(bars.back().time + 3600);
    GetState()->m_bDataEnabled = 1;
}

// The whole chart view (title strip, K-line chart, indicator strip) on the
// stored series, after the commands (sent as the menus and hot keys send them).
void SaveChartView(GalleryCount& count, const QString& dir, const QString& name, const std::vector<int>& commands)
{
    QWidget frame;
    frame.resize(kGalleryWidth, kGalleryHeight);
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    auto* view = new CKLineView;
    view->Create(&frame, QRect(0, 0, kGalleryWidth, kGalleryHeight));
    frame.show();
    view->SetProduct(kGalleryViewCode, 0x010301, 0, false);
    for (int command : commands)
        platform::SendWindowMessage(view, CKLineView::WM_COMMAND, platform::WPARAM(command));
    QCoreApplication::processEvents();
    count.Save(frame, QDir(dir).filePath(name));
    delete view;
    // The commands leave their style and axis as the default of new charts.
    CKLineWnd::ResetProgramState();
}

}  // namespace

int RunChartGallery(const QString& out)
{
    // Reads the installation beside the program; writes nothing of a user's.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GalleryCount count;
    StoreGalleryProduct();
    ForEachGalleryLook(out, [&](const QString& dir, int, int) {
        SaveChartView(count, dir, QStringLiteral("chart-view.png"), {});
        // OHLC bars, the percent axis, reversed.
        SaveChartView(count, dir, QStringLiteral("chart-view-commands.png"), {33472, 33370, 33371});
        for (const GalleryPage& page : GalleryPages()) {
            GetConfig()->SetDisplayOption(292, 0);
            GetConfig()->SetDisplayOption(290, 0);
            GetConfig()->SetDisplayOption(286, 0);
            CVirtualScreen host;
            host.resize(kGalleryWidth, kGalleryHeight);
            for (int layer = 0; layer < 3; ++layer)
                host.CreateLayer(layer);
            CKLineWnd chart;
            host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, kGalleryWidth, kGalleryHeight));
            SetUpChart(chart, host, page.setUp);
            host.setAttribute(Qt::WA_DontShowOnScreen);
            host.show();
            QCoreApplication::processEvents();
            if (page.after) {
                page.after(chart);
                QCoreApplication::processEvents();
            }
            count.Save(host, QDir(dir).filePath(page.name + QStringLiteral(".png")));
            host.hide();
            chart.m_buffer.count = 0;  // the loading page's player stops with the chart
            chart.m_pOrderLines = nullptr;
            ReleaseOrderLineGallery();
        }
    });
    GetConfig()->SetDisplayOption(290, 0);
    GetConfig()->SetDisplayOption(286, 0);
    GetState()->m_bDataEnabled = 0;
    platform::SetDataDirForTesting({});
    return count.Report(out);
}

int RunChartGalleries()
{
    const QString out = GalleryOutDir("trader-gallery --only chart --out DIR");
    if (out.isEmpty())
        return 2;
    // The value texts of the title strips, as the terminal registers them.
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});
    const int chart = RunChartGallery(out);
    const int titles = RunTitleStripGallery(out);
    const int strips = RunIndicatorStripGallery(out);
    return chart != 0 ? chart : titles != 0 ? titles : strips;
}
