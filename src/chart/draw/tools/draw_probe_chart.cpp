/*
 * Drives the drawing tools of a chart view without a trader at the screen and prints the outcome.
 * RunDrawProbeChartCommand checks the whole command line, opens the dealer's stores, builds the
 * view in a frame kept off the screen and waits until its data is quiet. Pointer steps then go to
 * the view's host as mouse events and commands as window messages, so the view's own handlers do
 * the work. Dialogs and the object menu are answered by ScriptedObjectDialogs and a menu hook. Two
 * scope classes undo the global registrations, which must outlast the view.
 */
#include "chart/draw/tools/draw_probe_chart.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config_blobs/config_blobs.h"
#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/draw/draw_files.h"
#include "chart/draw/draw_manager.h"
#include "chart/draw/draw_object_dialogs.h"
#include "chart/intraday/intraday_pane_factory.h"
#include "chart/intraday/tools/time_sharing_gallery.h"
#include "chart/kline/chart_view.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/formula_texts.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "ui/controls/popup_menu.h"
#include "ui/tools/gallery_menu_picture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// Returns 2 so that a caller can report and leave in one statement. The text goes to stderr, which
// keeps stdout for results.
int ChartUsage(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe draw: %s\n", qPrintable(why));
    std::fprintf(stderr,
                 "usage: trader-window-probe draw --dealer DIR --user NAME place CODE --kind kline|fenshi|tick [--period P]\n"
                 "                  [--tool T] [--at X,Y]... [--move X,Y]... [--drag X,Y:X,Y]... [--size WxH]\n"
                 "                  [--skin 0|1] [--shot FILE]\n"
                 "       trader-window-probe draw --dealer DIR --user NAME list CODE --kind kline|fenshi|tick [--period P]\n"
                 "       trader-window-probe draw --dealer DIR --user NAME text CODE \"TEXT\" --kind K --at X,Y [--colour RRGGBB]\n"
                 "       trader-window-probe draw --dealer DIR --user NAME edit CODE --kind K --object N [--begin-price P]\n"
                 "                  [--colour RRGGBB]\n"
                 "       trader-window-probe draw --dealer DIR --user NAME delete CODE N --kind K\n"
                 "       trader-window-probe draw --dealer DIR --user NAME delete-all CODE --kind K\n"
                 "       (each with [--period P] [--size WxH] [--skin 0|1] [--switch-skin 0|1] [--shot FILE]\n"
                 "       [--menu-shot FILE])\n");
    return 2;
}

// For failures after the command line was accepted: exit code 1 instead of the 2 of ChartUsage,
// and no usage text.
int ChartFail(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe draw: %s\n", qPrintable(why));
    return 1;
}

// Flushed line by line, so the results printed so far are out before a later message on stderr or
// an early end.
void PrintChartLine(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Parses in 64 bits and then checks the int range, so 4294967297 is refused instead of wrapping to
// 1. On failure out keeps its value.
bool ParseChartInt(const QString& text, int& out)
{
    const std::optional<long long> v = platform::ParseInt64(text.toStdString());
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return false;
    out = int(*v);
    return true;
}

// X,Y inside the chart's reach (a generous pane, negatives allowed).
bool ParseChartPoint(const QString& text, QPoint& out)
{
    const QStringList xy = text.split(QLatin1Char(','));
    int x = 0, y = 0;
    // The size check must stand first: it guards the indexing of xy[1]. "10,20,30" and "10" are
    // refused, "-5,12" passes. out is set only when both numbers are good.
    if (xy.size() != 2 || !ParseChartInt(xy[0], x) || !ParseChartInt(xy[1], y) || x < -10000 || x > 10000 || y < -10000 ||
        y > 10000)
        return false;
    out = QPoint(x, y);
    return true;
}

// At is a hover followed by a left click, Move a hover alone. Both kinds share one list, because
// the order on the command line is the order in which they are sent.
struct ChartPointerStep {
    enum Kind { At, Move } kind;
    QPoint point;
};

// Printed in UTC, so the output doesn't depend on the machine's time zone: 0 gives
// 1970-01-01T00:00:00Z.
QString ChartTimeText(uint32_t t) { return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate); }

