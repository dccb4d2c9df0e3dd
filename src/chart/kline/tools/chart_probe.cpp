// trader-window-probe chart: the terminal's K-line chart in an offscreen
// host, bound to the demo dealer of a folder through the headless
// market-data binding.
//   chart --dealer DIR ranges CODE PERIOD[/N] [--size WxH]
// waits for the bars (notice 6) and prints what the chart shows: the count,
// the first and last bar times, the newest flag, the visible panes' ranges
// and pane 0's grid.
//   chart --dealer DIR shot CODE PERIOD[/N] FILE [--size WxH]
//         [--indicators MA,VOL,MACD,KDJ] [--cursor X,Y]
// loads the bars, computes the formulas, paints the whole chart offscreen
// and writes it as a PNG (1000 x 600 unless sized).
//   chart --dealer DIR view CODE [--mode M] [--shot FILE [--all-looks]] [--size WxH]
//         [--command ID]... [--print-state] [--print-menu] [--language 0|1|2]
// opens a whole chart view (title strip, charts, indicator strip) on the
// product as the workspace does, in a window (offscreen: opened, read and
// closed), or offscreen into a PNG (with --all-looks FILE is a folder that
// gets every skin and language).
// Each --command is sent to the view once its bars are in, in order;
// --print-state then prints the view's mode, period, style, axis, panes,
// formulas and overlay; --print-menu the context menu of its mode as a
// right click builds it, indented, checked items marked; --language shows
// simplified, traditional or English texts (else the user's language).
//   chart state FILE
// prints the records of a chart-state snapshot file, or where it stops
// being well formed (exit code 1).
// A malformed command line prints the usage and exits 2.

#include "app/config/config.h"
#include "app/config_blobs/config_blobs.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_state.h"
#include "chart/kline/kline_wnd.h"
#include "chart/kline/tools/chart_probe.h"
#include "chart/kline/tools/chart_shot.h"
#include "chart/kline/tools/chart_view_shot.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "ui/controls/indicator_table.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/formula_texts.h"
#include "formula/store/formula_categories.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/notice_codes.h"
#include "ui/virtual/virtual_screen.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe chart: %s\n", qPrintable(why));
    return 1;
}

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString Time(uint32_t t) { return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate); }

int Usage()
{
    std::fprintf(stderr, "usage: %s", kChartProbeUsage);
    return 2;
}

