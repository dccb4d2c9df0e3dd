#pragma once
// Driving the composed terminal as a user does, by key and mouse events on
// its real windows; no test framework, so the whole-terminal tests and the
// benchmark share it. UI thread only.
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "dialogs/settings/default_setting_page.h"
#include "libs/controls/new_combo_box.h"
#include "login/login_dialog.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
#include "quote/view/report_view.h"
#include "shell/exit_dialog.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/tools_view.h"
#include "tests/support/wait_for.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/grid/grid_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace terminaltest {

inline CMainFrame* Frame()
{
    IMainFrameService* service = GetAppServices().mainFrame;
    return service ? dynamic_cast<CMainFrame*>(service->MainWindow()) : nullptr;
}

inline CDlgLogin* LoginDialog()
{
    return LoginWindowsDestroyed() || !GetLoginWindows() ? nullptr : GetLoginWindows()->PeekLoginDlg();
}

inline bool WorkspaceShown()
{
    CMainFrame* frame = Frame();
    return frame && frame->isVisible() && GetMoranteApp() && GetMoranteApp()->m_bMainFrameShown == 1;
}

// The first shown window of class T under parent (the frame when null). Not
// every window class declares its meta-object: the type is checked by C++.
template <class T>
T* VisibleChild(QWidget* parent = nullptr)
{
    if (!parent)
        parent = Frame();
    if (!parent)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (T* typed = dynamic_cast<T*>(child); typed && typed->isVisible())
            return typed;
    return nullptr;
}

// The first shown top-level window of class T.
template <class T>
T* VisibleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (T* typed = dynamic_cast<T*>(w); typed && typed->isVisible())
            return typed;
    return nullptr;
}

// Runs act on the first shown top-level window of class T, checked every
// few milliseconds from a timer, so also inside a modal loop.
template <class T>
void AnswerWhenShown(std::function<void(T*)> act, int timeoutMs = 30000)
{
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline] {
        if (T* window = VisibleWindow<T>()) {
            timer->stop();
            timer->deleteLater();
            act(window);
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

// Types the account and password into the login window; the login button
// is left for the caller to click (LoginDialog()->LoginButton()).
inline bool TypeLogin(const QString& account, const QString& password)
{
    CDlgLogin* login = LoginDialog();
    QLineEdit* accountEdit = login ? login->AccountCombo()->lineEdit() : nullptr;
    if (!accountEdit)
        return false;
    QTest::mouseClick(accountEdit, Qt::LeftButton);
    accountEdit->selectAll();
    QTest::keyClicks(accountEdit, account);
    QTest::mouseClick(login->PasswordEdit(), Qt::LeftButton);
    QTest::keyClicks(login->PasswordEdit(), password);
    return true;
}

// A new user's first login asks for the default settings (modal) and shows
// the disclaimer: the first confirmed when it comes (after choose, when
// given, picked on it), the second agreed to with "do not show again" by
// AgreeToDisclaimer.
inline void ConfirmFirstLoginPageWhenShown(std::function<void(CDlgDefaultSettingFirst*)> choose = {})
{
    AnswerWhenShown<CDlgDefaultSettingFirst>([choose](CDlgDefaultSettingFirst* page) {
        if (choose)
            choose(page);
        QTest::mouseClick(page->ConfirmButton(), Qt::LeftButton);
    });
}

inline CDlgLoginSM* ShownDisclaimer()
{
    CDlgLoginSM* page = LoginWindowsDestroyed() ? nullptr : GetLoginWindows()->PeekLoginSMDlg();
    return page && page->isVisible() ? page : nullptr;
}

inline void AgreeToDisclaimer(CDlgLoginSM* page)
{
    QTest::mouseClick(page->NoShowAgainBox(), Qt::LeftButton);
    QTest::mouseClick(page->AgreeButton(), Qt::LeftButton);
}

// The frame's main menu opened title by title until one holds the command,
// then a click on its entry; false when no menu holds it enabled.
inline bool ChooseMenuCommand(int command)
{
    CMainFrame* frame = Frame();
    QMenuBar* bar = frame ? frame->MenuBar() : nullptr;
    if (!bar)
        return false;
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu)
            continue;
        menu->popup(bar->mapToGlobal(bar->actionGeometry(title).bottomLeft()));
        PumpEvents();
        for (QAction* entry : menu->actions()) {
            if (entry->data().toInt() == command && entry->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
                PumpEvents();
                return true;
            }
        }
        menu->hide();
    }
    return false;
}

// The first shown window of class T anywhere: docked, floating or a dialog.
template <class T>
T* ShownAnywhere()
{
    for (QWidget* w : QApplication::allWidgets())
        if (T* typed = dynamic_cast<T*>(w); typed && typed->isVisible())
            return typed;
    return nullptr;
}

// The grid of the workspace's quote list, when shown.
inline CGridCtrl* QuoteGrid()
{
    CReportView* list = VisibleChild<CReportView>();
    return list ? VisibleChild<CGridCtrl>(list) : nullptr;
}

// The text of every data row of a grid, cell by cell.
inline QString GridText(const CGridCtrl& grid)
{
    QString text;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            text += grid.GetItemText(row, col) + QLatin1Char('\t');
    return text;
}

// The quote list shows rows with the dealer's prices.
inline bool QuoteListFilled()
{
    CGridCtrl* grid = QuoteGrid();
    return grid && grid->GetRowCount() > 1 && !GridText(*grid).trimmed().isEmpty();
}

// The page's chart tool strip, which shows once the pointer crosses the
// thin band above the chart: a pointer move there, the strip once shown;
// null until then.
inline CToolsWnd* HoverChartToolStrip()
{
    CMainView* view = Frame() ? Frame()->MainView() : nullptr;
    auto* strip = view ? dynamic_cast<CToolsWnd*>(view->GetToolStripWindow()) : nullptr;
    if (!strip)
        return nullptr;
    QWidget* band = view->ToolStrip();
    if (!strip->isVisible() && band) {
        // The move goes to the window under the pointer, as the window
        // system sends it: the strip's thin pane while the strip is hidden.
        const QPoint at = band->mapTo(view, band->rect().center());
        QWidget* under = view->childAt(at);
        if (!under)
            under = view;
        const QPoint local = under->mapFrom(view, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(under->mapToGlobal(local)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &move);
        PumpEvents();
    }
    return strip->isVisible() ? strip : nullptr;
}

// The frame's close with its question answered OK; true once the exit
// sequence ran (the login side's windows torn down).
inline bool CloseFrame(int timeoutMs = 10000)
{
    CMainFrame* frame = Frame();
    if (!frame)
        return false;
    AnswerWhenShown<CExitMarket>(
        [](CExitMarket* question) { QTest::mouseClick(&question->OkButton(), Qt::LeftButton); });
    frame->close();
    return WaitFor([] { return LoginWindowsDestroyed(); }, timeoutMs);
}

}  // namespace terminaltest
