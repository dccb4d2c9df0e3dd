#pragma once
// The whole terminal under test, composed as the program composes it
// (TerminalComposition) and driven by real key and mouse events.
//
// TerminalFixture, for the test files of test_terminal:
//   SetUp         starts the demo dealer in-process on ports the system
//                 chooses, with an account; builds an installation folder
//                 from the build's bin/ whose server lists name that dealer;
//                 composes and starts the terminal on its own data folder
//                 (the login window shown). The message boxes are answered
//                 by Boxes() (first button unless scripted).
//   LogIn()       types the account and password into the login window,
//                 clicks the login button, confirms the first-login page,
//                 ticks "do not show again" and agrees to the disclaimer,
//                 and waits for the workspace with live quotes. Call it
//                 through ASSERT_NO_FATAL_FAILURE.
//   ExitThroughFrame()  closes the main frame and answers its exit question
//                 with OK: the frame's close sequence, then the shut-down.
//   Compose()     composes and starts the terminal again on the same
//                 installation and data folder (after ExitThroughFrame: a
//                 restart).
//   AnswerWhenShown<T>(act)  runs act on the first window of class T that
//                 is shown, also while a modal loop of the terminal runs.
//   Frame(), LoginDialog(), Terminal(), Boxes(), Account(), Password(),
//   DealerDir(), InstallDir(), DataDir(), DealerPorts(), Dealer(),
//   LogText(), WaitUntil(done, ms).
//   QuoteListWithLiveQuotes(): the workspace's quote list once it shows a
//                 price the dealer moved while it was on the screen.
//   MoveDealerPrices(factor): every dealer price moved from the next second.
//   VisibleChild<T>(parent): the first shown window of class T in the frame.
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/log/log_writer.h"
#include "dialogs/settings/default_setting_page.h"
#include "libs/controls/new_combo_box.h"
#include "login/login_disclaimer.h"
#include "login/login_dialog.h"
#include "login/login_windows.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "quote/view/report_view.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "shell/exit_dialog.h"
#include "shell/main_frame.h"
#include "terminal/terminal_composition.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/login_end_to_end.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/wait_for.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/grid/grid_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <unistd.h>

