// The trading module's entry against the demo dealer: one hub per process,
// the order-dialog refusals in their order and the hub's small handlers.
#include "hub_dealer_fixture.h"

#include "libs/protocol/command_bodies.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/record_codec.h"
#include "libs/protocol/result_codes.h"

#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/desktop/link_opener.h"
#include "app/http/http_client.h"
#include "libs/clientstore/client_store.h"
#include "app/crypto/digest.h"
#include "server/web/web_store.h"
#include "server/web/web_services.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "app/stats/behavior_stats.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Drives the trading module's free functions, from opening and logging in to order dialogs,
// reports and exit, against a dealer the fixture runs. A test installs a TradingModuleSetup, then
// opens the module, which builds the hub or reuses the one it has. What the module shows lands in
// RecordingModuleUi, and what it posts to the main window lands in MainWindowProbe. Part of this
// work is posted or waits for the network, so tests turn the event loop with Drain or WaitFor
// before they read the records. Module, configuration and directories are shared by the process,
// so changes to them must be undone.
struct RecordingModuleUi : ITradeModuleUi {
    void CreateWindows(CPelmoraDlg*) override { ++creates; }
    void ShowMessageBox(const QString& text) override { texts.push_back(text); }
    void ShowQuestionBox(const QString& text, const QString&) override { texts.push_back(text); }
    void OpenOrderDialog(const OrderDialogParams& p) override { orders.push_back(p); }
    bool AnyRequestDialogSubmitting() override { return busy; }
    void ShowBusyRequestDialog() override { ++busyShown; }
    bool StatusBoxVisible() override { return boxVisible; }
    // Showing also sets the flag that StatusBoxVisible answers with, so a second show command sees
    // the box as already open.
    void ShowStatusBoxAtRightEdge() override { ++boxShown, boxVisible = true; }
    void HideStatusBox() override { boxVisible = false; }
    void ShowTradePanelCentred() override { ++panelShown; }
    void ShowSwapReportCentred() override { ++swapShown; }
    int ForeignDialogCount() override { return foreign; }
    void ApplyMiniMode(bool on) override { miniModes.push_back(on); }

    // Most of these count calls, but foreign is an input: a test sets it to pretend that other
    // dialogs are open. In the same way busy below is set by the test, while boxVisible follows
    // the show and hide calls.
    int creates = 0, busyShown = 0, boxShown = 0, panelShown = 0, swapShown = 0, foreign = 0;
    bool busy = false, boxVisible = false;
    std::vector<QString> texts;
    std::vector<OrderDialogParams> orders;
    std::vector<bool> miniModes;
};

// Records the messages posted to the main window.
class MainWindowProbe : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Keeps just the code and wParam, the two values the mini-mode test compares in order.
        messages.emplace_back(m.message, m.wParam);
        return 0;
    }
    std::vector<std::pair<uint32_t, platform::WPARAM>> messages;
};

// Reads the text in the library's current language, so an expectation follows the active language
// and not one fixed wording.
QString Text(int id) { return CTextRes::GetInstance()->LoadStringW(id); }

// Gives each module test a recording UI and a setup built around it. The base fixture supplies the
// dealer, its account and certificate, and the login view whose account and password the tests
// pass on.
class TradingModuleTest : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        HubAgainstDealer::SetUp();
        TradingModuleSetup setup = ModuleSetup(&ui_);
        // The setup has to be in place before the module is opened. A test that needs a different
        // one installs it over this one first.
        SetTradingModuleSetup(std::move(setup));
        // A fixed starting value, so a quote state stored by an earlier test does not decide
        // whether an order dialog is refused.
        GetState()->m_nQuoteState.store(1);
    }
    void TearDown() override
    {
        // The module goes first, while the UI it was given and the dealer it talks to still exist.
        // Only then are the setup and the symbols cleared and the base fixture taken down.
        DestroyTradingModule();
        SetTradingModuleSetup({});
        GetData()->Dict().SetSymbols({});
        HubAgainstDealer::TearDown();
    }
    CPelmoraDlg* OpenAndLogIn()
    {
        CPelmoraDlg* hub = OpenTradingModule(&mainWindow_, view_.account, view_.password, 2, true,
                                             QStringLiteral("Demo"));
        // Being logged in is not enough for tests that look up products, so this also waits for
        // the symbol download. A timeout is recorded as a failure but the hub is still returned,
        // so the caller goes on.
        EXPECT_TRUE(WaitFor([&] { return hub->sessionState(0) == LoggedIn && hub->download().symbolsLoaded; }, 10000));
        return hub;
    }
    // Handles events that are already queued, which suits posted messages. Anything that needs an
    // answer from the dealer has to use WaitFor.
    void Drain() { QCoreApplication::processEvents(); }

    RecordingModuleUi ui_;
    MainWindowProbe mainWindow_;
};