// One line per object: model points first, then pixel points. The user's text is appended after
// the chained arg calls, because a "%1" typed in it would otherwise be taken for a marker by a
// later arg.
QString ChartObjectLine(int pane, size_t index, const DrawLineItem& o)
{
    QString line = QStringLiteral("pane %1 object %2 type %3 begin %4 %5 %6 end %7 %8 %9 pixels %10,%11 %12,%13 colour %14")
                       .arg(pane)
                       .arg(index)
                       .arg(o.tool)
                       .arg(ChartTimeText(o.beginTime))
                       .arg(QString::asprintf("%.2f", o.beginOffset))
                       .arg(QString::asprintf("%.4f", double(o.beginPrice)))
                       .arg(ChartTimeText(o.endTime))
                       .arg(QString::asprintf("%.2f", o.endOffset))
                       .arg(QString::asprintf("%.4f", double(o.endPrice)))
                       .arg(o.beginX)
                       .arg(o.beginY)
                       .arg(o.endX)
                       .arg(o.endY)
                       .arg(QString::asprintf("%06X", unsigned(o.colour2)));
    if (!o.text.isEmpty())
        line += QStringLiteral(" text \"%1\"").arg(o.text);
    return line;
}

// Until the chart of the mode has elements and they stayed the same for a
// second (the history answers in blocks).
bool WaitForChartData(const IChartDrawHost& host)
{
    QElapsedTimer quiet;
    quiet.start();
    // No real chart is expected to match these values, so the first poll counts as a change and
    // starts the quiet time afresh.
    std::tuple<int, int, uint32_t> shown{-1, -1, 0};
    return headless::StoreSession::RunUntil(
        [&] {
            const int n = host.GetVisibleCount();
            // The time belongs to the last visible element: with first 40 and 100 visible it is
            // element 139. It catches a change that leaves both counts alone. With nothing visible
            // the index would be invalid, hence the 0.
            const std::tuple<int, int, uint32_t> now{host.GetDataCount(), n,
                                                     n > 0 ? host.GetElementTime(host.GetFirstVisible() + n - 1) : 0};
            if (now != shown) {
                shown = now;
                quiet.restart();
            }
            // An empty chart never counts as settled, however long it stays quiet. If blocks
            // arrive at 0, 400 and 900 ms, the wait ends shortly after 1900 ms.
            return n > 0 && quiet.elapsed() > 1000;
        },
        30000);
}

// The chart view's pane and drawing-manager factories, registered while
// the command runs, whichever way it ends.
class ChartFactoriesScope {
public:
    // Registers pointers to this object's own members, so the object must outlive the views that
    // use them. RunDrawProbeChartCommand declares it before the view for that reason.
    ChartFactoriesScope()
    {
        RegisterChartViewPaneFactory(&panes_);
        RegisterChartDrawManagerFactory(&managers_);
    }
    // Unregisters in the reverse order of the constructor, before the members themselves go.
    ~ChartFactoriesScope()
    {
        RegisterChartDrawManagerFactory(nullptr);
        RegisterChartViewPaneFactory(nullptr);
    }
    // A copy's destructor would clear the registrations while the original still counts on them.
    ChartFactoriesScope(const ChartFactoriesScope&) = delete;
    ChartFactoriesScope& operator=(const ChartFactoriesScope&) = delete;

private:
    IntradayChartPaneFactory panes_;
    DrawManagerFactory managers_;
};

// Takes the point in the host's pixels; callers convert chart points first. The same point serves
// as local, scene and global position. sendEvent delivers at once, and processEvents then lets
// queued work finish before the next step.
void SendChartMouse(CVirtualScreen& host, QEvent::Type type, QPoint at)
{
    // A move has no causing button, while press and release both name the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Qt's held buttons describe the state after the event: left is down on the press and already
    // up on the release. Moves therefore never look like a drag with the button down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), QPointF(at), QPointF(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &e);
    QCoreApplication::processEvents();
}

// Sends press and release back to back and drains the queue once after both, so work posted by the
// press waits until the release has been delivered.
void SendChartRightClick(CVirtualScreen& host, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(at), QPointF(at), QPointF(at), Qt::RightButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &e);
    }
    QCoreApplication::processEvents();
}

