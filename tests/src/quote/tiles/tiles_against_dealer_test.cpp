// End to end: the demo dealer in-process, the market data bound to its
// ports and the trading module logged in as the terminal does. A panel on
// the currency list shows live prices, and a click on a tile's buy button in
// one-click mode makes one position at the dealer.
#include "quote/tiles/deep_report_wnd.h"

#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Stands in for the terminal's windows: message texts and order dialogs are recorded and nothing
// opens on screen. A failed wait for a position prints the last text, and an empty dialogs list
// shows that the clicks were handled without an order dialog.
struct RecordingModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString& text) override { texts.push_back(text); }
    void OpenOrderDialog(const OrderDialogParams& params) override { dialogs.push_back(params.codeId); }
    std::vector<QString> texts;
    std::vector<int32_t> dialogs;
};

// The always-open product table with EURUSD traded in steps of 0.1 lots.
QString WriteProductTable(const QString& dir)
{
    const QString path = WriteAlwaysOpenProducts(dir);
    QFile file(path);
    // Both failures come back as an empty string, which SetUp turns into a test failure before the
    // dealer is started.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray products = root.value(QLatin1String("products")).toArray();
    for (auto it = products.begin(); it != products.end(); ++it) {
        // toObject gives a copy, so the edited object has to be stored back through the iterator,
        // and the array in turn has to be inserted into root again below.
        QJsonObject p = it->toObject();
        if (p.value(QLatin1String("code")).toString() == QLatin1String("EURUSD")) {
            // The step is ten times the minimum, so 0.05 lots lies above 0.01 but is no multiple
            // of 0.1. An order for it can therefore be refused for its step and not for its size.
            p.insert(QStringLiteral("volumeStep"), 0.1);
            p.insert(QStringLiteral("minVolume"), 0.01);
            *it = p;
        }
    }
    root.insert(QStringLiteral("products"), products);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(root).toJson()) < 0)
        return {};
    return path;
}

