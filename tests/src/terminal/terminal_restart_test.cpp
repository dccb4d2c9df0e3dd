// What a user changes is back after leaving through the frame and starting
// again on the same data folder, and each account's skin is its own across
// a real/demo switch; a save killed half-way leaves each file old or new,
// whole.
#include "terminal_fixture.h"

#include "app/catalogues/stock_public.h"
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/refused_user_file.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view.h"
#include "data/market_stores.h"
#include "libs/clientstore/client_store.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/profile_ini.h"
#include "platform/window_message.h"
#include "shell/main_view.h"
#include "shell/pane_manager.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "ui/grid/grid_ctrl.h"

#include <QProcess>
#include <QToolBar>
#include <QProcessEnvironment>

#include <csignal>

namespace terminaltest {
namespace {

constexpr int kCmdLightScheme = 33212, kCmdEnglish = 32862;

class TerminalRestartTest : public TerminalFixture {
protected:
    CMainView* View() const { return Frame() ? Frame()->MainView() : nullptr; }

    // The chart view of the page, the first one shown.
    CKLineView* Chart() const { return VisibleChild<CKLineView>(); }

    static QString HotKeyText(int32_t function)
    {
        for (const HotKeyItem& item : GetConfig()->m_hotKeys)
            if (item.function == function)
                return QString::fromUtf16(item.key);
        return QString();
    }

    static QStringList PeriodOrder()
    {
        QStringList out;
        for (const PeriodOrderItem& item : GetConfig()->m_periodOrder)
            out << QStringLiteral("%1:%2").arg(item.code).arg(item.enabled);
        return out;
    }

    // The trade panel held where the user put it: 1 floating, 2 docked, 3 closed.
    static void PlacePanel(int code)
    {
        QObject* panel = TradeModuleUi().TradePanel();
        ASSERT_TRUE(panel && GetPaneManager());
        platform::SendWindowMessage(GetPaneManager(), platform::msg::TradePanelLayout, platform::WPARAM(code),
                                    reinterpret_cast<platform::LPARAM>(panel));
        PumpEvents();
    }

    bool PanelPlaced(int state)
    {
        return WaitUntil([state] { return GetPaneManager() && GetPaneManager()->State() == state; }, 5000);
    }

    void Restart()
    {
        ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
        ASSERT_NO_FATAL_FAILURE(Compose());
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }

    static void ChooseLightSkin(CDlgDefaultSettingFirst* page)
    {
        QTest::mouseClick(page->Box(4001), Qt::LeftButton);
    }

    static int StoredTheme()
    {
        return platform::ReadProfileInt(QStringLiteral("DefaultMode"), QStringLiteral("Theme"), -1,
                                        CUserUsageHabit::SettingPath());
    }

    // The frame in the skin (1 light, 0 dark): its scheme, the skin values
    // the painters read, and its bars in that skin's colours.
    static void ExpectFrameSkin(int skin)
    {
        CMainFrame* frame = Frame();
        ASSERT_TRUE(frame && frame->ToolBarPlaceholder());
        EXPECT_EQ(frame->m_nColorScheme, skin);
        EXPECT_EQ(GetUserUsageHabit()->m_nTheme, skin);
        EXPECT_EQ(GetConfig()->m_nSkin, skin);
        EXPECT_EQ(GetColorManager()->m_nSkin, skin);
        const COLORREF back = GetColorManager()->GetColor(CLR_TOOLBAR_BACK, skin);
        ASSERT_NE(back, GetColorManager()->GetColor(CLR_TOOLBAR_BACK, 1 - skin));
        EXPECT_EQ(frame->ToolBarPlaceholder()->palette().color(QPalette::Window), platform::ToQColor(back));
    }