// The dialogs of the object commands answered from the command line, as a
// trader would fill them; what they were shown is printed.
class ScriptedObjectDialogs : public IDrawObjectDialogs {
public:
    // Prints the values before overwriting them, so the line shows the defaults the dialog was
    // offered. Colours print as stored, blue first: red, typed as FF0000, would show as 0000FF.
    // Returning true accepts the dialog.
    bool InputText(QWidget*, DrawTextDialogValues& v) override
    {
        PrintChartLine(QStringLiteral("text dialog colour %1 font height %2")
                           .arg(QString::asprintf("%06X", unsigned(v.colour)))
                           .arg(v.font.lfHeight));
        v.text = text;
        if (colour)
            v.colour = *colour;
        return true;
    }
    // Changes the begin price and the colour at most; the other values go back as they came. An
    // end time of 0 is printed as "-" and not as 1970.
    bool EditProperties(QWidget*, DrawPropertiesDialogValues& v) override
    {
        PrintChartLine(QStringLiteral("properties dialog tool %1 begin %2 %3 end %4 %5 colour %6 period %7")
                           .arg(v.tool)
                           .arg(ChartTimeText(uint32_t(v.beginTime)))
                           .arg(QString::asprintf("%.4f", v.beginPrice))
                           .arg(v.endTime ? ChartTimeText(uint32_t(v.endTime)) : QStringLiteral("-"))
                           .arg(QString::asprintf("%.4f", v.endPrice))
                           .arg(QString::asprintf("%06X", unsigned(v.colour)))
                           .arg(v.periodKind));
        if (beginPrice)
            v.beginPrice = *beginPrice;
        if (colour)
            v.colour = *colour;
        return true;
    }
    QString text;
    // Empty means the option was not given, and the dialog then keeps the value it was offered.
    // The argument parser fills these before the view exists.
    std::optional<double> beginPrice;
    std::optional<COLORREF> colour;
};

// Does not own the dialogs: the caller's object must live longer than this scope.
class ObjectDialogsScope {
public:
    explicit ObjectDialogsScope(IDrawObjectDialogs* dialogs) { RegisterDrawObjectDialogs(dialogs); }
    // Clears the menu hook as well, because the hook set for edit and delete refers to locals of
    // the running command and must not stay behind after it.
    ~ObjectDialogsScope()
    {
        RegisterDrawObjectDialogs(nullptr);
        CPopupMenu::SetTrackHookForTesting({});
    }
    ObjectDialogsScope(const ObjectDialogsScope&) = delete;
    ObjectDialogsScope& operator=(const ObjectDialogsScope&) = delete;
};

// A point of the chart where the renderer's hit test finds the object:
// along its two points first, then around its first point.
std::optional<QPoint> HoverPointOf(CDrawManagerBase& m, const DrawLineItem& o)
{
    CShapeRenderer& r = m.Renderer();
    const DrawShape want = PixelShapeOf(o);
    // HitTest has to run first, since m_hitShape is read as its result. The comparison matters
    // where objects overlap: a hit on a neighbour is not enough.
    const auto hits = [&](QPoint p) { return r.HitTest(p.x(), p.y()) && r.m_hitShape.SameObject(want); };
    // Tries the 19 inner points of the line in twentieths, leaving out the ends. From x 100 to 200
    // that is 105, 110 up to 195. Multiplying before dividing keeps short lines from collapsing
    // onto the first point.
    for (int i = 1; i < 20; ++i) {
        const QPoint p(o.beginX + (o.endX - o.beginX) * i / 20, o.beginY + (o.endY - o.beginY) * i / 20);
        if (hits(p))
            return p;
    }
    // Searches square rings outward, so a nearer ring wins. The test for d keeps just the rim:
    // ring 1 has 8 points, ring 2 has 16, and up to 16 this covers the 33 x 33 square with no
    // point tried twice.
    for (int d = 0; d <= 16; ++d)
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == d && hits({o.beginX + dx, o.beginY + dy}))
                    return QPoint(o.beginX + dx, o.beginY + dy);
    return std::nullopt;
}

// Serves both --skin, before the product is set, and --switch-skin, after the command. UpdateSkin
// comes last so that whatever the view reads again is already the new skin's.
void ApplyProbeSkin(CKLineView& view, int skin)
{
    // As a skin switch: the scheme, its chart colours and the colour table.
    GetConfig()->m_nSkin = skin;
    SetChartColoursOfSkin(skin);
    GetColorManager()->m_nSkin = skin;
    GetUserUsageHabit()->m_nTheme = skin;
    view.UpdateSkin();
}