// Holds the dealer, the trading session and the panel for one test. ui_ and oneClick_ are handed
// to the session by address, so they are declared before session_ and outlive it.
class TilesAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealerDir_.isValid());
        ASSERT_TRUE(dataDir_.isValid());
        // The directories are switched before EnsureDataLayout runs and before the text and
        // drawing singletons are dropped, so that whatever is built afterwards starts from this
        // test's places.
        platform::SetDataDirForTesting(dataDir_.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        ASSERT_TRUE(platform::EnsureDataLayout());
        SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
        CTextRes::DestroyInstance();
        DestroyPublicDraw();
        GetInterfaceSymbol()->Clear();

        uint32_t account = 0;
        QByteArray password;
        const QString products = WriteProductTable(dealerDir_.path());
        ASSERT_FALSE(products.isEmpty());
        // An ASSERT that fails inside a helper leaves only that helper. The wrapper makes SetUp
        // stop as well, so the lines below do not go on with a server that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir_.path(), core_, server_, &account, &password, products));
        account_ = account;
        // The market data and the trading module as the terminal has them.
        TradingModuleSetup setup;
        setup.ui = &ui_;
        setup.oneClick = &oneClick_;
        ASSERT_NO_FATAL_FAILURE(session_.Open(*server_, dealerDir_.path(), account, password, std::move(setup)));
        hub_ = session_.Hub();
        SymbolInfo eurusd;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("EURUSD"), eurusd));
        code_ = eurusd.codeId;
        // The list is keyed by EURUSD's market, and the same key later gives the row count for the
        // panel.
        list_ = TileListRecord{QString(), 0, static_cast<int>(eurusd.MarketKey())};
    }
    void TearDown() override
    {
        // Taken down from the outside in: the panel before the widget it was created in, then the
        // session that talks to the server, and last the server and its core.
        panel_.reset();
        parent_.reset();
        session_.Close();
        // The trade settings belong to a store shared by the whole process, so a one-click mode
        // left on would carry over into the next test.
        GetTradeData()->Settings().tradeMode = 0;
        server_.reset();
        core_.reset();
        DestroyPublicDraw();
        LastTilePageRequest() = {};
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
    }

    // A shown panel on the currency list, refreshed until EURUSD's tile has live prices.
    CTradeCell* ShowPanelWithLivePrices()
    {
        parent_ = std::make_unique<QWidget>();
        parent_->resize(850, 600);
        panel_ = std::make_unique<CDeepReportWnd>();
        EXPECT_TRUE(panel_->Create(QRect(0, 0, 850, 600), parent_.get()));
        panel_->m_bWholeList = 0;
        // ClickBuy needs the native window, which windowHandle() returns only once the widget has
        // one.
        parent_->show();
        (void)QTest::qWaitForWindowExposed(parent_.get());
        panel_->SetList(static_cast<int>(GetData()->FenLei().GetCount(static_cast<uint32_t>(list_.key))), 0, &list_);
        CTradeCell* tile = nullptr;
        // Asked again ten times a second at most: the wait polls every few
        // milliseconds, and the dealer drops a client that asks more than
        // 200 times a second.
        QElapsedTimer sinceAsked;
        WaitFor([&] {
            // The timer is invalid until its first start, so the first poll asks at once and later
            // ones wait for 100 ms to pass.
            if (!sinceAsked.isValid() || sinceAsked.elapsed() >= 100) {
                sinceAsked.start();
                // The count is read anew on each request, so the panel follows a list that has
                // grown since SetList.
                panel_->SetCellCount(
                    static_cast<int>(GetData()->FenLei().GetCount(static_cast<uint32_t>(list_.key))));
                panel_->UpdateRptMarketData(list_, 0, 1);
            }
            // Looked at on each poll, also between requests. Both prices must be above zero, so a
            // half-filled quote does not end the wait. The pointer stays owned by the panel and is
            // null if 20 seconds pass without a match.
            for (const auto& t : panel_->ActiveTiles())
                if (t->Quote().codeId == code_ && t->Quote().bid > 0 && t->Quote().ask > 0)
                    tile = t.get();
            return tile != nullptr;
        }, 20000);
        return tile;
    }
    // Clicks the buy button of the tile with real mouse input.
    void ClickBuy(CTradeCell* tile)
    {
        QWindow* window = parent_->windowHandle();
        // The button's centre is taken from tile to host to top-level coordinates, because the
        // events go to the window and Qt itself finds the widget under the point. A tile covered
        // or laid out elsewhere would thus miss its click.
        const QPoint at = panel_->Host().mapTo(
            parent_.get(), tile->LocalToHost(tile->LayoutRect(CTradeCell::kBuyPrice).ToQRect().center()));
        QTest::mouseMove(window, at);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
    void SetLots(CTradeCell* tile, const QString& lots)
    {
        QLineEdit* edit = tile->LotsBox()->lineEdit();
        // Selecting first makes the typed keys replace the old lots; otherwise they would be added
        // to the text.
        edit->selectAll();
        QTest::keyClicks(edit, lots);
    }
    // The product's prices as the quote hook keeps them for orders.
    void RefreshProductPrices()
    {
        TradeProduct* product = GetTradeData()->FindProductBySource(CodeIdToString(code_).toStdString());
        ASSERT_NE(product, nullptr);
        const dealer::Product* p = core_->products().Find(product->symbol->Name.toStdString());
        ASSERT_NE(p, nullptr);
        const dealer::Quote q = core_->QuoteOf(*p);
        // The two are crossed: the product's bid takes the dealer's ask. With a dealer quote of
        // 1.08000 / 1.08015 the product holds bid 1.08015 and ask 1.08000, while the tile's own
        // quote keeps the dealer's order.
        product->bid = q.ask;  // the buy price comes first
        product->ask = q.bid;
    }

    QTemporaryDir dealerDir_;
    QTemporaryDir dataDir_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    RecordingModuleUi ui_;
    OneClickOrderStandIn oneClick_;
    DealerTradingSession session_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t code_ = 0;
    uint32_t account_ = 0;
    TileListRecord list_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<CDeepReportWnd> panel_;
};