// The records of a snapshot file, one line each, in file order.
int PrintState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(path));
    const QByteArray bytes = file.readAll();
    const chart_state::DecodeResult decoded = chart_state::DecodeChartState(bytes);
    const chart_state::ChartState& st = decoded.state;
    const auto header = [&](size_t pos) {
        int32_t h[3];
        std::memcpy(h, bytes.constData() + pos, sizeof h);
        return QStringLiteral("@%1 tag %2 total %3 fixed %4").arg(pos).arg(h[2]).arg(h[0]).arg(h[1]);
    };
    size_t pos = 0;
    size_t panes = 0, mains = 0, subs = 0, overlays = 0, objects = 0;
    for (int i = 0; i < decoded.records; ++i) {
        int32_t total = 0, tag = 0;
        std::memcpy(&total, bytes.constData() + pos, 4);
        std::memcpy(&tag, bytes.constData() + pos + 8, 4);
        QString fields;
        switch (tag) {
        case chart_state::kSettings: {
            const chart_state::Settings& s = st.settings;
            fields = QStringLiteral("period %1 width %2 style %3 reverse %4/%5 coordinate %6 overlay %7 cursor %8 "
                                    "custom %9/%10/%11 linkage %12")
                         .arg(s.period).arg(s.barWidth).arg(s.chartStyle).arg(s.reverseAxis).arg(s.reverseSubPanes)
                         .arg(s.coordinateType).arg(s.overlayMode).arg(s.crossCursor).arg(s.customMinutes)
                         .arg(s.customHours).arg(s.customDays).arg(s.linkage);
            break;
        }
        case chart_state::kPane: {
            const auto& p = st.panes[panes++];
            fields = QStringLiteral("pane %1 visible %2 weight %3").arg(p.index).arg(p.visible).arg(p.weight);
            break;
        }
        case chart_state::kMainFormula:
            fields = QStringLiteral("main formula \"%1\"").arg(st.mainFormulas[int(mains++)]);
            break;
        case chart_state::kSubFormula: {
            const auto& f = st.subFormulas[subs++];
            fields = QStringLiteral("sub-pane slot %1 formula \"%2\"").arg(f.slot).arg(f.name);
            break;
        }
        case chart_state::kOverlay:
            fields = QStringLiteral("overlay code %1").arg(st.overlays[overlays++]);
            break;
        case chart_state::kDrawnObject: {
            const auto& o = st.objects[objects++];
            fields = QStringLiteral("object type %1 pane %2 colour %3 from %4 offset %5 price %6 to %7 offset %8 price %9 text \"%10\"")
                         .arg(o.type).arg(o.pane).arg(o.colour, 6, 16, QLatin1Char('0'))
                         .arg(Time(o.beginTime)).arg(o.beginOffset).arg(o.beginPrice)
                         .arg(Time(o.endTime)).arg(o.endOffset).arg(o.endPrice).arg(o.text);
            break;
        }
        default:
            fields = QStringLiteral("unknown tag, skipped");
            break;
        }
        Print(header(pos) + QStringLiteral(": ") + fields);
        pos += size_t(total);
    }
    if (!decoded.wellFormed) {
        Print(QStringLiteral("@%1 malformed record; %2 of %3 bytes read")
                  .arg(decoded.consumed).arg(decoded.consumed).arg(bytes.size()));
        return 1;
    }
    Print(QStringLiteral("%1 records, %2 bytes").arg(decoded.records).arg(bytes.size()));
    return 0;
}

// PERIOD[/N]: a period code the chart knows, N the multiple of 15, 16 and 17.
bool ParsePeriod(const QString& text, int& code, int& multiple)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    int64_t c = 0, n = 0;
    if (parts.size() > 2 || !headless::ParseNumber(parts[0], c))
        return false;
    if (kline_period::PeriodDuration(uint32_t(c), {}) == 0)
        return false;
    if (parts.size() == 2 && (!headless::ParseNumber(parts[1], n) || n < 1 || n > 999 || (c != 15 && c != 16 && c != 17)))
        return false;
    code = int(c);
    multiple = int(n);
    return true;
}

bool ParseSize(const QString& text, int& width, int& height)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    int64_t w = 0, h = 0;
    if (parts.size() != 2 || !headless::ParseNumber(parts[0], w) || !headless::ParseNumber(parts[1], h) ||
        w < 100 || w > 8000 || h < 100 || h > 8000)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