TEST(TradingModuleValues, LanguageCodesAndTradabilityTexts)
{
    // The codes are not the index plus a constant: 0, 1 and 2 give 2, 3 and 1. An index outside
    // that range, here 7, falls back to the code of index 0.
    const std::pair<int, int> codes[] = {{0, 2}, {1, 3}, {2, 1}, {7, 2}};
    for (auto [index, code] : codes)
        EXPECT_EQ(LanguageCodeForIndex(index), code) << index;
    // Status 1 has no text of its own here and shares 10027 with status 404.
    const std::pair<int, int> texts[] = {{0, 30915}, {2, 32030}, {3, 30921}, {405, 30918}, {404, 10027}, {1, 10027}};
    for (auto [status, text] : texts)
        EXPECT_EQ(TradabilityText(status), text) << status;
}

TEST_F(TradingModuleTest, StopAndDestroyBeforeTheHubDoNothing)
{
    StopTradeSession();
    DestroyTradingModule();
    ResetAfterServerListFailure();
    // Without a hub the answer is false, so a caller cannot read it as proof of a login. Once a
    // hub exists and is idle the same call gives true.
    EXPECT_FALSE(IsTradeNotLoggedIn());
    EXPECT_EQ(TradingModule().hub, nullptr);
    EXPECT_EQ(ui_.creates, 0);
}

TEST_F(TradingModuleTest, LinkOpensTheSessionAndASecondOpenReusesTheHub)
{
    QObject loginDialog;
    CPelmoraDlg* hub = OpenTradeSession(&loginDialog, view_.account, view_.password, &mainWindow_, true,
                                        QStringLiteral("Demo"));
    // The dialog passed in becomes the window that login progress is reported to, together with
    // the message number to use.
    EXPECT_EQ(GetLoginUser()->notifyWindow, &loginDialog);
    EXPECT_EQ(GetLoginUser()->notifyMessage, static_cast<int>(platform::msg::LoginProgress));
    ASSERT_TRUE(WaitFor([&] { return hub->sessionState(0) == LoggedIn; }, 10000));
    EXPECT_FALSE(IsTradeNotLoggedIn());

    // Again with the start flag: same windows, logged out and logged in anew.
    const auto before = static_cast<TradeLoginWindow&>(*TradingModule().loginWindow).steps().size();
    // Language index 1 differs from the first opening, so the code 3 checked below shows that a
    // reused hub still takes the new language.
    CPelmoraDlg* again = OpenTradingModule(&mainWindow_, view_.account, view_.password, 1, true,
                                           QStringLiteral("Demo"));
    EXPECT_EQ(again, hub);
    EXPECT_EQ(ui_.creates, 1);
    EXPECT_EQ(TradingModule().languageCode, 3);
    // The new login needs answers from the dealer, so straight after the call the old session must
    // already be gone and the new one not yet there.
    EXPECT_NE(hub->sessionState(0), LoggedIn);
    const auto& steps = static_cast<TradeLoginWindow&>(*TradingModule().loginWindow).steps();
    // Must stop the test on failure, because the next check indexes the first step added after the
    // size was taken.
    ASSERT_GT(steps.size(), before);
    EXPECT_EQ(steps[before].step, 1);  // the logout's step comes first
    EXPECT_TRUE(WaitFor([&] { return hub->sessionState(0) == LoggedIn; }, 10000));

    // Without the start flag only the reset runs.
    OpenTradingModule(&mainWindow_, {}, {}, 0, false, QStringLiteral("Demo"));
    // The reset may leave queued work, so the events run before the state is read.
    Drain();
    EXPECT_EQ(hub->sessionState(0), Idle);
    EXPECT_TRUE(IsTradeNotLoggedIn());
}

TEST_F(TradingModuleTest, LoginWindowStateZeroLogsInAgainWithItsFields)
{
    CPelmoraDlg* hub = OpenAndLogIn();
    StopTradeSession();
    Drain();
    ASSERT_EQ(hub->sessionState(0), Idle);
    IHubLoginView& window = *TradingModule().loginWindow;
    window.OnTypeStates(6);  // only state 0 starts a login
    Drain();
    EXPECT_EQ(hub->sessionState(0), Idle);
    // No account or password is passed here. The window must still hold those given when the
    // module was opened, even though the session was stopped in between.
    window.OnTypeStates(0);
    EXPECT_TRUE(WaitFor([&] { return hub->sessionState(0) == LoggedIn; }, 10000));
}

