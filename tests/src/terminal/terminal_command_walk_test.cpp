// Every command of the composed, logged-in terminal given as a user gives
// it (a menu action, a tool-bar click, a hot key, a context-menu choice, a
// top-strip click) and checked against the command table: the window, page,
// file, link or box that must follow, or nothing where the table says so.
// What opened is closed again. The menu bar's captions are checked in the
// three languages and both colour schemes.
#include "app/config/config.h"
#include "app/desktop/link_opener.h"
#include "app/hotkeys/hot_key_table.h"
#include "chart/kline/chart_view.h"
#include "chart/kline/kline_wnd.h"
#include "chart/kline/title_strip.h"
#include "dialogs/settings/keyboard_wizard.h"
#include "dialogs/settings/page_manager_dlg.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "shell/business_wnd.h"
#include "shell/main_view.h"
#include "shell/title_bar.h"
#include "shell/tool_bar.h"
#include "shell/top_strip.h"
#include "tests/src/terminal/terminal_command_table.h"
#include "tests/src/terminal/terminal_fixture.h"
#include "trade/gui/waiting_box.h"
#include "ui/controls/popup_menu.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/virtual/virtual_screen.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>

#include <cxxabi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <typeinfo>

namespace {

using namespace terminal_commands;
using namespace terminaltest;

QString ClassOf(const QObject* object)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && name ? name : typeid(*object).name());
    std::free(name);
    return text;
}

// The class of a shown window as the table names it; the layout manager
// with its form (both show the name edit; only the save form takes a name).
QString TableClassOf(QWidget* window)
{
    QString name = ClassOf(window);
    if (auto* pages = dynamic_cast<CPageManage*>(window))
        name += pages->NameEdit() && pages->NameEdit()->isEnabled() ? QStringLiteral(" save") : QStringLiteral(" manage");
    return name;
}

// The active pane as the table names it: a chart view in its full tick-list
// mode says so.
QString PageClassOf(IBusinessWnd* pane)
{
    QString name = ClassOf(pane);
    if (auto* chart = dynamic_cast<CKLineView*>(pane); chart && chart->Mode() == 4)
        name += QStringLiteral(" full tick list");
    return name;
}

// What followed a command.
struct Seen {
    QStringList windows;
    QStringList links;
    int boxes = 0;
    QString page;
    const void* pageWindow = nullptr;  // a new page makes new windows
    // Gone once the page is rebuilt: a new window may come at the old one's address.
    QPointer<QObject> pageGuard;
    int files = 0;
    QString lastBox;  // the text of the last box shown
};

// Records every top-level window that shows while it runs (also inside a
// modal loop) and closes it again.
class WindowCatcher : public QObject {
public:
    WindowCatcher()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_before.insert(w);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Sweep(); });
        m_timer.start();
    }
    ~WindowCatcher() override { Sweep(); }

    void Sweep()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || m_before.count(w) || w->inherits("QTipLabel"))
                continue;
            // The keyboard wizard takes the typed part of a hot key; it is the key's way, not its result.
            if (dynamic_cast<CDLGKeyAngel*>(w))
                continue;
            m_before.insert(w);
            // Full screen's hint on how to leave it is part of the state: closed, not counted.
            if (ClassOf(w) != QLatin1String("CFullScreenTishi"))
                seen << TableClassOf(w);
            // The hub's waiting box stands while a request to the dealer
            // runs: the hub hides it with the answer, so it is left open.
            if (auto* waiting = dynamic_cast<CDlgWaiting*>(w)) {
                m_waiting = waiting;
                continue;
            }
            if (auto* dialog = qobject_cast<QDialog*>(w))
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            else
                QTimer::singleShot(0, w, [w] { w->close(); });
        }
    }

    // A request the command started is still running.
    bool Waiting() const { return m_waiting && m_waiting->isVisible(); }
    void CloseWaiting()
    {
        if (Waiting())
            m_waiting->hide();
    }

    QStringList seen;

private:
    std::set<QWidget*> m_before;
    QPointer<QWidget> m_waiting;
    QTimer m_timer;
};