    // The real environment's server lists name this dealer too, as the demo ones do.
    void PointRealListsAtDealer()
    {
        const QString servers = InstallDir() + QStringLiteral("config/ruridreal.ini");
        const QString market = InstallDir() + QStringLiteral("config/real/kdatadown.ini");
        const QString loopback = QStringLiteral("127.0.0.1");
        const std::vector<platform::ProfileWrite> serverList = {
            {"QVGAMESVR", "count", "1"},
            {"QVGAMESVR", "host1", loopback},
            {"QVGAMESVR", "port1", QString::number(DealerPorts().trade)},
            {"QVMARKETSVR", "count", "1"},
            {"QVMARKETSVR", "host1", loopback},
            {"QVMARKETSVR", "port1", QString::number(DealerPorts().message)},
            {"TLS", "cafile", "config/demo/dealer_cert.pem"},
            {"NEWS", "redirect", QStringLiteral("https://127.0.0.1:%1").arg(DealerPorts().web)},
        };
        ASSERT_TRUE(platform::WriteProfileStrings(serverList, servers));
        const std::vector<platform::ProfileWrite> marketList = {
            {"stocksvr", "count", "2"},
            {"stocksvr", "IP1", loopback},
            {"stocksvr", "port1", QString::number(DealerPorts().quote)},
            {"stocksvr", "IP2", loopback},
            {"stocksvr", "port2", QString::number(DealerPorts().history)},
        };
        ASSERT_TRUE(platform::WriteProfileStrings(marketList, market));
    }

    // The hub's real/demo switch to the account, until its workspace is back.
    void SwitchTo(bool real, const QString& account, const QString& password)
    {
        CPelmoraDlg* hub = TradingModule().hub.get();
        ASSERT_TRUE(hub);
        hub->SwitchLoginEx(real ? 1 : 0, account, password);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !hub->switchingAccount() && hub->accountId() == account.toUInt() && WorkspaceShown() &&
                       hub->download().mainWindowShown;
            },
            30000))
            << LogText().toStdString();
        PumpEvents();
    }
};

// The skin chosen on the first-login page, not only by the menu command,
// is the one of the next start.
TEST_F(TerminalRestartTest, TheFirstLoginPagesSkinIsBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(&ChooseLightSkin));
    ExpectFrameSkin(1);
    EXPECT_EQ(StoredTheme(), 1);

    ASSERT_NO_FATAL_FAILURE(Restart());
    ExpectFrameSkin(1);
    EXPECT_EQ(StoredTheme(), 1);
}

// Two accounts one after the other in one run, each in its own stored skin:
// the frame follows the switch as the dialogs do.
TEST_F(TerminalRestartTest, ARealDemoSwitchShowsEachAccountsOwnSkin)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(&ChooseLightSkin));
    ExpectFrameSkin(1);
    ASSERT_TRUE(GetConfig()->m_bDemo) << "the fixture's account logs in to the demo environment";
    ASSERT_NO_FATAL_FAILURE(PointRealListsAtDealer());

    // A second account, whose stored habits are the dark skin and one chart.
    uint32_t other = 0;
    QByteArray otherPassword;
    QString error;
    ASSERT_TRUE(Dealer().CreateAccount("13900000164", 5000, &other, &otherPassword, &error)) << error.toStdString();
    const QString otherAccount = QString::number(other);
    const QString otherSetting = DataDir() + QStringLiteral("UserData/") + otherAccount + QStringLiteral("/setting.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(otherSetting).absolutePath()));
    ASSERT_TRUE(platform::WriteProfileStrings({{"DefaultMode", "Theme", "0"}, {"DefaultMode", "ChartMode", "1"}},
                                              otherSetting));

    ASSERT_NO_FATAL_FAILURE(SwitchTo(true, otherAccount, QString::fromUtf8(otherPassword)));
    EXPECT_FALSE(GetConfig()->m_bDemo);
    ExpectFrameSkin(0);
    EXPECT_EQ(StoredTheme(), 0);

    ASSERT_NO_FATAL_FAILURE(SwitchTo(false, Account(), Password()));
    ExpectFrameSkin(1);
    EXPECT_EQ(StoredTheme(), 1);
}

// The configuration is made after the language: the default indicator
// names are the language's, and the save at the exit keeps them.
TEST_F(TerminalRestartTest, DefaultIndicatorNamesAreTheLanguagesAfterAComposition)
{
    const std::pair<int, int> defaults[] = {{0, 4662}, {2, 4663}, {5, 4664}, {6, 4665}};
    for (const auto& [slot, text] : defaults) {
        ASSERT_FALSE(LoadLangString(text).isEmpty());
        EXPECT_EQ(GetConfig()->m_indicatorNames[size_t(slot)], LoadLangString(text)) << "slot " << slot;
    }
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(Restart());
    for (const auto& [slot, text] : defaults)
        EXPECT_EQ(GetConfig()->m_indicatorNames[size_t(slot)], LoadLangString(text)) << "slot " << slot;
}