// The stop hands the login window the hub's state after its reset, so the
// next login's "workspace shown" is news to it again; the reset after a
// failed server list closes the hub's trade windows.
TEST_F(TradingModuleTest, StopAndServerListResetLeaveTheLoginWindowReadyForTheNextLogin)
{
    CPelmoraDlg* hub = OpenAndLogIn();
    IHubLoginView& window = *TradingModule().loginWindow;
    ASSERT_TRUE(WaitFor([&] { return window.UiState() == 2; }, 10000));
    StopTradeSession();
    EXPECT_EQ(hub->loginUiState(), 0);
    EXPECT_EQ(window.UiState(), 0);

    window.OnTypeStates(0);
    ASSERT_TRUE(WaitFor([&] { return window.UiState() == 2; }, 10000));
    hub->SetGui(&gui_);
    // The recorder may already have counted closes, so the check below looks at the increase of
    // one and not at a total.
    const int closes = gui_.closes;
    ResetAfterServerListFailure();
    EXPECT_EQ(gui_.closes, closes + 1);
    EXPECT_EQ(hub->sessionState(0), Idle);
    EXPECT_EQ(window.UiState(), 0);
    hub->SetGui(nullptr);
}

TEST_F(TradingModuleTest, TheEnvironmentPicksTheServerFileBeforeTheHubReadsIt)
{
    // Demo comes twice so that the switch is checked in both directions, not just away from the
    // starting value.
    for (const char* environment : {"Demo", "Real", "Demo"}) {
        TradingModuleSetup setup = ModuleSetup(&ui_);
        setup.config = GetConfig();
        QString file;
        // The callback runs while the module opens and records the path as the hub would find it
        // then. If the environment were applied later, file would still name the previous pass's
        // server file. It is captured by reference and lives for one pass, so the setup must be
        // replaced before the next opening.
        setup.prepareHub = [&file](CPelmoraDlg&) { file = GetConfig()->GetServerIniPath(); };
        SetTradingModuleSetup(std::move(setup));
        OpenTradingModule(&mainWindow_, {}, {}, 2, false, QString::fromLatin1(environment));
        const bool demo = QLatin1String(environment) == QLatin1String("Demo");
        EXPECT_EQ(GetConfig()->m_bDemo, demo ? 1 : 0) << environment;
        EXPECT_TRUE(file.endsWith(demo ? "ruriddemo.ini" : "ruridreal.ini")) << file.toStdString();
        // An open module reuses its hub, so it is destroyed here to make the next pass build a new
        // one.
        DestroyTradingModule();
    }
    // The configuration has been switched between environments, and dropping it keeps that state
    // away from later tests.
    DestroyConfig();
}

// The calls overlap on purpose to show which check wins. An unknown product without a login gives
// nothing, so the dictionary is asked before the login. A known but untradable product without a
// login gives the login text 32024, so the login is asked before tradability.
TEST_F(TradingModuleTest, OrderDialogRefusalsInTheirOrder)
{
    CPelmoraDlg* hub = OpenTradingModule(&mainWindow_, view_.account, view_.password, 2, false, "Demo");
    // A product the dealer trades now, known to the dictionary.
    int32_t tradable = 0;
    // Takes the first product that is tradable at this moment and is not quote-only, since what
    // the dealer trades can change with the time. It returns 0 if there is none, which stops the
    // test further down.
    auto findTradable = [&] {
        for (const auto& [source, product] : GetTradeData()->ProductsBySource()) {
            int status = 0;
            const int32_t id = CodeIdFromString(QString::fromStdString(source));
            if (IsQuoteTradable(id, &status) && !IsQuoteOnlySymbol(id))
                return id;
        }
        return 0;
    };
    const int32_t unknown = CodeIdFromString(QStringLiteral("NOSUCH"));
    SymbolInfo known;
    known.codeId = CodeIdFromString(QStringLiteral("ZZZZ"));

    OpenOrderDialog(unknown, 0, 0);  // not in the dictionary: nothing at all
    GetData()->Dict().SetSymbols({known});
    OpenOrderDialog(known.codeId, 0, 0);  // not logged in
    Drain();
    // Two calls but one text: the product missing from the dictionary must not have raised a box
    // of its own.
    ASSERT_EQ(ui_.texts.size(), 1u);
    EXPECT_EQ(ui_.texts[0], Text(32024));

    hub = OpenAndLogIn();
    tradable = findTradable();
    ASSERT_NE(tradable, 0) << "the dealer trades nothing now";
    SymbolInfo offered;
    offered.codeId = tradable;
    // Replaces the whole dictionary, so known has to be listed again beside the tradable product.
    GetData()->Dict().SetSymbols({known, offered});

    GetState()->m_nQuoteState.store(4);  // quote link down
    OpenOrderDialog(tradable, 0, 0);
    GetState()->m_nQuoteState.store(3);
    OpenOrderDialog(known.codeId, 0, 0);  // not a trade product: status 404
    ui_.busy = true;
    OpenOrderDialog(tradable, 0, 0);  // busy: the busy dialog comes forward
    Drain();
    // Three refusals add just two texts to the first one, because the busy case brings a dialog
    // forward and shows no text.
    ASSERT_EQ(ui_.texts.size(), 3u);
    EXPECT_EQ(ui_.texts[1], Text(60754));
    EXPECT_EQ(ui_.texts[2], Text(10027));
    EXPECT_EQ(ui_.busyShown, 1);
    EXPECT_TRUE(ui_.orders.empty());

    ui_.busy = false;
    // The dialog's side is not the argument: 0 becomes 1, 1 becomes 2, and another value such as 5
    // becomes 0.
    for (int side : {0, 1, 5})
        OpenOrderDialog(tradable, side, 0);
    ASSERT_EQ(ui_.orders.size(), 3u);
    EXPECT_EQ(ui_.orders[0].side, 1);
    EXPECT_EQ(ui_.orders[1].side, 2);
    EXPECT_EQ(ui_.orders[2].side, 0);
    EXPECT_DOUBLE_EQ(ui_.orders[0].lots, 0.1);
    EXPECT_EQ(ui_.orders[0].codeId, tradable);
    (void)hub;
}