struct HotKeyPress {
    QString typed;  // characters before Enter ("0+ENTER")
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

HotKeyPress ParseHotKey(const QString& text)
{
    HotKeyPress press;
    const QStringList parts = text.toUpper().split(QLatin1Char('+'));
    for (const QString& p : parts) {
        if (p == QLatin1String("CTRL"))
            press.modifiers |= Qt::ControlModifier;
        else if (p == QLatin1String("ALT"))
            press.modifiers |= Qt::AltModifier;
        else if (p == QLatin1String("SHIFT"))
            press.modifiers |= Qt::ShiftModifier;
        else if (p == QLatin1String("ENTER"))
            press.key = Qt::Key_Return;
        else if (p == QLatin1String("ESC"))
            press.key = Qt::Key_Escape;
        else if (p == QLatin1String("HOME"))
            press.key = Qt::Key_Home;
        else if (p == QLatin1String("END"))
            press.key = Qt::Key_End;
        else if (p.size() >= 2 && p.startsWith(QLatin1Char('F')))
            press.key = Qt::Key_F1 + p.mid(1).toInt() - 1;
        else if (p.size() == 1 && press.modifiers == Qt::NoModifier && parts.last() == QLatin1String("ENTER"))
            press.typed += p;
        else if (p.size() == 1)
            press.key = p[0].unicode();  // Qt::Key_0.. and Qt::Key_A.. are the characters' codes
    }
    return press;
}

// The in-process dealer's and the market-data library's log lines that say
// the terminal broke the wire: a request refused for too many in flight, a
// frame one side could not read. Kept while an instance lives (any thread);
// every line still goes on to the handler before it.
class WireFaultLines {
public:
    WireFaultLines()
    {
        std::lock_guard lock(s_mutex);
        s_current = this;
        s_previous = qInstallMessageHandler(&WireFaultLines::Handle);
    }
    ~WireFaultLines()
    {
        std::lock_guard lock(s_mutex);
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }
    QStringList Lines() const
    {
        std::lock_guard lock(s_mutex);
        return m_lines;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The terminal's log installs its handler again with each composition,
        // passing lines on to this one, which passes them to it: the second
        // time round a line stops here.
        thread_local bool inside = false;
        if (inside)
            return;
        inside = true;
        HandleOnce(type, context, message);
        inside = false;
    }
    static void HandleOnce(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        static const QRegularExpression fault(QStringLiteral("request \\d+ refused|bad frame"));
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard lock(s_mutex);
            // A handler installed after this one may still call it once it is gone.
            previous = s_previous;
            if (s_current && message.contains(fault))
                s_current->m_lines << message;
        }
        if (previous)
            previous(type, context, message);
    }

    static inline std::mutex s_mutex;
    static inline WireFaultLines* s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_lines;
};