// An account's settings store that is no database is kept aside at the
// login, the user told once, and a new store takes the session's saves.
TEST_F(TerminalRestartTest, AnUnusableSettingsStoreIsKeptAsideAndANewOneServes)
{
    const QString store = DataDir() + QStringLiteral("UserData/") + Account() + QStringLiteral("/clientstore.db");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    QFile junk(store);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    ResetRefusedUserFilesForTesting();  // told once a run: this case's run
    const qsizetype boxes = Boxes().texts.size();

    ASSERT_NO_FATAL_FAILURE(LogIn());
    const QString aside = store + QLatin1Char('.') + QDate::currentDate().toString(Qt::ISODate);
    ASSERT_TRUE(QFileInfo::exists(aside));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(4096, 'j'));
    EXPECT_TRUE(CClientStore::GetInstance()->IsDbOpen());
    EXPECT_TRUE(WaitUntil([&] { return Boxes().texts.size() > boxes; }, 5000)) << "the user is told";
}

TEST_F(TerminalRestartTest, WhatTheUserChangedIsBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CConfig* config = GetConfig();

    // The period order reversed with its first entry switched (as the order dialog leaves it).
    ASSERT_GE(config->m_periodOrder.size(), 2u);
    std::reverse(config->m_periodOrder.begin(), config->m_periodOrder.end());
    config->m_periodOrder[0].enabled = config->m_periodOrder[0].enabled ? 0 : 1;
    const QStringList periodOrder = PeriodOrder();

    // A hot key bound to another key (as the hot-key dialog leaves it).
    ASSERT_FALSE(config->m_hotKeys.empty());
    HotKeyItem& key = config->m_hotKeys.front();
    const int32_t function = key.function;
    const std::u16string keyText = u"ALT+F9";
    std::fill(std::begin(key.key), std::end(key.key), u'\0');
    std::copy(keyText.begin(), keyText.end(), key.key);

    // The chart's period.
    CKLineView* chart = Chart();
    ASSERT_TRUE(chart);
    int period = chart->Period();
    for (const PeriodOrderItem& item : config->m_periodOrder)
        if (item.code != period && item.code > 0) {
            period = item.code;
            break;
        }
    ASSERT_NE(period, chart->Period());
    chart->SetPeriod(period, 1);
    PumpEvents();
    ASSERT_EQ(chart->Period(), period);

    // Another indicator in the chart's sub-pane.
    const QString shownIndicator = chart->KLine().GetActiveSubIndicator();
    QString indicator;
    for (const char* name : {"MACD", "KDJ", "RSI", "WR", "CCI"})
        if (QString::fromLatin1(name) != shownIndicator && GetData()->KLineData().FindFormular(QString::fromLatin1(name))) {
            indicator = QString::fromLatin1(name);
            break;
        }
    ASSERT_FALSE(indicator.isEmpty());
    chart->ApplyIndicator(indicator);
    PumpEvents();
    ASSERT_EQ(chart->KLine().GetActiveSubIndicator(), indicator);

    // A named layout saved beside the page.
    CMainView* view = View();
    ASSERT_TRUE(view);
    int size = 0;
    const QString mine = QStringLiteral("mine");
    ASSERT_EQ(view->SaveLayout(mine, view->GetLayoutOrdinal(mine), 0, size), 1);
    std::vector<_LayoutInfo> list = view->LayoutList();
    list.push_back({mine, int(list.size()), 0});
    view->SetLayoutList(list);

    // The trade panel floating; the light skin; English.
    ASSERT_NO_FATAL_FAILURE(PlacePanel(CPaneManager::kCodeFloat));
    Frame()->Commands().Route(kCmdLightScheme);
    Frame()->Commands().Route(kCmdEnglish);
    PumpEvents();
    ASSERT_EQ(GetLangPublic()->GetLanguage(), 2);

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(PeriodOrder(), periodOrder);
    EXPECT_EQ(HotKeyText(function), QString::fromStdU16String(keyText));
    // The login shows the layout marked current (none here: the default
    // page); the page of the close is the latest page, opened from the list.
    View()->OpenStoredLayout(CMainView::LatestPageName());
    PumpEvents();
    ASSERT_TRUE(Chart());
    EXPECT_EQ(Chart()->Period(), period);
    EXPECT_EQ(Chart()->KLine().GetActiveSubIndicator(), indicator);
    EXPECT_TRUE(std::any_of(View()->LayoutList().begin(), View()->LayoutList().end(),
                            [&](const _LayoutInfo& e) { return e.name == mine; }));
    EXPECT_TRUE(PanelPlaced(CPaneManager::kFloating)) << "the panel floats again";
    EXPECT_EQ(GetConfig()->m_nSkin, 1);
    EXPECT_EQ(GetLangPublic()->GetLanguage(), 2);

    // The saved layout chosen for the next start; the panel closed.
    ASSERT_EQ(View()->MarkCurrentLayout(mine), 1);
    ASSERT_NO_FATAL_FAILURE(PlacePanel(CPaneManager::kCodeClose));
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(View()->m_strCurrentLayout, mine);
    EXPECT_TRUE(PanelPlaced(CPaneManager::kClosed)) << "the panel stays closed";
}