TEST_F(TradingModuleTest, CopyDataCommands)
{
    CPelmoraDlg* hub = OpenTradingModule(&mainWindow_, view_.account, view_.password, 2, false, "Demo");
    HubSmallHandlers* h = TradingModule().smallHandlers;
    ASSERT_NE(h, nullptr);
    h->OnCopyData(1);
    h->OnCopyData(1);  // already visible: not moved again
    EXPECT_EQ(ui_.boxShown, 1);
    h->OnCopyData(2);
    h->OnCopyData(6);
    h->OnCopyData(-1);
    h->OnCopyData(3);  // not logged in
    h->OnCopyData(4);
    h->OnCopyData(5);
    Drain();
    // The whole list is compared, so commands 6 and -1 must have added no text, and the counts
    // below allow one panel and one swap report in all.
    EXPECT_EQ(ui_.texts, std::vector<QString>{Text(32024)});
    EXPECT_EQ(ui_.panelShown, 1);
    EXPECT_EQ(ui_.swapShown, 1);

    // The module is already open, so this logs in on the same hub, and both hub and h stay valid.
    OpenAndLogIn();
    h->OnCopyData(3);  // logged in: nothing
    Drain();
    EXPECT_EQ(ui_.texts.size(), 1u);
    h->OnCopyData(0);  // the hub's exit: logged out at once, the box hidden, the module gone next
    // Both pointers can still be used here, because the module is destroyed in a later turn of the
    // event loop. After the waits below have seen it go, neither may be touched.
    EXPECT_EQ(hub->sessionState(0), Idle);
    EXPECT_FALSE(ui_.boxVisible);
    // Looks at what the dealer received, so a logout that merely changed the local state would
    // fail.
    EXPECT_TRUE(WaitFor([&] { return core_->requests().Of(protocol::kCmdUserLogout2) >= 1; }));
    EXPECT_TRUE(WaitFor([] { return TradingModule().hub == nullptr; }));
    EXPECT_EQ(TradingModule().smallHandlers, nullptr);
}

// The exit records the session in the account's store: the account session
// id (the token's digest, never the token), the account and the server time
// the session began.
TEST_F(TradingModuleTest, TheExitRecordsTheSessionInTheAccountsStore)
{
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path());
    // Lets go of a store opened by an earlier test, so that the next one is opened under the
    // temporary directory set just above.
    CClientStore::ReleaseInstance();
    ASSERT_NE(CClientStore::GetInstance()->OpenDb(view_.account), 0);
    CPelmoraDlg* hub = OpenAndLogIn();
    // Copied now, because the hub that holds the token is gone once the module is destroyed.
    const QString token = hub->sessionToken();
    // The start time expected in value2 comes from the dealer's clock, so the test makes sense
    // only once a server time has arrived.
    ASSERT_GT(GetTradeData()->GetFirstServerTime(), 0);
    // Destroying the module writes the row. The store is then released so that the file can be
    // read through a separate read-only connection.
    DestroyTradingModule();
    CClientStore::ReleaseInstance();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(CClientStore::UserDbPath(view_.account)).constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT session, value1, value2 FROM hand_info", -1, &row, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    // SQLite owns this text and frees it when the statement moves on or is finalized, so it is
    // copied into a QString at once.
    const QString session = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
    // A session without a token is stored as an empty text, not as the digest of an empty text.
    EXPECT_EQ(session, token.isEmpty() ? QString() : Md5HexString(token));
    EXPECT_EQ(sqlite3_column_int64(row, 1), static_cast<int64_t>(account_));
    EXPECT_GT(sqlite3_column_int64(row, 2), 0);
    sqlite3_finalize(row);
    sqlite3_close(db);
    platform::SetDataDirForTesting({});
}