class TerminalCommandWalk : public terminaltest::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(LogIn());
        // A saved layout, for "next layout" to step to.
        CMainView* view = Frame()->MainView();
        ASSERT_TRUE(view);
        const QString saved = QStringLiteral("walk");
        int size = 0;
        ASSERT_EQ(view->SaveLayout(saved, view->GetLayoutOrdinal(saved), 0, size), 1);
        std::vector<_LayoutInfo> layouts = view->LayoutList();
        layouts.push_back({saved, int(layouts.size()), 0});
        view->SetLayoutList(layouts);
        view->ReloadMainMenu();  // the layouts menu lists it
        SetLinkLauncherForTesting([this](const QString& link) {
            m_links << link;
            return true;
        });
        QStringList errors;
        for (const ShippedCommand& c : LoadShippedCommands(InstallDir(), &errors))
            if (c.textId != 0 && !m_textIds.count(c.id))
                m_textIds[c.id] = c.textId;
    }

    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        SetLinkLauncherForTesting({});
        TerminalFixture::TearDown();
    }

    // The command given through `give` (false: it could not be given, the
    // item disabled or missing) and what followed against its row.
    void Walk(const CommandRow& row, const QString& how, const std::function<bool()>& give)
    {
        const CommandRow* expected = &row;
        if (row.follows == Follows::SameAs)
            expected = FindRow(Source::Command, row.sameAs);
        ASSERT_TRUE(expected);
        // The trade report is a real account's: a demo login's button does nothing.
        static const CommandRow kDemoReport{Source::Command, 51055, Follows::Nothing, "a demo account has no trade report"};
        if (expected->id == 51055 && GetConfig()->m_bDemo)
            expected = &kDemoReport;
        const QString label = QStringLiteral("%1 %2").arg(how).arg(row.id);
        m_reached.insert({int(row.source), row.id});
        m_reached.insert({int(expected->source), expected->id});  // a hot key gives its command
        const bool known = row.knownFault || expected->knownFault;
        Seen before = Now(*expected);
        Seen after;
        {
            WindowCatcher catcher;
            if (!give()) {
                m_notGiven << label;
                return;
            }
            const auto followed = [&] { return Followed(*expected, before, Now(*expected), catcher.seen); };
            // A known fault does not follow: no long wait for it.
            WaitUntil(followed, known ? 200 : Wait(*expected));
            // What a request to the dealer brings comes with its answer, which
            // a loaded machine may take long over: the wait ends with the
            // request (its box hidden), bounded by the requests' own time-outs.
            if (!known)
                WaitUntil([&] { return followed() || !catcher.Waiting(); }, kRequestChainMs);
            catcher.CloseWaiting();
            PumpFor(15);
            catcher.Sweep();
            after = Now(*expected);
            after.windows = catcher.seen;
        }
        PumpFor(10);
        const QString problem = Check(*expected, before, after);
        if (problem.isEmpty()) {
            if (known)
                m_mended << label;
            return;
        }
        const QString fault = QString::fromUtf8(row.knownFault ? row.knownFault : expected->knownFault);
        const QString line = label + QStringLiteral(": ") + problem + (known ? QStringLiteral(" (%1)").arg(fault) : QString());
        (known ? m_known : m_wrong) << line;
    }

    // A step between the walked commands (a bar back, the default page):
    // whatever it opens is closed.
    void Quietly(const std::function<void()>& step)
    {
        WindowCatcher catcher;
        step();
        PumpFor(60);
        catcher.Sweep();
        PumpFor(10);
    }

    // A few requests in a row, each within the HTTP client's 60 s.
    static constexpr int kRequestChainMs = 150000;

    static int Wait(const CommandRow& row)
    {
        switch (row.follows) {
        case Follows::Window:
        case Follows::Page:
        case Follows::File:
        case Follows::Link: return 3000;
        default: return 20;
        }
    }

    Seen Now(const CommandRow& row)
    {
        Seen s;
        s.links = m_links;
        s.boxes = int(Boxes().texts.size());
        s.lastBox = Boxes().texts.isEmpty() ? QString() : Boxes().texts.last();
        if (IBusinessWnd* active = ActiveBusinessWnd()) {
            s.page = PageClassOf(active);
            s.pageWindow = active;
            s.pageGuard = active;
        }
        if (row.follows == Follows::File)
            s.files = int(QDir(platform::DataPath(QString::fromUtf8(row.what))).entryList(QDir::Files).size());
        return s;
    }

    static bool PageRebuilt(const Seen& before, const Seen& now)
    {
        return (before.pageWindow && !before.pageGuard) || now.pageWindow != before.pageWindow;
    }

    static bool Followed(const CommandRow& row, const Seen& before, const Seen& now, const QStringList& windows)
    {
        const QString what = QString::fromUtf8(row.what ? row.what : "");
        switch (row.follows) {
        case Follows::Window:
            return what == QLatin1String("CDlgMessage") ? now.boxes > before.boxes : windows.contains(what);
        case Follows::Link: return now.links.size() > before.links.size();
        case Follows::File: return now.files > before.files;
        case Follows::Page:
            return what.startsWith(QLatin1Char('C')) ? now.page == what : PageRebuilt(before, now);
        default: return false;
        }
    }

    static QString Check(const CommandRow& row, const Seen& before, const Seen& after)
    {
        const QString what = QString::fromUtf8(row.what ? row.what : "");
        const QString opened = after.windows.join(QStringLiteral(", "));
        const int boxes = after.boxes - before.boxes;
        const qsizetype links = after.links.size() - before.links.size();
        const QString box = boxes > 0 ? QStringLiteral(" (\"%1\")").arg(after.lastBox) : QString();
        switch (row.follows) {
        case Follows::Window:
            if (what == QLatin1String("CDlgMessage") ? boxes > 0 : after.windows.contains(what))
                return {};
            return QStringLiteral("expected window %1, saw [%2], %3 box(es)%4, %5 link(s)")
                .arg(what, opened)
                .arg(boxes)
                .arg(box)
                .arg(links);
        case Follows::Link:
            return links > 0 ? QString() : QStringLiteral("expected a link, saw [%1], %2 box(es)").arg(opened).arg(boxes);
        case Follows::File:
            return after.files > before.files ? QString() : QStringLiteral("no new file in %1").arg(what);
        case Follows::Page:
            if (what.startsWith(QLatin1Char('C')) ? after.page == what
                                                  : PageRebuilt(before, after) || !after.windows.isEmpty())
                return {};
            return QStringLiteral("expected page %1, the pane is %2").arg(what, after.page);
        case Follows::Nothing:
            if (after.windows.isEmpty() && boxes == 0 && links == 0)
                return {};
            return QStringLiteral("expected nothing, saw [%1], %2 box(es), %3 link(s)").arg(opened).arg(boxes).arg(links);
        case Follows::State:
        case Follows::Dealer:
            // A state or a request shows no window of its own; a box is the command refusing.
            if (after.windows.isEmpty() && boxes == 0)
                return {};
            return QStringLiteral("expected %1, saw [%2], %3 box(es)").arg(what, opened).arg(boxes);
        case Follows::SameAs: break;
        }
        return {};
    }

    static void PumpFor(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // ---- how a user gives commands

    // A popup fills its items as it opens.
    static QAction* FindAction(const QList<QAction*>& actions, int id, QMenu** owner)
    {
        for (QAction* a : actions) {
            if (QMenu* sub = a->menu()) {
                emit sub->aboutToShow();
                if (QAction* found = FindAction(sub->actions(), id, owner)) {
                    if (!*owner)
                        *owner = sub;
                    return found;
                }
            } else if (a->data().toInt() == id) {
                return a;
            }
        }
        return nullptr;
    }

    static void CollectIds(const QList<QAction*>& actions, std::vector<int>& ids)
    {
        for (QAction* a : actions) {
            if (QMenu* sub = a->menu())
                emit sub->aboutToShow(), CollectIds(sub->actions(), ids);
            else if (a->data().toInt() > 0)
                ids.push_back(a->data().toInt());
        }
    }

    bool ChooseFromMenuBar(int id)
    {
        QMenuBar* bar = Frame()->MenuBar();
        QMenu* owner = nullptr;
        QAction* action = bar ? FindAction(bar->actions(), id, &owner) : nullptr;
        if (!action)
            return false;
        // The menu takes its items' states as it opens.
        for (QMenu* m = owner; m; m = qobject_cast<QMenu*>(m->parentWidget()))
            emit m->aboutToShow();
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    bool ClickToolButton(int id)
    {
        CQVToolBar* bar = GetToolBar();
        if (!bar)
            return false;
        for (const ToolBarButton& b : bar->Buttons())
            if (b.id == id && !b.hidden && b.rect.isValid()) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, b.rect.center());
                return true;
            }
        return false;
    }

    bool PressHotKey(const QString& keyText)
    {
        const HotKeyPress press = ParseHotKey(keyText);
        if (press.key == 0)
            return false;
        FocusFrame();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Frame();
        if (!press.typed.isEmpty()) {
            QTest::keyClicks(target, press.typed);
            PumpFor(20);
            target = QApplication::focusWidget() ? QApplication::focusWidget() : Frame();
        }
        QTest::keyClick(target, Qt::Key(press.key), press.modifiers);
        return true;
    }

    void FocusFrame()
    {
        Frame()->activateWindow();
        QApplication::setActiveWindow(Frame());
        // The frame's window takes the focus through the event queue; until
        // then (after a dialog closed) a key has no focus object and the
        // hot keys never see it.
        WaitUntil([this] { return QGuiApplication::focusWindow() == Frame()->windowHandle(); }, 2000);
        if (IBusinessWnd* active = ActiveBusinessWnd())
            active->setFocus();
    }

    // Wide and high enough for either split (a narrower pane refuses it with a box).
    static bool Splittable(const QWidget* pane)
    {
        return pane->width() >= CMainView::kMinSplitSize && pane->height() >= CMainView::kMinSplitSize;
    }

    // The first visible chart view in the K-line mode, made the active pane.
    CKLineView* ActivateChart()
    {
        if (auto* active = dynamic_cast<CKLineView*>(ActiveBusinessWnd());
            active && active->isVisible() && active->Mode() == 0 && Splittable(active))
            return active;
        // Findable by its class only through a cast: the view has no meta-object of its own.
        for (QWidget* w : Frame()->findChildren<QWidget*>())
            if (auto* chart = dynamic_cast<CKLineView*>(w); chart && chart->isVisible() && chart->Mode() == 0 && Splittable(chart)) {
                QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 2, chart->height() / 3));
                PumpFor(20);
                return chart;
            }
        return nullptr;
    }

    CReportView* ActivateQuoteList()
    {
        CReportView* list = VisibleChild<CReportView>();
        if (list)
            QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(5, 5));
        PumpFor(20);
        return list;
    }

    // A right click whose menu (through the track hook) chooses `id`; the
    // menu's commands are noted, so one the table lacks is caught.
    bool ChooseFromContextMenu(QWidget* target, QPoint at, int id, const QString& where)
    {
        return ChooseFromTrackedMenu([&] { QTest::mouseClick(target, Qt::RightButton, {}, at); }, id, where);
    }

    // A right click after the pointer moved there: the chart picks what lies
    // under the pointer's last move. The move comes from beside the point, as
    // a move to where the pointer rests is no motion.
    static void RightClickAfterMove(QWidget* target, QPoint at)
    {
        QTest::mouseMove(target, at + QPoint(3, 3));
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::RightButton, {}, at);
    }

    // `open` shows a menu; through the track hook it chooses `id` (0: none)
    // and notes the menu's commands under `where`.
    bool ChooseFromTrackedMenu(const std::function<void()>& open, int id, const QString& where)
    {
        bool chosen = false;
        CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
            const_cast<CPopupMenu&>(menu).ForEachItem([&](CPopupMenu::Item& item) {
                if (item.kind == CPopupMenu::Item::Command && item.id > 0)
                    m_contextIds[item.id] = where;
            });
            if (id != 0 && menu.HasCommand(id) && menu.IsCommandEnabled(id)) {
                chosen = true;
                return id;
            }
            return 0;
        });
        open();
        PumpFor(10);
        CPopupMenu::SetTrackHookForTesting({});
        return chosen;
    }

    // Every command a tracked menu offers, each given through it; `before`
    // sets the screen up again before each (the menu's mode, the picked
    // formula). Commands in `skip` are given elsewhere.
    void WalkTrackedMenu(const QString& where, const std::function<bool()>& before,
                         const std::function<void(int id)>& open, const std::set<int>& skip = {})
    {
        if (!before())
            return;
        ChooseFromTrackedMenu([&] { open(0); }, 0, where);
        std::vector<int> ids;
        for (const auto& [id, seenWhere] : m_contextIds)
            if (seenWhere == where && !skip.count(id))
                ids.push_back(id);
        EXPECT_FALSE(ids.empty()) << "the " << where.toStdString() << " did not open";
        std::set<const CommandRow*> walked;
        for (int id : ids) {
            const CommandRow* row = FindRow(Source::Command, id);
            if (!row || (row->rangeEnd && !walked.insert(row).second))
                continue;
            if (!before())
                break;
            Walk(*row, where, [&] { return ChooseFromTrackedMenu([&] { open(id); }, id, where); });
        }
    }

    // The chart's panes live in its host window, which takes the pointer.
    // The point of a sub-pane's indicator name there (a right click picks
    // the pane's formula); null when the pane has none.
    static std::optional<QPoint> SubPaneTitlePoint(CKLineView* chart, int pane)
    {
        CKLineWnd& kline = chart->KLine();
        std::vector<paint::Rect> rects;
        kline.CollectTitleRects(rects, pane);
        CVirtualScreen* host = chart->Host();
        if (rects.empty() || !host)
            return std::nullopt;
        const paint::Rect& name = rects.front();
        return host->GetVirtualWndOffset(&kline) + QPoint((name.left + name.right) / 2, (name.top + name.bottom) / 2);
    }
    // The point of the first sub-pane's name whose formula has parameters
    // (its label names them: "MACD(12,26,9)"), so every item of its menu acts.
    static std::optional<QPoint> FormulaWithParametersPoint(CKLineView* chart)
    {
        // The right click picks the formula; its menu closes at once.
        CPopupMenu::SetTrackHookForTesting([](const CPopupMenu&) { return 0; });
        std::optional<QPoint> found;
        for (int pane = 1; pane < CKLineWnd::kPaneCount && !found; ++pane) {
            const std::optional<QPoint> at = SubPaneTitlePoint(chart, pane);
            if (!at)
                continue;
            RightClickAfterMove(chart->Host(), *at);
            const QString name = chart->KLine().GetSelectedIndicator();
            if (!name.isEmpty() && chart->KLine().IndicatorLabel(name).contains(QLatin1Char('(')))
                found = at;
        }
        CPopupMenu::SetTrackHookForTesting({});
        return found;
    }
    // A point on the price axis at the right, where a right click picks no
    // line or formula: the chart's own menu.
    static QPoint PriceAxisPoint(CKLineView* chart)
    {
        const QWidget* host = chart->Host();
        return QPoint(host->width() - 8, host->height() / 3);
    }

    QPoint GridRowPoint(CReportView* list, QWidget** grid)
    {
        CGridCtrl* g = list->GridManager().Grid();
        *grid = g;
        paint::Rect r;
        if (!g || !g->GetCellRect(1, 1, r))
            return {};
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    void Report()
    {
        // A row the walk never reached fails unless it says why it cannot be reached.
        QStringList unreached;
        for (const CommandRow& row : CommandRows())
            if (!m_reached.count({int(row.source), row.id}) && !row.notWalked)
                unreached << QStringLiteral("%1 %2").arg(row.source == Source::HotKey    ? QStringLiteral("hot key")
                                                          : row.source == Source::TopStrip ? QStringLiteral("top strip")
                                                                                           : QStringLiteral("command"))
                                 .arg(row.id);
        EXPECT_TRUE(unreached.isEmpty()) << "rows the walk never reached: " << unreached.join(QStringLiteral(", ")).toStdString();
        const QStringList wire = m_wireFaults.Lines();
        EXPECT_TRUE(wire.isEmpty()) << "the terminal broke the wire with the dealer:\n"
                                    << wire.join(QLatin1Char('\n')).toStdString();
        QStringList unnamed;
        for (const auto& [id, where] : m_contextIds)
            if (!FindRow(Source::Command, id))
                unnamed << QStringLiteral("%1 (%2)").arg(id).arg(where);
        EXPECT_TRUE(unnamed.isEmpty()) << "context-menu commands the table lacks: "
                                       << unnamed.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(m_wrong.isEmpty()) << m_wrong.size() << " command(s) did not do what the table says:\n"
                                       << m_wrong.join(QLatin1Char('\n')).toStdString();
        if (!m_mended.isEmpty())
            std::cout << "[ note     ] known faults that now do what their rows say (drop the mark): "
                      << m_mended.join(QStringLiteral(", ")).toStdString() << std::endl;
        if (!m_notGiven.isEmpty())
            std::cout << "[ note     ] not offered at the time (disabled or absent): "
                      << m_notGiven.join(QStringLiteral(", ")).toStdString() << std::endl;
        if (!m_known.isEmpty())
            GTEST_SKIP() << "known faults mended elsewhere:\n" << m_known.join(QLatin1Char('\n')).toStdString();
    }

    QStringList m_links, m_wrong, m_known, m_notGiven, m_mended;
    std::map<int, int> m_textIds;
    std::map<int, QString> m_contextIds;
    std::set<std::pair<int, int>> m_reached;
    WireFaultLines m_wireFaults;
};