// The quote list's columns, one more shown as its row menu leaves it, and a
// product added to the favourites block.
TEST_F(TerminalRestartTest, QuoteListColumnsAndFavouritesAreBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CReportView* list = VisibleChild<CReportView>();
    ASSERT_TRUE(list && list->CurrentKey() != -1);
    const int key = list->CurrentKey();
    auto ids = [](const ColumnList& l) {
        std::vector<int> out;
        for (const CataloguePair& e : l)
            out.push_back(e.column);
        return out;
    };
    const std::vector<int> shipped = ids(list->GetColumns());
    constexpr int kCmdTimeColumn = 52224;
    list->OnToggleColumnCommand(kCmdTimeColumn);
    const std::vector<int> before = ids(list->GetColumns());
    ASSERT_NE(before, shipped);

    // A column narrowed by dragging its header's right edge.
    CGridCtrl* grid = QuoteGrid();
    ASSERT_TRUE(grid);
    const int column = 1;
    const int columnId = static_cast<int>(grid->GetCell(0, column)->GetData());
    paint::Rect cell;
    ASSERT_TRUE(grid->GetCellRect(0, column, cell));
    const QPoint edge(cell.right - 1, (cell.top + cell.bottom) / 2);
    QTest::mouseMove(grid, edge);
    QTest::mousePress(grid, Qt::LeftButton, {}, edge);
    QTest::mouseMove(grid, edge - QPoint(20, 0));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, edge - QPoint(20, 0));
    PumpEvents();
    auto widths = [](const ColumnList& l) {
        std::vector<std::pair<int, int>> out;
        for (const CataloguePair& e : l)
            out.emplace_back(e.column, e.width);
        return out;
    };
    const auto dragged = widths(GetStockPublic()->GetColumnList(key));
    const auto it = std::find_if(dragged.begin(), dragged.end(), [&](const auto& e) { return e.first == columnId; });
    ASSERT_NE(it, dragged.end());
    ASSERT_EQ(it->second, cell.right - cell.left - 20 - 1) << "the list keeps the dragged width";

    CZiXuan& zixuan = GetData()->ZiXuan();
    const QString block = CZiXuan::DefaultBlockName();
    ASSERT_FALSE(list->SubscribedCodes().empty());
    const int32_t code = list->SubscribedCodes().front();
    zixuan.RemoveCode(block, code);
    ASSERT_NE(zixuan.AddCode(block, code), -1);
    ASSERT_TRUE(zixuan.SaveToStore());

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(ids(GetStockPublic()->GetColumnList(key)), before);
    // The widths as the user left them, though the page is laid out at
    // passing sizes while it is built.
    EXPECT_EQ(widths(GetStockPublic()->GetColumnList(key)), dragged);
    CZiXuan& again = GetData()->ZiXuan();
    bool found = false;
    for (int i = 0; i < again.GetCount(block); ++i)
        found = found || again.GetCodeAt(block, i) == code;
    EXPECT_TRUE(found) << "the favourites block lost " << code;
}