TEST_F(TradingModuleTest, MiniModeRefusedOnlyWhileAForeignDialogIsOpenWhenEntering)
{
    OpenTradingModule(&mainWindow_, {}, {}, 2, false, "Demo");
    HubSmallHandlers* h = TradingModule().smallHandlers;
    ui_.foreign = 1;
    EXPECT_FALSE(h->SwitchMiniMode(1));
    EXPECT_FALSE(TradingModule().miniMode);
    // No events have run yet, so the refusal must be shown within the call itself.
    EXPECT_EQ(ui_.texts.size(), 1u);
    ui_.foreign = 0;
    EXPECT_TRUE(h->SwitchMiniMode(1));
    EXPECT_TRUE(TradingModule().miniMode);
    ui_.foreign = 1;
    EXPECT_TRUE(h->SwitchMiniMode(0));  // leaving is never refused
    Drain();
    EXPECT_EQ(ui_.miniModes, (std::vector<bool>{true, false}));
    using Msg = std::pair<uint32_t, platform::WPARAM>;
    // The wParam runs opposite to the switch's argument: entering with 1 posts 0, and leaving with
    // 0 posts 1. The refused attempt posts nothing.
    EXPECT_EQ(mainWindow_.messages, (std::vector<Msg>{{kMainMiniModeSwitched, 0}, {kMainMiniModeSwitched, 1}}));
}

TEST_F(TradingModuleTest, PostedTextsAndPickedProducts)
{
    CPelmoraDlg* hub = OpenTradingModule(&mainWindow_, {}, {}, 2, false, "Demo");
    // The text travels as a payload owned by the message, so the sender keeps nothing alive for
    // it.
    platform::PostWindowMessage(hub, kHubShowText, 0, 0,
                                std::make_unique<platform::ValuePayload<QString>>(QStringLiteral("dealer said no")));
    platform::PostWindowMessage(hub, kHubIgnored);
    platform::PostWindowMessage(hub, kHubOpenProduct, 0, 0,
                                std::make_unique<platform::ValuePayload<QString>>(QStringLiteral("EURUSD")));
    EXPECT_TRUE(WaitFor([&] { return ui_.texts.size() >= 2; }, 1000));  // the refusal is posted in turn
    // No login was started, so the picked product ends in text 32024 instead of an order dialog.
    // The ignored message in between leaves no entry.
    EXPECT_EQ(ui_.texts, (std::vector<QString>{QStringLiteral("dealer said no"), Text(32024)}));
    EXPECT_TRUE(ui_.orders.empty());
}