namespace terminaltest {

// Copies a folder of the build's installation tree (the configuration the
// terminal may rewrite under the installation in tests); false on a failure.
inline bool CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

class TerminalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dealerDir.isValid() && m_installDir.isValid() && m_dataDir.isValid());
        // The desktop entries of the link scheme go to this test's folders.
        m_oldXdgConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldXdgData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", (DataDir() + "xdg-config").toUtf8());
        qputenv("XDG_DATA_HOME", (DataDir() + "xdg-data").toUtf8());
        QByteArray password;
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &m_account, &password));
        m_password = QString::fromUtf8(password);
        ASSERT_NO_FATAL_FAILURE(MakeInstallation());
        ASSERT_NO_FATAL_FAILURE(Compose());
    }

    void TearDown() override
    {
        m_terminal.reset();
        PumpEvents();
        m_server.reset();
        m_core.reset();
        RestoreVariable("XDG_CONFIG_HOME", m_oldXdgConfig);
        RestoreVariable("XDG_DATA_HOME", m_oldXdgData);
    }

    // The terminal composed and started on this fixture's folders, the login window shown.
    void Compose()
    {
        m_terminal.reset();
        TerminalOptions options;
        options.installDir = InstallDir();
        options.dataDir = DataDir();
        options.messageBox = &m_boxes;
        m_terminal = std::make_unique<TerminalComposition>(options);
        ASSERT_TRUE(m_terminal->Start({QStringLiteral("trader")})) << LogText().toStdString();
        ASSERT_TRUE(WaitUntil([this] { return LoginDialog() && LoginDialog()->isVisible(); }, 10000))
            << LogText().toStdString();
    }

    void LogIn()
    {
        CDlgLogin* login = LoginDialog();
        ASSERT_TRUE(login);
        // The account typed into the combo's edit, the password into its edit.
        QLineEdit* accountEdit = login->AccountCombo()->lineEdit();
        ASSERT_TRUE(accountEdit);
        QTest::mouseClick(accountEdit, Qt::LeftButton);
        accountEdit->selectAll();
        QTest::keyClicks(accountEdit, Account());
        QTest::mouseClick(login->PasswordEdit(), Qt::LeftButton);
        QTest::keyClicks(login->PasswordEdit(), Password());
        // A new user's first login asks for the default settings, modal, before the disclaimer.
        AnswerWhenShown<CDlgDefaultSettingFirst>(
            [](CDlgDefaultSettingFirst* page) { QTest::mouseClick(ClickTarget(page->ConfirmButton()), Qt::LeftButton); });
        QTest::mouseClick(ClickTarget(login->LoginButton()), Qt::LeftButton);
        auto disclaimer = [] {
            CDlgLoginSM* page = LoginWindowsDestroyed() ? nullptr : GetLoginWindows()->PeekLoginSMDlg();
            return page && page->isVisible() ? page : nullptr;
        };
        ASSERT_TRUE(WaitUntil([&] { return disclaimer() || WorkspaceShown(); }, 30000))
            << "status " << login->StatusText().toStdString() << "\n" << LogText().toStdString();
        if (CDlgLoginSM* page = disclaimer()) {
            QTest::mouseClick(page->NoShowAgainBox(), Qt::LeftButton);
            QTest::mouseClick(ClickTarget(page->AgreeButton()), Qt::LeftButton);
        }
        ASSERT_TRUE(WaitUntil([&] { return WorkspaceShown(); }, 30000)) << LogText().toStdString();
        ASSERT_TRUE(QuoteListWithLiveQuotes()) << LogText().toStdString();
    }

    // The frame's close: its question answered with OK, the exit sequence,
    // then the application's shut-down.
    void ExitThroughFrame()
    {
        CMainFrame* frame = Frame();
        ASSERT_TRUE(frame);
        AnswerWhenShown<CExitMarket>(
            [](CExitMarket* question) { QTest::mouseClick(ClickTarget(&question->OkButton()), Qt::LeftButton); });
        frame->close();
        PumpEvents();
        ASSERT_TRUE(WaitUntil([&] { return LoginWindowsDestroyed(); }, 10000)) << LogText().toStdString();
        m_terminal->Finish();
        m_terminal.reset();
    }

    // Runs act on the first shown window of class T, checked every few
    // milliseconds from a timer, so also inside a modal loop.
    template <class T>
    void AnswerWhenShown(std::function<void(T*)> act, int timeoutMs = 30000)
    {
        auto* timer = new QTimer(qApp);
        auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (T* window = dynamic_cast<T*>(w);
                    window && window->isVisible()) {
                    timer->deleteLater();
                    timer->stop();
                    act(window);
                    return;
                }
            }
            if (deadline->hasExpired()) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(5);
    }

    // The workspace's quote list once a price in it moved while shown.
    CReportView* QuoteListWithLiveQuotes(int timeoutMs = 15000)
    {
        CReportView* list = nullptr;
        CGridCtrl* grid = nullptr;
        const bool filled = WaitUntil(
            [&] {
                list = VisibleChild<CReportView>();
                grid = list ? VisibleChild<CGridCtrl>(list) : nullptr;
                return grid && grid->GetRowCount() > 1 && !GridText(*grid).trimmed().isEmpty();
            },
            timeoutMs);
        if (!filled)
            return nullptr;
        const QString first = GridText(*grid);
        // The walk steps every few seconds; a step now keeps the wait short.
        MoveDealerPrices(1.001);
        return WaitUntil([&] { return GridText(*grid) != first; }, timeoutMs) ? list : nullptr;
    }
    // Every product's price at the dealer moved by factor from the next second on.
    void MoveDealerPrices(double factor)
    {
        const int64_t now = Dealer().Now();
        for (const dealer::Product& p : Dealer().products().products())
            Dealer().prices().ContinuePricePath(p, now, {{now + 1, Dealer().QuoteOf(p).bid * factor}});
    }
    // The text of every data row of a grid, cell by cell.
    static QString GridText(const CGridCtrl& grid)
    {
        QString text;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                text += grid.GetItemText(row, col) + QLatin1Char('\t');
        return text;
    }

    // The first shown window of class T in the frame (or under parent).
    template <class T>
    T* VisibleChild(QWidget* parent = nullptr) const
    {
        if (!parent)
            parent = Frame();
        if (!parent)
            return nullptr;
        // Not every window class declares its meta-object: the type is checked by C++.
        for (QWidget* child : parent->findChildren<QWidget*>())
            if (T* typed = dynamic_cast<T*>(child); typed && typed->isVisible())
                return typed;
        return nullptr;
    }

    bool WorkspaceShown() const
    {
        CMainFrame* frame = Frame();
        return frame && frame->isVisible() && GetMoranteApp() && GetMoranteApp()->m_bMainFrameShown == 1;
    }

    template <class F>
    static bool WaitUntil(F done, int ms = 10000)
    {
        return WaitFor(done, ms);
    }

    // The widget that takes the button's clicks.
    template <class B>
    static QWidget* ClickTarget(B* button)
    {
        return button;
    }

    CMainFrame* Frame() const
    {
        IMainFrameService* service = GetAppServices().mainFrame;
        return service ? dynamic_cast<CMainFrame*>(service->MainWindow()) : nullptr;
    }
    CDlgLogin* LoginDialog() const
    {
        return LoginWindowsDestroyed() || !GetLoginWindows() ? nullptr : GetLoginWindows()->PeekLoginDlg();
    }
    TerminalComposition* Terminal() const { return m_terminal.get(); }
    ScriptedMessageBox& Boxes() { return m_boxes; }
    QString Account() const { return QString::number(m_account); }
    QString Password() const { return m_password; }
    QString DealerDir() const { return m_dealerDir.path(); }
    QString InstallDir() const { return m_installDir.path() + "/"; }
    QString DataDir() const { return m_dataDir.path() + "/"; }
    dealer::DealerPorts DealerPorts() const { return m_server->ports(); }
    dealer::DealerCore& Dealer() { return *m_core; }
    QString LogText() const
    {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(20000)) : QString();
    }