int Run(const QStringList& args)
{
    QString dealer;
    QStringList rest;
    if (args.size() == 3 && args[1] == QLatin1String("state") && !args[2].startsWith(QLatin1String("--")))
        return PrintState(args[2]);
    int width = 800, height = 500;
    bool sized = false;
    QStringList indicators;
    bool cursor = false;
    QPoint cursorAt;
    int viewMode = 0;
    QString viewShot;
    bool allLooks = false;
    std::vector<int> viewCommands;
    bool printState = false;
    bool printMenu = false;
    int language = -1;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dealer") && i + 1 < args.size())
            dealer = args[++i];
        else if (args[i] == QLatin1String("--mode") && i + 1 < args.size()) {
            int64_t m = -1;
            if (!headless::ParseNumber(args[++i], m) || !(m == 0 || m == 1 || m == 2 || m == 4))
                return Fail(QStringLiteral("bad --mode (0, 1, 2 or 4)"));
            viewMode = int(m);
        } else if (args[i] == QLatin1String("--shot") && i + 1 < args.size())
            viewShot = args[++i];
        else if (args[i] == QLatin1String("--all-looks"))
            allLooks = true;
        else if (args[i] == QLatin1String("--command") && i + 1 < args.size()) {
            int64_t id = 0;
            if (!headless::ParseNumber(args[++i], id) || id < 1 || id > 0xFFFF)
                return Fail(QStringLiteral("bad --command (a command id, 1..65535)"));
            viewCommands.push_back(int(id));
        } else if (args[i] == QLatin1String("--print-state"))
            printState = true;
        else if (args[i] == QLatin1String("--print-menu"))
            printMenu = true;
        else if (args[i] == QLatin1String("--language") && i + 1 < args.size()) {
            int64_t l = -1;
            if (!headless::ParseNumber(args[++i], l) || l < 0 || l > 2)
                return Fail(QStringLiteral("bad --language (0, 1 or 2)"));
            language = int(l);
        }
        else if (args[i] == QLatin1String("--indicators") && i + 1 < args.size())
            indicators = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--cursor") && i + 1 < args.size()) {
            const QStringList xy = args[++i].split(QLatin1Char(','));
            int64_t x = 0, y = 0;
            if (xy.size() != 2 || !headless::ParseNumber(xy[0], x) || !headless::ParseNumber(xy[1], y) || x < 0 ||
                y < 0 || x > 8000 || y > 8000)
                return Fail(QStringLiteral("bad --cursor (X,Y)"));
            cursor = true;
            cursorAt = QPoint(int(x), int(y));
        }
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            if (!ParseSize(args[++i], width, height))
                return Fail(QStringLiteral("bad --size (WxH, 100..8000)"));
            sized = true;
        } else
            rest << args[i];
    }
    if (!dealer.isEmpty() && rest.size() == 2 && rest[0] == QLatin1String("view")) {
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas();
        headless::StoreSession session;
        QString error;
        if (!session.Open(dealer, error))
            return Fail(error);
        GetData()->KLineData().Init();
        GetLangPublic()->Init();
        if (language >= 0)
            GetLangPublic()->SetLanguage(language);
        // The menus' formula categories are named in the language module.
        SetFormulaTextLookup([](int id) { return LoadLangString(id); });
        // The formulas' texts in the chosen language, as a language switch does.
        formula::RefreshFormularCategories();
        // The intraday charts' formula lists, as the terminal starts with them.
        g_lstFenShiIndicators = DefaultChartIndicators();
        g_lstTickIndicators = DefaultChartIndicators();
        // The period order of a user without stored settings.
        if (GetConfig()->m_periodOrder.empty())
            GetConfig()->m_periodOrder = DefaultPeriodOrder();
        SymbolInfo product;
        if (!headless::FindProduct(rest[1], product))
            return Fail(QStringLiteral("no product %1 in the dictionary").arg(rest[1]));
        ChartViewShot s;
        s.codeId = product.codeId;
        s.mode = viewMode;
        s.file = viewShot;
        s.allLooks = allLooks && !viewShot.isEmpty();
        s.commands = viewCommands;
        s.printState = printState;
        s.printMenu = printMenu;
        if (sized) {
            s.width = width;
            s.height = height;
        }
        QStringList summary;
        if (!ShootChartView(s, error, summary))
            return Fail(error);
        Print(QStringLiteral("product %1").arg(product.code));
        for (const QString& line : summary)
            Print(line);
        return 0;
    }
    int period = 0, multiple = 0;
    const bool shot = rest.size() == 4 && rest[0] == QLatin1String("shot");
    if (dealer.isEmpty() || !(shot || (rest.size() == 3 && rest[0] == QLatin1String("ranges"))) ||
        !ParsePeriod(rest[2], period, multiple))
        return Usage();
    if (shot && !sized) {
        width = 1000;
        height = 600;
    }

    // The sub-panes' formulas, as the terminal registers them.
    RegisterExtFunctions();
    formula::RegisterBarStoreFormulas();
    headless::StoreSession session;
    QString error;
    if (!session.Open(dealer, error))
        return Fail(error);
    GetData()->KLineData().Init();  // the installation's formula set
    SymbolInfo product;
    if (!headless::FindProduct(rest[1], product))
        return Fail(QStringLiteral("no product %1 in the dictionary").arg(rest[1]));
    if (multiple > 0) {
        CConfig* config = GetConfig();
        (period == 16 ? config->m_nCustomMinutes : period == 17 ? config->m_nCustomHours : config->m_nCustomDays) =
            multiple;
    }

    if (shot) {
        // The user's language, as the terminal starts with it: the data box,
        // the time label's weekday and the overlay list are texts.
        GetLangPublic()->Init();
        ChartShot s;
        s.codeId = product.codeId;
        s.period = period;
        s.width = width;
        s.height = height;
        s.indicators = indicators;
        s.cursor = cursor;
        s.cursorAt = cursorAt;
        s.file = rest[3];
        QStringList summary;
        if (!ShootChart(s, error, summary))
            return Fail(error);
        Print(QStringLiteral("product %1 period %2").arg(product.code, rest[2]));
        for (const QString& line : summary)
            Print(line);
        return 0;
    }

    CVirtualScreen host;
    host.resize(width, height);
    for (int layer = 0; layer < 3; ++layer)
        host.CreateLayer(layer);
    CKLineWnd chart;
    host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, width, height));
    chart.SetPeriod(period, 1);
    chart.SetProduct(product.codeId, 1);
    if (!LoadChartBars(chart, product.codeId))
        return Fail(QStringLiteral("no bars of %1 period %2").arg(product.code, rest[2]));

    const KLineBuffer& b = chart.m_buffer;
    Print(QStringLiteral("product %1 period %2 capacity %3").arg(product.code, rest[2]).arg(chart.GetCapacity()));
    Print(QStringLiteral("shown %1 bars from %2 to %3, newest %4")
              .arg(b.count)
              .arg(Time(b.bars[b.windowStart].time), Time(b.bars[b.windowStart + b.count - 1].time))
              .arg(b.reachesNewest ? QStringLiteral("yes") : QStringLiteral("no")));
    for (int i = 0; i < CKLineWnd::kPaneCount; ++i) {
        const KLinePane& p = chart.m_panes[size_t(i)];
        if (!p.visible)
            continue;
        const QString name = i == 0 ? QStringLiteral("price") : chart.m_subIndicators[size_t(i - 1)].name;
        Print(QStringLiteral("pane %1 (%2) top %3 height %4 range %5 .. %6")
                  .arg(i)
                  .arg(name)
                  .arg(chart.GetPaneTop(i))
                  .arg(p.height)
                  .arg(p.minValue, 0, 'f', chart.GetValueDigits(i, 1))
                  .arg(p.maxValue, 0, 'f', chart.GetValueDigits(i, 1)));
    }
    const KLinePane& main = chart.m_panes[0];
    Print(QStringLiteral("grid %1 lines from %2 step %3")
              .arg(main.gridCount)
              .arg(main.gridFirst, 0, 'f', chart.GetValueDigits(0, 1) + 1)
              .arg(main.gridStep, 0, 'f', chart.GetValueDigits(0, 1) + 1));
    return 0;
}

}  // namespace

const char kChartProbeUsage[] =
    "trader-window-probe chart --dealer DIR ranges CODE PERIOD[/N] [--size WxH]\n"
    "       trader-window-probe chart --dealer DIR shot CODE PERIOD[/N] FILE [--size WxH] [--indicators A,B,..]\n"
    "                           [--cursor X,Y]\n"
    "       trader-window-probe chart --dealer DIR view CODE [--mode 0|1|2|4] [--shot FILE [--all-looks]]\n"
    "                           [--size WxH] [--command ID]... [--print-state] [--print-menu] [--language 0|1|2]\n"
    "       trader-window-probe chart state FILE\n";

int RunChartProbe(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The value texts of the title strips, as the terminal registers them.
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});
    return Run(QCoreApplication::arguments());
}