// The child: saves the same settings file, store blob and page layout over
// and over, each save holding one generation number throughout, until it is
// killed.
constexpr char kSaverFolder[] = "TRADER_RESTART_SAVER_FOLDER";
constexpr int kSaverKeys = 40, kSaverBlobType = 120, kSaverBlobSize = 8192, kSaverLayoutType = 1;
const QString kSaverLayout = QStringLiteral("page");

TEST(TerminalSaveKill, SaverChild)
{
    const QString folder = qEnvironmentVariable(kSaverFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by TerminalSaveKill.AKilledSaveLeavesOldOrNewFilesWhole";
    platform::SetDataDirForTesting(folder + QLatin1Char('/'));
    CClientStore* store = CClientStore::GetInstance();
    ASSERT_TRUE(store->OpenDb(QStringLiteral("restart")));
    const QString ini = folder + QStringLiteral("/User.ini");
    for (int generation = 1;; ++generation) {
        std::vector<platform::ProfileWrite> writes;
        for (int k = 0; k < kSaverKeys; ++k)
            writes.push_back({QStringLiteral("S%1").arg(k % 4), QStringLiteral("k%1").arg(k), QString::number(generation)});
        ASSERT_TRUE(platform::WriteProfileStrings(writes, ini));
        const std::vector<unsigned char> blob(kSaverBlobSize, static_cast<unsigned char>(generation));
        ASSERT_TRUE(store->SavUserConfigParamBlobInfo(kSaverBlobType, blob.data(), kSaverBlobSize));
        ASSERT_TRUE(store->SavUserLayoutBlobInfo(kSaverLayoutType, kSaverLayout, generation, generation, blob.data(),
                                                 kSaverBlobSize));
        if (generation == 1) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST(TerminalSaveKill, AKilledSaveLeavesOldOrNewFilesWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kSaverFolder), folder.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TerminalSaveKill.SaverChild")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return child.readAllStandardOutput().contains("saving"); }, 20000));
        // Some saves later, in the middle of one.
        QTest::qWait(30 + 40 * round);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        platform::ClearProfileCache();
        const QString ini = folder.path() + QStringLiteral("/User.ini");
        const QString first = platform::ReadProfileString("S0", "k0", QString(), ini, 64);
        ASSERT_FALSE(first.isEmpty());
        for (int k = 0; k < kSaverKeys; ++k)
            EXPECT_EQ(platform::ReadProfileString(QStringLiteral("S%1").arg(k % 4), QStringLiteral("k%1").arg(k),
                                                  QString(), ini, 64),
                      first)
                << "key " << k;

        platform::SetDataDirForTesting(folder.path() + QLatin1Char('/'));
        CClientStore* store = CClientStore::GetInstance();
        ASSERT_TRUE(store->OpenDb(QStringLiteral("restart")));
        std::vector<unsigned char> blob(kSaverBlobSize);
        int size = kSaverBlobSize;
        EXPECT_TRUE(store->LoadUserConfigParamBlobInfo(kSaverBlobType, blob.data(), size));
        EXPECT_EQ(size, kSaverBlobSize);
        EXPECT_TRUE(std::all_of(blob.begin(), blob.end(), [&](unsigned char b) { return b == blob[0]; }));

        // The layout: its bytes and its list entry of one generation.
        std::vector<_LayoutInfo> layouts;
        ASSERT_TRUE(store->LoadUserAllLayoutBlobInfo(kSaverLayoutType, layouts));
        const auto entry = std::find_if(layouts.begin(), layouts.end(),
                                        [](const _LayoutInfo& l) { return l.name == kSaverLayout; });
        ASSERT_NE(entry, layouts.end());
        std::vector<unsigned char> layout(kSaverBlobSize);
        size = kSaverBlobSize;
        ASSERT_TRUE(store->LoadUserLayoutBlobInfo(kSaverLayoutType, kSaverLayout, layout.data(), size));
        EXPECT_EQ(size, kSaverBlobSize);
        EXPECT_TRUE(std::all_of(layout.begin(), layout.end(), [&](unsigned char b) { return b == layout[0]; }));
        EXPECT_EQ(entry->first & 0xFF, layout[0]);
        store->CloseDb();
        CClientStore::ReleaseInstance();
    }
}

}  // namespace
}  // namespace terminaltest