// Commands the main-menu walk gives last: they rebuild the page the others act on.
const std::set<int> kPageCommands = {33204, 33210, 32980, 33227, 33208, 33209, 33418, 33419, 33420, 33421, 32977, 40000};

// Every command in each skin, a case each (a process of its own under
// CTest). Rows whose result still varies from run to run carry the reason
// as a known fault: reported, not failed. A skin takes about half a minute.
class TerminalCommandWalkInSkin : public TerminalCommandWalk, public ::testing::WithParamInterface<int> {
protected:
    void WalkEveryCommand();
};

TEST_P(TerminalCommandWalkInSkin, EveryCommandDoesWhatItsRowSays)
{
    constexpr int kCmdDarkScheme = 33211;
    Quietly([&] { Frame()->Commands().Route(kCmdDarkScheme + GetParam()); });
    ASSERT_EQ(GetConfig()->m_nSkin, GetParam());
    WalkEveryCommand();
}

INSTANTIATE_TEST_SUITE_P(Skins, TerminalCommandWalkInSkin, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Dark" : "Light");
                         });

void TerminalCommandWalkInSkin::WalkEveryCommand()
{
    ASSERT_TRUE(ActivateChart()) << "the default page shows no chart";
    // The main menu with the chart's analysis menu in it.
    std::vector<int> ids;
    CollectIds(Frame()->MenuBar()->actions(), ids);
    ASSERT_FALSE(ids.empty());
    QStringList unnamed;
    for (int id : ids)
        if (!FindRow(Source::Command, id))
            unnamed << QString::number(id);
    EXPECT_TRUE(unnamed.isEmpty()) << "menu-bar commands the table lacks: " << unnamed.join(QStringLiteral(", ")).toStdString();

    std::vector<int> last;
    std::set<int> done;
    for (int id : ids) {
        const CommandRow* row = FindRow(Source::Command, id);
        // A run-time range (saved layouts, indicators) walks its first entry.
        if (!row || row->notWalked || done.count(id) || (row->rangeEnd && done.count(row->id)))
            continue;
        done.insert(id);
        done.insert(row->id);
        if (kPageCommands.count(id)) {
            last.push_back(id);
            continue;
        }
        ActivateChart();
        Walk(*FindRow(Source::Command, id), QStringLiteral("menu"), [&] { return ChooseFromMenuBar(id); });
        // Full screen, the bars: back as they were; the quote list: the chart back.
        if (id == 33226 || id == 33221 || id == 33222)
            Quietly([&] { ChooseFromMenuBar(id); });
        if (id == 33228)
            Quietly([&] { ChooseFromMenuBar(32977); });
    }

    // The tool bar's buttons.
    if (CQVToolBar* bar = GetToolBar()) {
        for (const ToolBarButton& b : bar->Buttons()) {
            if (b.id == CQVToolBar::kOverflowId || b.hidden)
                continue;
            const CommandRow* row = FindRow(Source::Command, b.id);
            if (!row) {
                ADD_FAILURE() << "tool-bar button " << b.id << " has no row";
                continue;
            }
            ActivateChart();
            Walk(*row, QStringLiteral("tool bar"), [&] { return ClickToolButton(b.id); });
        }
    }

    // The hot keys of the default table.
    HotKeyList keys;
    LoadHotKeys(keys, nullptr);
    for (const HotKeyItem& key : keys) {
        const CommandRow* row = FindRow(Source::HotKey, key.function);
        const QString text = HotKeyText(key);
        if (!row || text.isEmpty() || row->notWalked)
            continue;
        ActivateChart();
        Walk(*row, QStringLiteral("hot key ") + text, [&] { return PressHotKey(text); });
        if (key.function == 40)  // full screen: back
            Quietly([&] { PressHotKey(text); });
        if (key.function == 51)  // the full tick list: the K-line again
            Quietly([&] { ChooseFromMenuBar(33233); });
    }

    // The chart's context menu, every item it offers; a command that left
    // the chart (the quote table) has the default page back before the next.
    CKLineView* chart = nullptr;
    auto chartShown = [&] {
        chart = ActivateChart();
        if (!chart) {
            Quietly([&] { ChooseFromMenuBar(32980); });
            chart = ActivateChart();
        }
        return chart != nullptr;
    };
    WalkTrackedMenu(QStringLiteral("chart menu"), chartShown,
                    [&](int) { RightClickAfterMove(chart->Host(), PriceAxisPoint(chart)); },
                    {33231, 33232});  // mode switches: the page walk's

    // The picked formula's menu: a right click on a sub-pane's indicator name.
    if (chartShown()) {
        std::optional<QPoint> formula;
        // The delete question answered No: the formula stays for the others.
        WalkTrackedMenu(
            QStringLiteral("picked formula menu"),
            [&] { return chartShown() && (formula = FormulaWithParametersPoint(chart)); },
            [&](int id) {
                if (id == 33415)
                    Boxes().answers.push_back(2);
                RightClickAfterMove(chart->Host(), *formula);
            });
    }

    // The price-line menu of the chart's title strip.
    if (chartShown()) {
        WalkTrackedMenu(
            QStringLiteral("price line menu"),
            [&] {
                CPngButtonEx* button = chartShown() ? chart->TitleStrip().Button(CTitleWnd::kIdPriceLine) : nullptr;
                return button && button->isVisible();
            },
            [&](int) { QTest::mouseClick(chart->TitleStrip().Button(CTitleWnd::kIdPriceLine), Qt::LeftButton); });
    }

    // The time-sharing and tick charts' menus, each in its mode; the mode
    // switches themselves are the page walk's.
    for (const auto& [modeCommand, where] : {std::pair{33232, QStringLiteral("time-sharing menu")},
                                             std::pair{33231, QStringLiteral("tick chart menu")}}) {
        const int mode = modeCommand;  // clang refuses a structured binding captured by a lambda
        WalkTrackedMenu(
            where,
            [&] {
                Quietly([&] { ChooseFromMenuBar(32980); });
                chart = ActivateChart();
                if (chart)
                    Quietly([&] { ChooseFromMenuBar(mode); });
                return chart && chart->Mode() != 0;
            },
            [&](int) { RightClickAfterMove(chart->Host(), PriceAxisPoint(chart)); },
            {33231, 33232, 33233});
    }
    Quietly([&] { ChooseFromMenuBar(32980); });

    // The quote list's row menu.
    QWidget* grid = nullptr;
    QPoint row;
    WalkTrackedMenu(
        QStringLiteral("quote list menu"),
        [&] {
            CReportView* list = ActivateQuoteList();
            grid = nullptr;
            if (list)
                row = GridRowPoint(list, &grid);
            return grid != nullptr;
        },
        [&](int) { QTest::mouseClick(grid, Qt::RightButton, {}, row); });

    // The top strip: the exit question (answered Cancel by its closing), the account switch's menu.
    if (CTopLogoWnd* strip = Frame()->findChild<CTopLogoWnd*>()) {
        // Each once more after its walk, where a second click undoes it.
        for (int id : {CTopLogoWnd::kCloseId, CTopLogoWnd::kSwitchId, CTopLogoWnd::kMaximizeId, CTopLogoWnd::kDockId,
                       CTopLogoWnd::kMinimizeId}) {
            CPngButtonEx* button = strip->Button(id);
            if (!button)
                continue;
            Walk(*FindRow(Source::TopStrip, id), QStringLiteral("top strip"), [&] {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            });
            if (id == CTopLogoWnd::kMaximizeId || id == CTopLogoWnd::kDockId)
                Quietly([&] { QTest::mouseClick(button, Qt::LeftButton); });
            if (id == CTopLogoWnd::kMinimizeId)
                Quietly([&] {
                    Frame()->showNormal();
                    FocusFrame();
                });
        }
    }

    // Last, the commands that change the page, each from the default page.
    for (int id : last) {
        Quietly([&] { ChooseFromMenuBar(32980); });
        ActivateChart();
        Walk(*FindRow(Source::Command, id), QStringLiteral("menu"), [&] { return ChooseFromMenuBar(id); });
    }
    Quietly([&] { ChooseFromMenuBar(32980); });
    Report();
}

