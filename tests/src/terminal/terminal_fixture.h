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
//                 clicks the login button, confirms the first-login page
//                 (after the given choice on it),
//                 ticks "do not show again" and agrees to the disclaimer,
//                 and waits for the workspace with live quotes. Call it
//                 through ASSERT_NO_FATAL_FAILURE.
//   ExitThroughFrame()  closes the main frame and answers its exit question
//                 with OK: the frame's close sequence, then the shut-down.
//   Compose()     composes and starts the terminal again on the same
//                 installation and data folder (after ExitThroughFrame: a
//                 restart).
//   Terminal(), Boxes(), Account(), Password(),
//   DealerDir(), InstallDir(), DataDir(), DealerPorts(), Dealer(), DealerWebStore(),
//   LogText(), WaitUntil(done, ms).
//   QuoteListWithLiveQuotes(): the workspace's quote list once it shows a
//                 price the dealer moved while it was on the screen.
//   MoveDealerPrices(factor): every dealer price moved from the next second.
// terminal_driver.h (included) drives the windows without the test
// framework: Frame(), LoginDialog(), VisibleChild<T>(), VisibleWindow<T>(),
// AnswerWhenShown<T>(act) (also inside a modal loop), QuoteGrid(),
// GridText(), CloseFrame().
#include "terminal_driver.h"
#include "terminal_installation.h"

#include "app/crypto/crypto_keys.h"
#include "app/log/log_writer.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/web/web_services.h"
#include "terminal/terminal_composition.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace terminaltest {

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
        // The keys are read once a process from the installation; each case's
        // installation carries its own dealer's key.
        SetCryptoKeysForTesting(nullptr);
        TerminalOptions options;
        options.installDir = InstallDir();
        options.dataDir = DataDir();
        options.messageBox = &m_boxes;
        m_terminal = std::make_unique<TerminalComposition>(options);
        ASSERT_TRUE(m_terminal->Start({QStringLiteral("trader")})) << LogText().toStdString();
        ASSERT_TRUE(WaitUntil([this] { return LoginDialog() && LoginDialog()->isVisible(); }, 10000))
            << LogText().toStdString();
    }

    void LogIn(std::function<void(CDlgDefaultSettingFirst*)> chooseOnFirstLoginPage = {})
    {
        ASSERT_TRUE(TypeLogin(Account(), Password()));
        ConfirmFirstLoginPageWhenShown(std::move(chooseOnFirstLoginPage));
        QTest::mouseClick(LoginDialog()->LoginButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return ShownDisclaimer() || WorkspaceShown(); }, 30000))
            << "status " << LoginDialog()->StatusText().toStdString() << "\n" << LogText().toStdString();
        if (CDlgLoginSM* page = ShownDisclaimer())
            AgreeToDisclaimer(page);
        ASSERT_TRUE(WaitUntil([&] { return WorkspaceShown(); }, 30000)) << LogText().toStdString();
        ASSERT_TRUE(QuoteListWithLiveQuotes()) << LogText().toStdString();
    }

    // The frame's close: its question answered with OK, the exit sequence,
    // then the application's shut-down.
    void ExitThroughFrame()
    {
        ASSERT_TRUE(CloseFrame()) << LogText().toStdString();
        m_terminal->Finish();
        m_terminal.reset();
    }

    // The workspace's quote list once a price in it moved while shown.
    CReportView* QuoteListWithLiveQuotes(int timeoutMs = 15000)
    {
        if (!WaitUntil([] { return QuoteListFilled(); }, timeoutMs))
            return nullptr;
        CGridCtrl* grid = QuoteGrid();
        const QString first = GridText(*grid);
        // The walk steps every few seconds; a step now keeps the wait short.
        MoveDealerPrices(1.001);
        return WaitUntil([&] { return GridText(*grid) != first; }, timeoutMs) ? VisibleChild<CReportView>() : nullptr;
    }
    // Every product's price at the dealer moved by factor from the next second on.
    void MoveDealerPrices(double factor)
    {
        const int64_t now = Dealer().Now();
        for (const dealer::Product& p : Dealer().products().products())
            Dealer().prices().ContinuePricePath(p, now, {{now + 1, Dealer().QuoteOf(p).bid * factor}});
    }
    template <class F>
    static bool WaitUntil(F done, int ms = 10000)
    {
        return WaitFor(done, ms);
    }

    TerminalComposition* Terminal() const { return m_terminal.get(); }
    ScriptedMessageBox& Boxes() { return m_boxes; }
    QString Account() const { return QString::number(m_account); }
    QString Password() const { return m_password; }
    QString DealerDir() const { return m_dealerDir.path(); }
    QString InstallDir() const { return m_installDir.path() + "/"; }
    QString DataDir() const { return m_dataDir.path() + "/"; }
    dealer::DealerPorts DealerPorts() const { return m_server->ports(); }
    // The dealer's web records (start log, statistics) and messages.
    auto& DealerWebStore() { return m_server->web()->store(); }
    dealer::DealerCore& Dealer() { return *m_core; }
    QString LogText() const
    {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(20000)) : QString();
    }

private:
    void MakeInstallation()
    {
        QString error;
        ASSERT_TRUE(MakeTerminalInstallation(InstallDir(), DealerDir(), DealerPorts(), &error)) << error.toStdString();
    }
    static void RestoreVariable(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // In memory where the system has it: every save syncs its file, and on a
    // busy disk one sync takes seconds, so the command walk took minutes.
    static QString ScratchTemplate()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString root = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        return root + QStringLiteral("/test_terminal-XXXXXX");
    }

    QTemporaryDir m_dealerDir{ScratchTemplate()}, m_installDir{ScratchTemplate()}, m_dataDir{ScratchTemplate()};
    QByteArray m_oldXdgConfig, m_oldXdgData;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
    QString m_password;
    ScriptedMessageBox m_boxes;
    std::unique_ptr<TerminalComposition> m_terminal;
};

}  // namespace terminaltest