// A gateway that answers the login with error frames: each reaches the user
// as a message box, the connection error's text and the code in hex.
TEST_F(TradingModuleTest, AGatewayErrorShowsItsTextAndCodeInAMessageBox)
{
    // The shipped texts, not tables an earlier test cached; dropped again after.
    struct ShippedTexts {
        ShippedTexts()
        {
            SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
            // The directory is set first. Dropping the instance afterwards makes the next use load
            // its texts from there.
            CTextRes::DestroyInstance();
        }
        ~ShippedTexts()
        {
            SetLangRootDirForTesting({});
            CTextRes::DestroyInstance();
        }
    } shipped;
    QSslConfiguration tls;
    ASSERT_NO_FATAL_FAILURE(DealerTls(&tls));
    QSslServer gateway;
    gateway.setSslConfiguration(tls);
    QObject::connect(&gateway, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = gateway.nextPendingConnection()) {
            // One reader per connection, because TCP may split a frame or join several. The reader
            // keeps the incomplete rest until more bytes arrive, and it is freed along with the
            // socket's handler.
            auto reader = std::make_shared<protocol::FrameReader>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, reader] {
                reader->append(socket->readAll());
                protocol::Frame frame;
                while (reader->next(frame) == protocol::FrameReader::Result::kFrame) {
                    // Other requests are read and dropped, so the client gets no answers except
                    // the errors to its login.
                    if (frame.code != protocol::kCmdUserLogin)
                        continue;
                    // Two codes show the hex format from both sides: busy is expected as 13, which
                    // is 19 in decimal, and -2 as fffffffe, its 32-bit two's complement.
                    for (int32_t code : {int32_t{protocol::kResultServerBusy}, int32_t{-2}})
                        socket->write(protocol::EncodeFrame(
                            protocol::kCmdError, frame.seq,
                            protocol::EncodeRecord(protocol::ErrorBody{code, QStringLiteral("refused")})));
                }
            });
        }
    });
    // Port 0 lets the system choose a free port, so the number can be read only after this line.
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost, 0));
    TradingModuleSetup setup = ModuleSetup(&ui_);
    setup.prepareHub = [this, port = gateway.serverPort()](CPelmoraDlg& hub) {
        hub.SetTrustedCertificates(certificate_);
        hub.SetRandomSource([] { return 0; });
        hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), port}});
    };
    SetTradingModuleSetup(std::move(setup));

    OpenTradingModule(&mainWindow_, view_.account, view_.password, 2, true, QStringLiteral("Demo"));
    // Waits for at least two boxes, as further ones would not disturb the two compared below.
    ASSERT_TRUE(WaitFor([&] { return ui_.texts.size() >= 2; }, 10000));
    const QString text = Text(60751);
    // If the text were missing, the comparisons below could pass on the code alone.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(ui_.texts[0], text + QStringLiteral(" 13"));
    EXPECT_EQ(ui_.texts[1], text + QStringLiteral(" fffffffe"));
}

// Once the workspace is shown the live schedule named by the environment's
// server file comes from the dealer, and its next programme arms the timer.
TEST_F(TradingModuleTest, WorkspaceShownDownloadsTheLiveSchedule)
{
    QTemporaryDir install;
    ASSERT_TRUE(QDir().mkpath(install.filePath("config")));
    QFile ini(install.filePath("config/ruriddemo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The dealer's web port is known only at run time, so the server file has to be written here.
    ini.write(QStringLiteral("[NEWS]\nLiveList=https://127.0.0.1:%1/livelist\n").arg(server_->ports().web).toUtf8());
    ini.close();
    platform::SetInstallDirForTesting(install.path());
    platform::SetDataDirForTesting(install.path());
    const uint8_t demo = GetConfig()->m_bDemo;
    // With the demo flag set, the configuration reads ruriddemo.ini, the file written above.
    GetConfig()->m_bDemo = 1;
    GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(dir_.path()).tlsCertPath);
    std::string answer;
    int length = 0;
    // The schedule is put in through the admin port but fetched by the module through the web
    // port, so the two addresses differ.
    const std::string admin = "https://127.0.0.1:" + std::to_string(server_->ports().admin) + "/admin/livelist";
    ASSERT_EQ(GetHttpClient()->HttpRequest("Authorization: Bearer " + dealer::ReadAdminToken(dir_.path()).toStdString(),
                                           admin,
                                           R"({"data":[{"startTime":"09:00","endTime":"11:00","lecturer":"Li","title":"Morning"},
                                                       {"startTime":"14:00","endTime":"15:00","lecturer":"Wu","title":"Afternoon"}]})",
                                           answer, length, true, false, true),
              0);

    OpenTradingModule(&mainWindow_, view_.account, view_.password, 2, true, QStringLiteral("Demo"));
    LiveProgrammeSchedule* schedule = TradingModule().liveSchedule.get();
    ASSERT_NE(schedule, nullptr);
    // The clock is replaced before the event loop runs again, so the downloaded schedule is judged
    // at this time and not at the real one.
    schedule->SetNowMinutes([] { return 600; });  // 10:00
    EXPECT_TRUE(WaitFor([&] { return schedule->TimerArmed(); }, 15000));
    // 14:00 is minute 840, and 840 - 600 leaves 240 minutes, or 14,400,000 ms. The morning
    // programme began at 09:00 and is passed over although it runs until 11:00.
    EXPECT_EQ(schedule->ArmedDelayMs(), 240 * 60000);
    EXPECT_EQ(schedule->NextProgramme().title, "Afternoon");
    EXPECT_TRUE(QFile::exists(install.filePath("livelist")));

    GetConfig()->m_bDemo = demo;
    GetHttpClient()->SetTrustedCaFile({});
    platform::SetInstallDirForTesting({});
    platform::SetDataDirForTesting({});
}

