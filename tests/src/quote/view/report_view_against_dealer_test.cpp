// End to end: the demo dealer in-process with its currency list widened to
// 2,000 pairs, the market data bound to its ports, the trading module logged
// in, and the shipped list configuration. The quote list shows the dealer's
// tabs, live prices deep in the list, sorts by header from the server, keeps
// its tab across tiles and back, keeps the push set equal to its rows and
// shows a raised bid in the rise colour.
#include "quote/view/report_view.h"

#include "app/catalogues/stock_public.h"
#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "quote/grid/quote_row_format.h"
#include "server/product_table.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs a look before every event its target handles.
class LookBeforeEachEvent : public QObject {
public:
    LookBeforeEachEvent(QObject* target, std::function<void()> look) : target_(target), look_(std::move(look))
    {
        target_->installEventFilter(this);
    }
    ~LookBeforeEachEvent() override { target_->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent*) override
    {
        look_();
        return false;
    }

private:
    QObject* target_;
    std::function<void()> look_;
};

constexpr int kLivePairs = 2000;
constexpr int kLiveForexKey = 0x80301;

// The always-open table with generated pairs added until the currency list
// holds kLivePairs products.
QString WriteWideProductTable(const QString& dir)
{
    const QString path = WriteAlwaysOpenProducts(dir);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray table = file.readAll();
    file.close();
    // The shipped currency pairs: group FX, not priced in CNH.
    int shipped = 0;
    for (const auto& value : QJsonDocument::fromJson(table).object().value(QLatin1String("products")).toArray()) {
        const QJsonObject p = value.toObject();
        if (p.value(QLatin1String("group")).toString() == QLatin1String("FX") &&
            p.value(QLatin1String("profitCurrency")).toString() != QLatin1String("CNH"))
            ++shipped;
    }
    QByteArray wide;
    QString error;
    if (!dealer::AddGeneratedCurrencyPairs(table, kLivePairs - shipped, &wide, &error))
        return {};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(wide) < 0)
        return {};
    return path;
}

struct QuietModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString&) override {}
    void OpenOrderDialog(const OrderDialogParams&) override {}
};

class ReportViewAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealerDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        ASSERT_TRUE(platform::EnsureDataLayout());
        SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
        CTextRes::DestroyInstance();
        GetLangPublic()->SetLanguage(2);
        CTextRes::GetInstance()->SetLangType(2);
        DestroyPublicDraw();
        GetInterfaceSymbol()->Clear();
        GetStockPublic()->Init();
        GetConfig()->m_nAccountKind[2] = 1;

        uint32_t account = 0;
        QByteArray password;
        const QString products = WriteWideProductTable(dealerDir_.path());
        ASSERT_FALSE(products.isEmpty());
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir_.path(), core_, server_, &account, &password, products));
        TradingModuleSetup setup;
        setup.ui = &ui_;
        ASSERT_NO_FATAL_FAILURE(session_.Open(*server_, dealerDir_.path(), account, password, std::move(setup)));
    }
    void TearDown() override
    {
        view_.reset();
        parent_.reset();
        session_.Close();
        server_.reset();
        core_.reset();
        DestroyPublicDraw();
        LastTilePageRequest() = {};
        GetConfig()->m_nAccountKind[2] = 0;
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
    }

    CGridCtrl* Grid() const { return view_->GridManager().Grid(); }
    int ColumnOf(int id) const
    {
        for (int c = 0; c < Grid()->GetColumnCount(); ++c)
            if (static_cast<int>(Grid()->GetItemData(0, c)) == id)
                return c;
        return -1;
    }
    // The value a cell shows, or none for "---" and empty cells.
    std::optional<double> CellValue(int row, int columnId) const
    {
        const int col = ColumnOf(columnId);
        if (col < 0 || row >= Grid()->GetRowCount())
            return std::nullopt;
        return platform::ParseDouble(Grid()->GetItemText(row, col).toStdString());
    }
    // The rows on screen all show a product and a bid.
    bool RowsShowPrices(int first, int count) const
    {
        for (int r = first; r < first + count; ++r)
            if (view_->GridManager().RowCode(r) <= 0 || !CellValue(r, 3))
                return false;
        return true;
    }
    // One request for the rows on screen, then the rows refilled from the
    // store (as the quote notices do) until done holds.
    // After 50 looks without it the request is made once more.
    bool RefreshUntil(const std::function<bool()>& done, int ms = 15000)
    {
        int polls = 0;
        view_->RefreshRows(1);
        return WaitFor([&] {
            QTest::qWait(100);
            view_->RefreshRows(++polls == 50 ? 1 : 0);
            return done();
        }, ms);
    }

    QTemporaryDir dealerDir_;
    QTemporaryDir dataDir_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    QuietModuleUi ui_;
    DealerTradingSession session_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<CReportView> view_;
};

