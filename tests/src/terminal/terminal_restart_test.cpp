// What a user changes is back after leaving through the frame and starting
// again on the same data folder; a save killed half-way leaves each file
// old or new, whole.
#include "terminal_fixture.h"

#include "app/catalogues/stock_public.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view.h"
#include "data/market_stores.h"
#include "libs/clientstore/client_store.h"
#include "platform/window_message.h"
#include "shell/main_view.h"
#include "shell/pane_manager.h"
#include "trade/hub/trading_module.h"
#include "ui/grid/grid_ctrl.h"

#include <QProcess>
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
};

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

// The child: saves the same settings file and store blob over and over, each
// save holding one generation number throughout, until it is killed.
constexpr char kSaverFolder[] = "TRADER_RESTART_SAVER_FOLDER";
constexpr int kSaverKeys = 40, kSaverBlobType = 120, kSaverBlobSize = 8192;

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
        store->CloseDb();
        CClientStore::ReleaseInstance();
    }
}

}  // namespace
}  // namespace terminaltest