// The dealer's certificate as its publishing step installs it, named by the
// demo environment's server file: once a link picks that environment the
// terminal's statistics reach the dealer's sink over HTTPS, with nothing
// trusted by hand.
TEST_F(TradingModuleTest, StatisticsReachTheDealerOverHttpsWithThePublishedCertificate)
{
    // Loaded before the install directory is switched, so the texts come from the usual place.
    LoadAllTextTables();
    QTemporaryDir install;
    QString error;
    ASSERT_TRUE(dealer::PublishClientFiles(dir_.path(), install.path(), &error)) << error.toStdString();
    platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"),
                                 QStringLiteral("config/demo/dealer_cert.pem"),
                                 install.filePath(QStringLiteral("config/ruriddemo.ini")));
    platform::WriteProfileString(QStringLiteral("risk"), QStringLiteral("host"),
                                 QStringLiteral("https://127.0.0.1:%1/stats").arg(server_->ports().web),
                                 install.filePath(QStringLiteral("config/ziver.ini")));
    platform::SetInstallDirForTesting(install.path());
    platform::SetDataDirForTesting(install.path());
    // Clears a certificate an earlier test may have set, so trust can come only from the cafile
    // entry written above.
    GetHttpClient()->SetTrustedCaFile({});
    DestroyBehaviorStats();  // its settings come from this installation
    TradingModuleSetup setup = ModuleSetup(&ui_);
    setup.config = GetConfig();
    SetTradingModuleSetup(std::move(setup));

    // Opened without an account and without the start flag: choosing the environment has to be
    // enough to make the certificate known.
    OpenTradeSession(nullptr, {}, {}, &mainWindow_, false, QStringLiteral("Demo"));
    dealer::web::WebStore& sink = server_->web()->store();
    const int64_t before = sink.RecordCount("statistics");
    GetBehaviorStats()->ReportEvent("Main", "Start", "", "");
    // Reports are sent apart from the call that makes them, so the sink is counted only after they
    // have finished.
    ASSERT_TRUE(GetBehaviorStats()->WaitForReports(10000));
    EXPECT_EQ(sink.RecordCount("statistics"), before + 1);

    // The module and the statistics go before the directories are put back, as both were set up
    // from this installation.
    DestroyTradingModule();
    DestroyBehaviorStats();
    GetHttpClient()->SetTrustedCaFile({});
    DestroyConfig();
    platform::SetInstallDirForTesting({});
    platform::SetDataDirForTesting({});
}

// Writes each changing call into one list as a short text with its arguments, so a test can check
// the order across different methods. Only view 0 can be made to exist.
struct RecordingReportViews : IAccountReportViews {
    void StartWebLogin(int view, int page) override { calls.push_back(QStringLiteral("login %1 %2").arg(view).arg(page)); }
    void MarkView(int view) override { calls.push_back(QStringLiteral("mark %1").arg(view)); }
    void ShowReport(int view, int report) override { calls.push_back(QStringLiteral("report %1 %2").arg(view).arg(report)); }
    bool ViewExists(int view) const override { return view == 0 && firstExists; }
    void RefreshWebDialogs() override { calls.push_back(QStringLiteral("refresh")); }
    void ReloadReports() override { calls.push_back(QStringLiteral("reload")); }
    void ShowMessageCenter(int64_t id) override { calls.push_back(QStringLiteral("centre %1").arg(id)); }
    void RefreshMessageCenter() override { calls.push_back(QStringLiteral("refresh centre")); }
    std::vector<QString> calls;
    bool firstExists = false;
};

// The module's setup with these report views.
void SetUpWithReportViews(IAccountReportViews* views, ITradeModuleUi* ui)
{
    // Gives no prepareHub, so no dealer address or certificate is set here. The tests that use it
    // open the module without starting a login.
    TradingModuleSetup setup;
    setup.tradeData = GetTradeData();
    setup.ui = ui;
    setup.config = GetConfig();
    setup.reportViews = views;
    SetTradingModuleSetup(std::move(setup));
}