TEST_F(TilesAgainstDealer, OneClickOnTheBuyButtonMakesOnePositionAndOffStepLotsAreRefused)
{
    GetTradeData()->Settings().tradeMode = 1;
    CTradeCell* tile = ShowPanelWithLivePrices();
    ASSERT_NE(tile, nullptr) << "no live EURUSD quote reached the panel";
    EXPECT_GT(tile->Quote().bid, 0.5);
    EXPECT_NE(tile->Quote().time, 0);
    ASSERT_TRUE(tile->BuyButton().IsEnabled());
    ASSERT_NO_FATAL_FAILURE(RefreshProductPrices());

    SetLots(tile, QStringLiteral("0.1"));
    const size_t before = GetTradeData()->PositionRowCount();
    ClickBuy(tile);
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == before + 1; }, 10000))
        << "texts: " << (ui_.texts.empty() ? std::string() : ui_.texts.back().toStdString());
    // The wait above ends with the first new position. A second one made by the same click would
    // arrive later, so the count is checked again after a pause.
    QTest::qWait(300);
    EXPECT_EQ(GetTradeData()->PositionRowCount(), before + 1);
    ASSERT_EQ(oneClick_.sent().size(), 1u);
    EXPECT_NEAR(oneClick_.sent()[0].volume, 0.1, 1e-6);

    // Off the product's lot step: the dealer's refusal, no position.
    const size_t noticesBefore = hub_->notices().History().size();
    SetLots(tile, QStringLiteral("0.05"));
    // Time has passed since the first order, so the prices are taken from the dealer again before
    // the second.
    ASSERT_NO_FATAL_FAILURE(RefreshProductPrices());
    ClickBuy(tile);
    ASSERT_TRUE(WaitFor([&] { return hub_->notices().History().size() > noticesBefore; }, 10000));
    const QString refusal = hub_->notices().History().back().TextIn(0);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("闪电下单失败！"))) << refusal.toStdString();
    // The fixed opening is seven characters long, so anything beyond that is the reason.
    EXPECT_GT(refusal.size(), 7) << "the dealer's result text follows";
    // The second order did go out, so the refusal came as an answer to it and not from a check
    // that held it back.
    EXPECT_EQ(oneClick_.sent().size(), 2u);
    QTest::qWait(300);
    EXPECT_EQ(GetTradeData()->PositionRowCount(), before + 1);
    EXPECT_TRUE(ui_.dialogs.empty());
}

// The dealer quotes EURUSD 15 points apart: the tile's buy button paints
// the higher price, and a buy from it fills at that price.
TEST_F(TilesAgainstDealer, TheBuyButtonShowsTheHigherPriceAndABuyFillsAtIt)
{
    const dealer::Product* eurusd = core_->products().Find("EURUSD");
    ASSERT_NE(eurusd, nullptr);
    // The prices expected below rest on this spread: 15 points of 0.00001 are 0.00015, which puts
    // the ask at 1.08015, and 15 / 10 points per pip gives 1.5.
    ASSERT_EQ(eurusd->spread, 15);
    // A path with a single point at the current time gives the test a known price, so the expected
    // values can be written as literals.
    ASSERT_TRUE(core_->SetPricePath("EURUSD", {{core_->Now(), 1.08000}}));
    GetTradeData()->Settings().tradeMode = 1;
    CTradeCell* tile = ShowPanelWithLivePrices();
    ASSERT_NE(tile, nullptr) << "no live EURUSD quote reached the panel";
    // The tile may still show a quote from before the path was set, so the panel is refreshed
    // until the new bid arrives.
    ASSERT_TRUE(WaitFor([&] {
        panel_->UpdateRptMarketData(list_, 0, 1);
        return std::abs(tile->Quote().bid - 1.08000) < 1e-6;
    }, 10000)) << tile->Quote().bid;
    EXPECT_NEAR(tile->Quote().ask, 1.08015, 1e-6) << "the buy button's price";
    EXPECT_NEAR(tile->Quote().spread, 1.5, 1e-6) << "in pips of ten points";

    ASSERT_NO_FATAL_FAILURE(RefreshProductPrices());
    SetLots(tile, QStringLiteral("0.1"));
    ClickBuy(tile);
    ASSERT_TRUE(WaitFor([&] { return !core_->OpenPositions(account_).empty(); }, 10000))
        << "texts: " << (ui_.texts.empty() ? std::string() : ui_.texts.back().toStdString());
    // Read from the dealer's own books and not from the terminal's store, so it is the price of
    // the actual fill.
    EXPECT_DOUBLE_EQ(core_->OpenPositions(account_)[0].openPrice, 1.08015);
}

}  // namespace