TEST_F(ReportViewAgainstDealer, TheDealersListsLiveDeepInA2000PairListSortedByTheServer)
{
    parent_ = std::make_unique<QWidget>();
    parent_->resize(1100, 700);
    view_ = std::make_unique<CReportView>();
    ASSERT_TRUE(view_->Create(parent_.get(), QRect(0, 0, 1100, 700)));
    parent_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent_.get()));
    view_->SetShowType(1);
    view_->SelectInitialList();

    std::vector<int> keys;
    std::vector<QString> names;
    for (const auto& [index, tab] : view_->TabStrip()->GetPageMap()) {
        keys.push_back(tab.key);
        names.push_back(tab.name);
    }
    EXPECT_EQ(keys, (std::vector<int>{255, kLiveForexKey, 0x80302, 0x80304, 0x80305}));
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Favourites"), QStringLiteral("Forex"),
                                           QStringLiteral("Metals"), QStringLiteral("Energy"),
                                           QStringLiteral("Indices")}));

    view_->TabStrip()->SetCurPage(1);
    view_->OnTabChanged(1);
    ASSERT_EQ(view_->CurrentKey(), kLiveForexKey);
    EXPECT_EQ(Grid()->m_nListTotal, kLivePairs);
    EXPECT_EQ(Grid()->GetRowCount() - Grid()->GetFixedRowCount(), kLivePairs);

    // Row 1,001 at the top: the server's page of that part of the list.
    Grid()->OnVScroll(SB_THUMBPOSITION, 1000 * CGridManager::kRowHeight);
    QTest::qWait(100);
    const GridViewRequest at = *Grid()->GetViewRequest();
    ASSERT_EQ(at.firstRow, 1001);
    const int rows = std::min(at.rowCount, 10);
    // A loaded machine reads the answer late, behind the pages the server
    // refreshes every second.
    ASSERT_TRUE(RefreshUntil([&] { return RowsShowPrices(1001, rows); }, 60000)) << "no live prices at row 1,001";

    // The push set is the rows on screen.
    std::vector<int32_t> shown;
    view_->GridManager().CollectListedCodes(shown);
    std::sort(shown.begin(), shown.end());
    std::vector<int32_t> subscribed;
    WaitFor([&] {
        subscribed = view_->SubscribedCodes();
        std::sort(subscribed.begin(), subscribed.end());
        return subscribed == shown;
    }, 5000);
    EXPECT_EQ(subscribed, shown);
    const std::vector<int32_t> live = GetDataInterface()->Subscriptions().GetLiveCodes();
    EXPECT_TRUE(std::includes(live.begin(), live.end(), shown.begin(), shown.end()));

    // The pushed prices move the rows on screen (the dealer's prices step
    // every 5 s).
    std::vector<QString> before;
    const int bidColumn = ColumnOf(3);
    for (int r = 1001; r < 1001 + rows; ++r)
        before.push_back(Grid()->GetItemText(r, bidColumn));
    EXPECT_TRUE(RefreshUntil([&] {
        for (int r = 1001; r < 1001 + rows; ++r)
            if (Grid()->GetItemText(r, bidColumn) != before[static_cast<size_t>(r - 1001)])
                return true;
        return false;
    }, 20000)) << "no pushed bid reached the rows on screen";

    // A price path raises the first product on screen: its bid cell turns to
    // the rise colour, on screen too.
    const int32_t raised = view_->GridManager().RowCode(1001);
    const std::optional<double> bidBefore = CellValue(1001, 3);
    ASSERT_TRUE(bidBefore);
    ASSERT_TRUE(core_->SetPricePath(CodeIdToString(raised).toStdString(),
                                    {{core_->Now() + 6, *bidBefore * 1.02}}));
    // Deep in the list the direction table, filled by the first rows shown,
    // records no direction of this product: the rise colour lasts only the
    // refill that met the change, and the next one greys the cell. So the
    // cell and the screen are read before every event of this thread (a
    // refill runs in one) and before and after each refill of the test's own.
    const COLORREF rise = quote_grid::GetDirectionColor(1);
    COLORREF shownBack = 0;
    paint::Rect bidCell;
    QImage shot;
    bool seen = false;
    const auto look = [&] {
        if (seen)
            return true;
        const std::optional<double> bid = CellValue(1001, 3);
        if (view_->GridManager().RowCode(1001) != raised || !bid || *bid <= *bidBefore * 1.002)
            return false;
        if (!Grid()->GetCellRect(1001, bidColumn, bidCell))
            return false;
        seen = true;  // before the grab, whose events come here again
        shownBack = Grid()->GetCell(1001, bidColumn)->GetBackClr();
        shot = Grid()->grab().toImage();
        return true;
    };
    {
        LookBeforeEachEvent watch(QCoreApplication::instance(), [&] { look(); });
        ASSERT_TRUE(WaitFor([&] {
            QTest::qWait(100);
            if (look())  // after the refill of the last event handled
                return true;
            view_->RefreshRows(0);
            return look();
        }, 20000)) << "the raised bid never showed";
    }
    EXPECT_EQ(shownBack, rise);
    EXPECT_EQ(shot.pixelColor(bidCell.ToQRect().topLeft() + QPoint(3, 3)), platform::ToQColor(rise));

    // A header click on the bid (the currency list has no last-price
    // column): the server sends the page sorted by it.
    const int lastColumn = ColumnOf(3);
    ASSERT_GE(lastColumn, 0);
    paint::Rect header;
    ASSERT_TRUE(Grid()->GetCellRect(0, lastColumn, header));
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, header.ToQRect().center());
    const auto sortedByLast = [&] {
        const GridViewRequest& r = *Grid()->GetViewRequest();
        if (r.sortId != 3 || !RowsShowPrices(r.firstRow, std::min(r.rowCount, 10)))
            return false;
        std::vector<double> values;
        for (int row = r.firstRow; row < r.firstRow + std::min(r.rowCount, 10); ++row)
            values.push_back(*CellValue(row, 3));
        return r.direction == 1 ? std::is_sorted(values.begin(), values.end())
                                : std::is_sorted(values.rbegin(), values.rend());
    };
    EXPECT_TRUE(WaitFor([&] {
        QTest::qWait(100);
        view_->RefreshRows(0);
            return sortedByLast();
    }, 15000)) << "the rows never came sorted by the bid";

    // Tiles and back keep the tab and start at the top.
    view_->SetShowType(0);
    QTest::qWait(100);
    EXPECT_EQ(view_->CurrentKey(), kLiveForexKey);
    view_->SetShowType(1);
    QTest::qWait(100);
    EXPECT_EQ(view_->CurrentKey(), kLiveForexKey);
    EXPECT_EQ(Grid()->m_nFirstListRow, 1);

    // The metals tab keeps its own sort and shows its rows.
    view_->TabStrip()->SetCurPage(2);
    view_->OnTabChanged(2);
    ASSERT_EQ(view_->CurrentKey(), 0x80302);
    EXPECT_EQ(Grid()->GetViewRequest()->sortId, 0);
    EXPECT_TRUE(RefreshUntil([&] { return RowsShowPrices(1, std::min(Grid()->m_nListTotal, 3)); }));
}

}  // namespace