// The open module's account pages: the configuration's token and report
// address, opened through the desktop's one open function; the info pages
// through the report views.
TEST_F(TradingModuleTest, AccountPagesOpenThroughTheDesktopAndTheReportViews)
{
    RecordingReportViews views;
    SetUpWithReportViews(&views, &ui_);
    std::vector<QString> opened;
    // Takes the place of the desktop's launcher, so addresses are recorded and no browser starts.
    // It refers to a local list and has to be removed before the test ends.
    SetLinkLauncherForTesting([&](const QString& url) {
        opened.push_back(url);
        return true;
    });
    CConfig* config = GetConfig();
    const QString token = config->m_strWebData, base = config->m_strReportPagesUrl;
    // The token holds characters with a meaning in a query: a bare & would end the value after t,
    // and a bare + may be read as a space. It has to come back whole after decoding.
    config->m_strWebData = QStringLiteral("t&k+1");
    config->m_strReportPagesUrl = QStringLiteral("https://127.0.0.1:%1/reports").arg(server_->ports().web);

    OpenTradingModule(&mainWindow_, {}, {}, 0, false, QStringLiteral("Demo"));
    ASSERT_NE(AccountPages(), nullptr);
    views.calls.clear();  // the language the module opened with
    AccountPages()->OpenAccountWebPage(301);
    ASSERT_EQ(opened.size(), 1u);
    const QUrlQuery query{QUrl(opened[0])};
    EXPECT_EQ(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("t&k+1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded), QStringLiteral("zh_CN"));
    EXPECT_TRUE(opened[0].startsWith(config->m_strReportPagesUrl + QStringLiteral("/rgsLogin.rgs?")));

    // Another scheme is never opened, with or without a token.
    config->m_strReportPagesUrl = QStringLiteral("file:///etc/passwd");
    AccountPages()->OpenAccountWebPage(101);
    config->m_strWebData.clear();
    AccountPages()->OpenAccountWebPage(101);
    EXPECT_EQ(opened.size(), 1u);

    AccountPages()->ShowInfoPage(4);
    AccountPages()->OpenAccountMenuLink(QStringLiteral("取款"));
    // Info page 4 opens as a report on view 1, while the menu entry leads to a web login on view 0
    // with page 200.
    EXPECT_EQ(views.calls, (std::vector<QString>{QStringLiteral("report 1 4"), QStringLiteral("login 0 200")}));

    config->m_strWebData = token;
    config->m_strReportPagesUrl = base;
    SetLinkLauncherForTesting({});
}

// The message centre is the open module's: opened on a message with a 64-bit
// id, and its texts follow the module's language.
TEST_F(TradingModuleTest, MessageCentreOpensOnlyWithTheModuleAndFollowsItsLanguage)
{
    RecordingReportViews views;
    SetUpWithReportViews(&views, &ui_);

    ShowMessageCenter(7);
    EXPECT_TRUE(views.calls.empty());

    OpenTradingModule(&mainWindow_, {}, {}, 0, false, QStringLiteral("Demo"));
    views.calls.clear();
    // Larger than 32 bits can hold: cut down to them, the id would arrive as 705032704.
    ShowMessageCenter(5000000000LL);
    ASSERT_NE(TradingModule().smallHandlers, nullptr);
    TradingModule().smallHandlers->ApplyLanguage();
    EXPECT_EQ(views.calls, (std::vector<QString>{QStringLiteral("centre 5000000000"), QStringLiteral("reload"),
                                                 QStringLiteral("refresh centre")}));
}

// Each trade connect, not only the first of the process: the answer files
// go, the first report view logs in to the web (the message server's token)
// and the web dialogs ask for the latest notices.
TEST_F(TradingModuleTest, EveryTradeConnectClearsTheWebMessageCache)
{
    RecordingReportViews views;
    // Makes view 0 exist, the one whose web login is expected on each connect.
    views.firstExists = true;
    TradingModuleSetup setup = ModuleSetup(&ui_);
    setup.reportViews = &views;
    SetTradingModuleSetup(std::move(setup));
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    const QString cache = platform::DataPath(QStringLiteral("config/webmsg.txt"));
    for (int connect = 1; connect <= 2; ++connect) {
        SCOPED_TRACE(connect);
        // The previous pass removed the file, so each pass lays down a new stale answer for its
        // connect to clear.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cache).path()));
        QFile stale(cache);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(R"({"code":"success","data":[]})");
        stale.close();
        views.calls.clear();
        // On the second pass the hub is already there, so this logs out and in again, which is the
        // repeated connect under test.
        CPelmoraDlg* hub = OpenAndLogIn();
        ASSERT_EQ(hub->sessionState(0), LoggedIn);
        EXPECT_FALSE(QFile::exists(cache));
        // The list was emptied just before connecting, so exactly one login and one refresh must
        // belong to this connect.
        EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), QStringLiteral("login 0 0")), 1);
        EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), QStringLiteral("refresh")), 1);
    }
    // Done here and not left to TearDown, because the setup points to the local views, which end
    // with this test. The destroy in TearDown then finds no module and does nothing.
    DestroyTradingModule();
    platform::SetDataDirForTesting({});
}

}  // namespace