// The menu bar as each language and colour scheme shows it: each item's
// caption is its text in that language, each title carries no hot key.
TEST_F(TerminalCommandWalk, MenuBarCaptionsInEveryLanguageAndScheme)
{
    ASSERT_TRUE(ActivateChart());
    QStringList faults, known;
    const char* languages[] = {"zh_CN", "zh_TW", "en"};
    for (int scheme : {0, 1}) {
        Frame()->SetColorScheme(scheme);
        PumpFor(20);
        for (int language = 0; language < 3; ++language) {
            TextTable texts;
            texts.LoadSpace(InstallDir() + QStringLiteral("res/lang/") + QLatin1String(languages[language]),
                            QStringLiteral("module"));
            ASSERT_TRUE(ChooseFromMenuBar(32860 + language)) << "language " << language;
            // The menus take the new texts once the switch has gone round the
            // windows; a busy machine takes longer.
            const QString settingsCaption = PlainCaption(texts.Text(32933));
            EXPECT_TRUE(WaitUntil(
                [&] {
                    QMenu* owner = nullptr;
                    QAction* a = FindAction(Frame()->MenuBar()->actions(), 32933, &owner);
                    return a && PlainCaption(a->text()) == settingsCaption;
                },
                10000))
                << "the menus in " << languages[language];
            ActivateChart();
            // Every title (the bar's and its popups') and every item.
            std::vector<QAction*> titles, items;
            std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
                for (QAction* a : actions) {
                    if (a->menu()) {
                        emit a->menu()->aboutToShow();
                        titles.push_back(a);
                        collect(a->menu()->actions());
                    } else {
                        items.push_back(a);
                    }
                }
            };
            collect(Frame()->MenuBar()->actions());
            static const QRegularExpression hotKey(QStringLiteral("\\t|\\b(CTRL|ALT|SHIFT)\\+|\\bF\\d+\\b"));
            for (QAction* title : titles)
                if (title->text().contains(hotKey))
                    faults << QStringLiteral("%1/%2: title \"%3\" carries a hot key")
                                 .arg(QLatin1String(languages[language])).arg(scheme).arg(title->text());
            for (QAction* a : items) {
                const int id = a->data().toInt();
                const auto textId = m_textIds.find(id);
                // The indicator popups' entries (a run-time range) carry the indicators' names.
                const bool runTime = std::any_of(CommandRows().begin(), CommandRows().end(), [id](const CommandRow& r) {
                    return r.rangeEnd && id >= r.id && id <= r.rangeEnd;
                });
                if (id <= 0 || textId == m_textIds.end() || runTime)
                    continue;
                const QString want = PlainCaption(texts.Text(textId->second));
                const QString shown = PlainCaption(a->text());
                if (want != shown)
                    faults << QStringLiteral("%1/%2: item %3 shows \"%4\", its text %5 is \"%6\"")
                                  .arg(QLatin1String(languages[language])).arg(scheme).arg(id).arg(shown)
                                  .arg(textId->second).arg(want);
            }
        }
    }
    ChooseFromMenuBar(32860);
    faults.removeDuplicates();
    known.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    if (!known.isEmpty())
        GTEST_SKIP() << "known faults mended elsewhere:\n" << known.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