// The commands that work on drawing objects apart from place. The router and the argument checks
// both use this list, so a new command belongs here.
bool IsObjectCommand(const QString& c)
{
    return c == QLatin1String("text") || c == QLatin1String("edit") || c == QLatin1String("delete")
        || c == QLatin1String("delete-all");
}

}  // namespace

// Swaps red and blue: FF8000 becomes 0x000080FF. out is untouched when the text is refused.
bool ParseProbeColour(const QString& text, COLORREF& out)
{
    const auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    // The digits are checked by hand because toUInt with base 16 also takes a "0x" prefix, which
    // would let the six characters "0x1234" through.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), hex))
        return false;
    const uint rgb = text.toUInt(nullptr, 16);
    out = COLORREF(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    return true;
}

// Only routes: it looks at the arguments in any position, option values included, and leaves the
// real checks to RunDrawProbeChartCommand.
bool IsDrawProbeChartCommand(const QStringList& args)
{
    if (!args.contains(QLatin1String("--dealer")))
        return false;
    for (const QString& a : args)
        if (a == QLatin1String("place") || a == QLatin1String("list") || IsObjectCommand(a))
            return true;
    return false;
}

// Works in three stages: parse and check, prepare the stores and global settings, then run the
// view. Nothing is opened until the command line has passed, so a usage error leaves no trace.
int RunDrawProbeChartCommand(QStringList args)
{
    QString dealer, user, command, code, shot, menuShot, argument;
    bool hasArgument = false;
    // -1 stands for "not given" in the numbers; 0 is a real value for tool, skin and object.
    int kind = -1, period = -1, tool = -1, skin = -1, switchSkin = -1, object = -1, width = 1000, height = 600;
    std::vector<ChartPointerStep> steps;
    ScriptedObjectDialogs dialogs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Words without "--" are taken by position: command, product, then one argument for text
        // or delete. Options may stand between them.
        if (!a.startsWith(QLatin1String("--"))) {
            if (command.isEmpty()) {
                command = a;
            } else if (code.isEmpty()) {
                code = a;
            } else if (!hasArgument && (command == QLatin1String("text") || command == QLatin1String("delete"))) {
                argument = a;
                hasArgument = true;
            } else {
                return ChartUsage(QStringLiteral("unexpected %1").arg(a));
            }
            continue;
        }
        if (i + 1 >= args.size())
            return ChartUsage(QStringLiteral("%1 needs a value").arg(a));
        // The value is taken whatever it looks like, so a negative point such as --at -5,20 works.
        const QString v = args[++i];
        QPoint p;
        if (a == QLatin1String("--dealer")) {
            dealer = v;
        } else if (a == QLatin1String("--user")) {
            if (!IsValidUserName(v))
                return ChartUsage(QStringLiteral("--user %1 cannot name a folder").arg(v));
            user = v;
        } else if (a == QLatin1String("--kind")) {
            kind = v == QLatin1String("kline") ? kChartKLine
                 : v == QLatin1String("fenshi") ? kChartTimeSharing
                 : v == QLatin1String("tick") ? kChartTick
                                               : -2;
            if (kind < 0)
                return ChartUsage(QStringLiteral("--kind is kline, fenshi or tick"));
        } else if (a == QLatin1String("--period")) {
            if (!ParseChartInt(v, period) || period < 1 || period > 38)
                return ChartUsage(QStringLiteral("--period is a period code, 1 to 38"));
        } else if (a == QLatin1String("--tool")) {
            // The tools a palette command arms, and 34 for none.
            if (!ParseChartInt(v, tool) || tool < 0 || tool > ToolNone || (tool != ToolNone && ToolToCommand(tool) == 0))
                return ChartUsage(QStringLiteral("--tool %1 is no drawing tool").arg(v));
        } else if (a == QLatin1String("--at") || a == QLatin1String("--move")) {
            if (!ParseChartPoint(v, p))
                return ChartUsage(QStringLiteral("malformed %1 %2 (X,Y)").arg(a, v));
            steps.push_back({a == QLatin1String("--at") ? ChartPointerStep::At : ChartPointerStep::Move, p});
        } else if (a == QLatin1String("--drag")) {
            const QStringList ends = v.split(QLatin1Char(':'));
            QPoint q;
            if (ends.size() != 2 || !ParseChartPoint(ends[0], p) || !ParseChartPoint(ends[1], q))
                return ChartUsage(QStringLiteral("malformed --drag %1 (X,Y:X,Y)").arg(v));
            // A drag becomes click, hover halfway, click: 10,10:30,50 gives At 10,10, Move 20,30,
            // At 30,50. The button is not held between the two ends.
            steps.push_back({ChartPointerStep::At, p});
            steps.push_back({ChartPointerStep::Move, (p + q) / 2});
            steps.push_back({ChartPointerStep::At, q});
        } else if (a == QLatin1String("--size")) {
            const QStringList wh = v.split(QLatin1Char('x'));
            if (wh.size() != 2 || !ParseChartInt(wh[0], width) || !ParseChartInt(wh[1], height) || width < 300 || height < 200
                || width > 4000 || height > 3000)
                return ChartUsage(QStringLiteral("--size is WxH, 300x200 to 4000x3000"));
        } else if (a == QLatin1String("--skin")) {
            if (!ParseChartInt(v, skin) || (skin != 0 && skin != 1))
                return ChartUsage(QStringLiteral("--skin is 0 or 1"));
        } else if (a == QLatin1String("--switch-skin")) {
            if (!ParseChartInt(v, switchSkin) || (switchSkin != 0 && switchSkin != 1))
                return ChartUsage(QStringLiteral("--switch-skin is 0 or 1"));
        } else if (a == QLatin1String("--object")) {
            if (!ParseChartInt(v, object) || object < 0)
                return ChartUsage(QStringLiteral("--object is an object number from 0"));
        } else if (a == QLatin1String("--begin-price")) {
            const std::optional<double> price = platform::ParseDouble(v.toStdString());
            // The finite check keeps infinity and NaN away from the dialog even if the parser
            // accepts them.
            if (!price || !std::isfinite(*price))
                return ChartUsage(QStringLiteral("--begin-price %1 is no price").arg(v));
            dialogs.beginPrice = price;
        } else if (a == QLatin1String("--colour")) {
            COLORREF c = 0;
            if (!ParseProbeColour(v, c))
                return ChartUsage(QStringLiteral("--colour is RRGGBB"));
            dialogs.colour = c;
        } else if (a == QLatin1String("--shot")) {
            shot = v;
        } else if (a == QLatin1String("--menu-shot")) {
            menuShot = v;
        } else {
            return ChartUsage(QStringLiteral("unknown argument %1").arg(a));
        }
    }
    const bool objectCommand = IsObjectCommand(command);
    // From here place means "acts on the view", so it covers the object commands too; list is the
    // one command outside it.
    const bool place = command == QLatin1String("place") || objectCommand;
    if (!place && command != QLatin1String("list"))
        return ChartUsage(QStringLiteral("the command is place, list, text, edit, delete or delete-all"));
    if (command == QLatin1String("delete")) {
        // The number after the product overwrites one given with --object.
        if (!hasArgument || !ParseChartInt(argument, object) || object < 0)
            return ChartUsage(QStringLiteral("delete takes the object number from 0"));
    } else if (command == QLatin1String("text")) {
        if (!hasArgument)
            return ChartUsage(QStringLiteral("text takes the text"));
        // The text waits in the scripted dialog until the click opens it. The text tool replaces
        // one given with --tool.
        dialogs.text = argument;
        tool = ToolText;
    } else if (command == QLatin1String("edit") && object < 0) {
        return ChartUsage(QStringLiteral("edit needs --object N"));
    }
    // text is excepted because its object is placed by the pointer steps. The others find their
    // object themselves or need none.
    if (objectCommand && command != QLatin1String("text") && (tool >= 0 || !steps.empty()))
        return ChartUsage(QStringLiteral("%1 takes no tool or pointer steps").arg(command));
    if (dealer.isEmpty() || user.isEmpty() || code.isEmpty() || kind < 0)
        return ChartUsage(QStringLiteral("--dealer, --user, the product and --kind are required"));
    if (period > 0 && kind != kChartKLine)
        return ChartUsage(QStringLiteral("--period is for the K-line chart"));
    // list only reads, so options that draw, switch or take a picture are refused instead of being
    // ignored.
    if (!place && (tool >= 0 || !steps.empty() || !shot.isEmpty() || switchSkin >= 0))
        return ChartUsage(QStringLiteral("list takes no pointer steps"));
    const QString dataDir = qEnvironmentVariable("TRADER_DATA_DIR");
    if (dataDir.isEmpty())
        return ChartUsage(QStringLiteral("TRADER_DATA_DIR names the folder of the drawing files"));

    // The command line is accepted at this point; failures below exit with 1.
    RegisterExtFunctions();
    formula::RegisterBarStoreFormulas();
    headless::StoreSession session;
    QString error;
    if (!session.Open(dealer, error))
        return ChartFail(error);
    // The drawing files live in the user's folder of the data folder the
    // next process finds again.
    platform::SetDataDirForTesting(dataDir);
    GetConfig()->m_strUserName = user;
    GetData()->KLineData().Init();
    GetLangPublic()->Init();
    // The lambda captures nothing, so it may stay registered after this function returns.
    SetFormulaTextLookup([](int id) { return LoadLangString(id); });
    g_lstFenShiIndicators = DefaultChartIndicators();
    g_lstTickIndicators = DefaultChartIndicators();
    // Fills in the default order only where the configuration has none.
    if (GetConfig()->m_periodOrder.empty())
        GetConfig()->m_periodOrder = DefaultPeriodOrder();
    SymbolInfo product;
    if (!headless::FindProduct(code, product))
        return ChartFail(QStringLiteral("no product %1 in the dictionary").arg(code));

    // Both scopes are declared outside the view's block, so on every way out the view goes first
    // and the registrations after it.
    const ChartFactoriesScope factories;
    const ObjectDialogsScope dialogsScope(&dialogs);
    CKLineView::Register();
    RunBusinessWindowResources(true);
    LoadDrawCursors(ChartKind(kind));
    int exitCode = 0;
    {
        QWidget frame;
        frame.resize(width, height);
        // Lets show() run the normal layout and visibility steps without a window appearing on the
        // screen.
        frame.setAttribute(Qt::WA_DontShowOnScreen);
        // Declared after the frame, so an early return destroys the view before the frame it was
        // created in.
        auto view = std::make_unique<CKLineView>();
        view->m_rect = paint::Rect(0, 0, width, height);
        if (!view->Create(&frame, QRect(0, 0, width, height)))
            return ChartFail(QStringLiteral("the chart view was not created"));
        frame.show();
        if (skin >= 0)  // after the view read the user's settings
            ApplyProbeSkin(*view, skin);
        view->SetProduct(product.codeId, product.MarketKey(), kind, false);
        // The concrete base is needed for Host, Renderer and Items. A missing manager and one of
        // another type both end up as null here.
        auto* first = dynamic_cast<CDrawManagerBase*>(view->DrawManager(kind, 0));
        if (!first)
            return ChartFail(QStringLiteral("no drawing managers"));
        const IChartDrawHost& chart = *first->Host();
        // Set before the wait, so that the wait covers the bars of the chosen period.
        if (period > 0)
            view->SetPeriod(period, 0);
        if (!WaitForChartData(chart))
            return ChartFail(QStringLiteral("no data for %1").arg(product.code));
        PrintChartLine(QStringLiteral("product %1 kind %2%3")
                  .arg(product.code)
                  .arg(kind)
                  .arg(kind == kChartKLine ? QStringLiteral(" period %1").arg(chart.GetPeriodCode()) : QString()));

        if (place) {
            // Disarming writes the state directly; real tools go through the palette command so
            // that the view arms them itself. Without --tool neither happens and the current tool
            // stays.
            if (tool == ToolNone)
                GetChartDrawState().currentTool[kind] = ToolNone;
            else if (tool >= 0)
                platform::SendWindowMessage(view.get(), CKLineView::WM_COMMAND, platform::WPARAM(ToolToCommand(tool)));
            CVirtualScreen& host = *view->Host();
            CVirtualWnd* window = chart.GetDrawWindow();
            for (const ChartPointerStep& s : steps) {
                // Steps are given in the chart window's pixels, but the events go to the host,
                // which has its own origin.
                const QPoint at = host.VirtualToHost(window, s.point);
                SendChartMouse(host, QEvent::MouseMove, at);
                if (s.kind == ChartPointerStep::At) {
                    SendChartMouse(host, QEvent::MouseButtonPress, at);
                    SendChartMouse(host, QEvent::MouseButtonRelease, at);
                }
            }
            if (command == QLatin1String("delete-all")) {
                platform::SendWindowMessage(view.get(), CKLineView::WM_COMMAND, platform::WPARAM(729));
            } else if (command == QLatin1String("edit") || command == QLatin1String("delete")) {
                // Through the object menu, as a trader does: hover the
                // object, right-click, choose.
                if (size_t(object) >= first->Items().size())
                    return ChartFail(QStringLiteral("pane 0 has no object %1").arg(object));
                const std::optional<QPoint> over = HoverPointOf(*first, first->Items()[size_t(object)]);
                if (!over)
                    return ChartFail(QStringLiteral("object %1 is not shown").arg(object));
                const QPoint at = host.VirtualToHost(window, *over);
                const int choice = command == QLatin1String("edit") ? 728 : 727;
                // Set by the hook, and the only sign that the right-click really opened a menu.
                bool shown = false;
                // The hook stands in for the user: its return value is the command chosen. It
                // holds references to locals of this block, and ObjectDialogsScope removes it at
                // the end.
                CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
                    shown = true;
                    QStringList items;
                    // Entries with command 0 are printed as "-"; the others as their number and
                    // text.
                    for (int k = 0; k < menu.ItemCount(); ++k)
                        items << (menu.CommandAt(k) ? QStringLiteral("%1 %2").arg(menu.CommandAt(k)).arg(menu.TextAt(k))
                                                    : QStringLiteral("-"));
                    PrintChartLine(QStringLiteral("menu ") + items.join(QStringLiteral(" | ")));
                    if (!menuShot.isEmpty()) {
                        QImage picture = frame.grab().toImage();
                        QPainter painter(&picture);
                        painter.drawImage(at + QPoint(2, 2), GalleryMenuPicture(menu));
                        // Ended by hand because the picture is saved while the painter is still in
                        // scope.
                        painter.end();
                        if (picture.save(menuShot))
                            PrintChartLine(QStringLiteral("wrote %1").arg(menuShot));
                    }
                    return choice;
                });
                // The hover comes before the click so that the view can find the object under the
                // pointer first.
                SendChartMouse(host, QEvent::MouseMove, at);
                SendChartRightClick(host, at);
                QCoreApplication::processEvents();
                if (!shown)
                    return ChartFail(QStringLiteral("no object menu over object %1").arg(object));
            }
            if (switchSkin >= 0) {
                ApplyProbeSkin(*view, switchSkin);
                PrintChartLine(QStringLiteral("skin %1").arg(switchSkin));
            }
            const QString path = DrawLineFilePath(ChartKind(kind), product.codeId, chart.GetPeriodCode(), 0, false);
            // The count comes from the file read anew, the lines below from the manager in memory.
            // A difference between them shows that a change was not saved.
            const std::vector<DrawLineItem> saved = ReadDrawLineFile(path, ChartKind(kind), 0);
            PrintChartLine(QStringLiteral("file %1 objects %2").arg(path).arg(saved.size()));
            for (size_t i = 0; i < first->Items().size(); ++i)
                PrintChartLine(ChartObjectLine(0, i, first->Items()[i]));
            if (!shot.isEmpty()) {
                QCoreApplication::processEvents();
                // A failed write sets the exit code instead of returning, so the normal shutdown
                // below still runs.
                if (frame.grab().save(shot))
                    PrintChartLine(QStringLiteral("wrote %1").arg(shot));
                else
                    exitCode = ChartFail(QStringLiteral("cannot write %1").arg(shot));
            }
        } else {
            for (int pane = 0; pane < CKLineView::kDrawManagerPanes; ++pane) {
                const IChartDrawManager* m = view->DrawManager(kind, pane);
                // A pane without a manager gives null and is skipped by the loop's condition.
                for (size_t i = 0; m && i < m->Items().size(); ++i)
                    PrintChartLine(ChartObjectLine(pane, i, m->Items()[i]));
            }
        }
        // The view goes while the frame, the factories and the dialogs are all still there.
        view.reset();
    }
    // The counterpart of the call with true, made once the block has destroyed the view and the
    // frame.
    RunBusinessWindowResources(false);
    return exitCode;
}