private:
    void MakeInstallation()
    {
        const QString tree = QStringLiteral(TRADER_INSTALL_TREE "/");
        const QDir install(InstallDir());
        for (const QFileInfo& entry : QDir(tree).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.fileName() == QLatin1String("config"))
                ASSERT_TRUE(CopyTree(entry.filePath(), install.filePath("config")));
            else
                ASSERT_TRUE(QFile::link(entry.filePath(), install.filePath(entry.fileName())));
        }
        QString error;
        ASSERT_TRUE(loginflow::PointInstallationAtDealer(InstallDir(), DealerDir(), DealerPorts(), &error))
            << error.toStdString();
        // The instance socket is named after the window class: one of this
        // test's own, never that of a terminal the user runs.
        static int composed = 0;
        ASSERT_TRUE(platform::WriteProfileString(
            "TEXT", "wndclass-name", QStringLiteral("test-terminal-%1-%2").arg(getpid()).arg(++composed),
            install.filePath("config/ziver.ini")));
    }
    static void RestoreVariable(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_dealerDir, m_installDir, m_dataDir;
    QByteArray m_oldXdgConfig, m_oldXdgData;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
    QString m_password;
    ScriptedMessageBox m_boxes;
    std::unique_ptr<TerminalComposition> m_terminal;
};

}  // namespace terminaltest
