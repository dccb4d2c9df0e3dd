// The grid manager against fixture stores and a recording quote library:
// request ids, the rows and sort sent, rows placed from the request's first
// row, the cryptocurrency order, the selection, the messages to the view,
// the column set-up, and what the grid paints.
#include "quote_grid_test_support.h"

#include "app/catalogues/stock_public.h"
#include "app/color/color_manager.h"
#include "data/quote_request_port.h"
#include "platform/colorref_qcolor.h"
#include "tests/src/data/quote_store_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace quote_fixture;

namespace {

class QuotePageRefillTest : public QuoteGridTest {
protected:
    void SetUp() override
    {
        QuoteGridTest::SetUp();
        quote_requests::Bind(&library);
        GetStockPublic()->Init();
        GetTradeData()->Settings().tradeMode = 1;
    }
    void TearDown() override
    {
        quote_requests::Bind(nullptr);
        QuoteGridTest::TearDown();
    }
    // A view showing rows visible rows of a list of count products.
    std::unique_ptr<GridView> MakeView(const ColumnList& columns, int count, int rows)
    {
        auto view = std::make_unique<GridView>(QSize(600, 30 * (rows + 1) + 2));
        view->SetUp(columns, count);
        return view;
    }
    static CGridCtrl* GridOf(GridView& v) { return v.Manager().Grid(); }
    // The wParams of the selection messages the view received.
    static std::vector<platform::WPARAM> SelectionMessages(GridView& v)
    {
        QCoreApplication::processEvents();
        std::vector<platform::WPARAM> out;
        for (const auto& [message, wParam] : v.View().messages)
            if (message == quote_grid::kSelectionMovedMessage)
                out.push_back(wParam);
        return out;
    }
    static int ColumnOf(CGridCtrl* grid, int id)
    {
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (static_cast<int>(grid->GetItemData(0, c)) == id)
                return c;
        return -1;
    }

    quote_test::RecordingQuoteLibrary library;
    const ColumnList forexColumns = {{8, 100}, {3, 80}, {2, 80}, {1, 80}};
};

TEST_F(QuotePageRefillTest, ActiveRefillsTakeNewIdsAndCancelThePrevious)
{
    BuildLongForexList(100);
    auto v = MakeView(forexColumns, 100, 10);
    const PageTabInfo tab{QStringLiteral("fx"), 0, static_cast<int>(kForexKey)};
    v->Refill(tab, true);
    const uint32_t n = v->Manager().PendingRequestId();
    ASSERT_NE(n, 0u);
    v->Refill(tab, true);
    EXPECT_EQ(v->Manager().PendingRequestId(), n + 1);
    EXPECT_EQ(v->Manager().PendingListKey(), kForexKey);
    ASSERT_FALSE(library.markets.empty());
    EXPECT_EQ(library.markets.back().requestId, n + 1);
    ASSERT_FALSE(library.cancels.empty());
    EXPECT_EQ(library.cancels.back(), (protocol::market::CancelRequest{kForexKey, 0, n}));

    // A refill of a hidden list sends nothing and keeps the pending id.
    const size_t sent = library.markets.size(), cancelled = library.cancels.size();
    v->Refill(tab, false);
    EXPECT_EQ(library.markets.size(), sent);
    EXPECT_EQ(library.cancels.size(), cancelled);
    EXPECT_EQ(v->Manager().PendingRequestId(), n + 1);
    EXPECT_EQ(GridOf(*v)->GetItemText(1, 0), QStringLiteral("G000"));

    v->Manager().CancelRequest();
    EXPECT_EQ(v->Manager().PendingRequestId(), 0u);
    v->Manager().CancelRequest();  // nothing pending: nothing happens

    // New rows replace the filled ones whole.
    v->Manager().CreateRows(100);
    EXPECT_EQ(GridOf(*v)->GetItemText(1, 0), QStringLiteral("---"));
    EXPECT_TRUE(GridOf(*v)->GetItemText(1, 1).isEmpty());
    EXPECT_EQ(v->Manager().RowCode(1), 0);
    EXPECT_EQ(GridOf(*v)->GetRowCount(), 101);
}

// The rows on screen, the sort column and the direction reach the store and
// the server; the page lands on the rows the request names.
TEST_F(QuotePageRefillTest, RowsAndSortOfTheViewRequestAreAsked)
{
    const std::vector<Product> products = BuildLongForexList(100);
    auto v = MakeView(forexColumns, 100, 10);
    const PageTabInfo tab{QStringLiteral("fx"), 0, static_cast<int>(kForexKey)};
    GridViewRequest request{11, 5, 8, 2};
    v->Manager().UpdateMarketDataEx(&tab, &request, true);
    ASSERT_FALSE(library.markets.empty());
    const protocol::market::MarketRequest& sent = library.markets.back();
    EXPECT_EQ(sent.marketKey, kForexKey);
    EXPECT_EQ(sent.sequence, 8);
    EXPECT_EQ(sent.order, 2);
    EXPECT_EQ(sent.start, 10);
    EXPECT_EQ(sent.count, 5);
    // Order 2 counts from the end: row 11 holds the 11th product from the end.
    EXPECT_EQ(v->Manager().RowCode(10), 0);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(v->Manager().RowCode(11 + j), products[static_cast<size_t>(100 - 11 - j)].codeId) << j;
    EXPECT_EQ(v->Manager().RowCode(16), 0);
    EXPECT_EQ(v->Manager().FindRowOfCode(products[89].codeId, false), 11);
    EXPECT_EQ(v->Manager().FindRowOfCode(123456, false), -1);
    std::vector<int32_t> codes;
    EXPECT_EQ(v->Manager().CollectListedCodes(codes), 0);
    EXPECT_EQ(codes.size(), 5u);
}

TEST_F(QuotePageRefillTest, CryptoListOrderAndRenumbering)
{
    std::vector<Product> products;
    std::vector<Record> records;
    for (const char* name : {"ADAUSD", "ETHUSD10", "LTCUSD", "ETHUSD2", "BTCUSD"}) {
        const QString text = QString::fromLatin1(name);
        products.push_back(MakeProduct(text.left(1) + text.right(2), kCryptoKey, 2, text, text, text));
        records.push_back(Quote(products.back(), 100, 101));
    }
    SetDictionary(products);
    uint32_t id = 1;
    for (const Product& p : products)
        AddTradeProduct(p, id++);
    FilePage(kCryptoKey, records);
    FilePage(kCryptoKey, records, 8);
    auto v = MakeView(forexColumns, 5, 5);
    v->Refill(PageTabInfo{QStringLiteral("crypto"), 0, static_cast<int>(kCryptoKey)}, true);
    const int expected[] = {4, 3, 1, 2, 0};  // BTC, ETH 2, ETH 10, LTC, then ADA
    CMySingleLock lock(&GetData()->Lock());
    const MarketCodeSet& set = GetData()->FindMarketCodeSet(kCryptoKey);
    for (int k = 0; k < 5; ++k) {
        const int32_t code = products[static_cast<size_t>(expected[k])].codeId;
        EXPECT_EQ(v->Manager().RowCode(k + 1), code) << k;
        ASSERT_TRUE(set.count(code));
        EXPECT_EQ(set.at(code), k + 1) << k;
    }
}

// In a kind-1 list whose first column is not the name, the selection still
// follows its product when the order changes.
TEST_F(QuotePageRefillTest, SelectionFollowsItsProductAndTheViewIsTold)
{
    std::vector<Product> products;
    for (const char* code : {"AAA", "BBB", "CCC"})
        products.push_back(MakeProduct(QString::fromLatin1(code), kKind1Key, 2, QString::fromLatin1(code),
                                       QString::fromLatin1(code), QString::fromLatin1(code)));
    SetDictionary(products);
    uint32_t id = 1;
    for (const Product& p : products)
        AddTradeProduct(p, id++);
    auto file = [&](std::initializer_list<int> order) {
        std::vector<Record> records;
        for (int i : order)
            records.push_back(Quote(products[static_cast<size_t>(i)], 10, 10.5f + i));
        FilePage(kKind1Key, records);
    };
    file({0, 1, 2});
    auto v = MakeView({{1, 80}, {8, 100}}, 3, 3);
    CGridCtrl* grid = GridOf(*v);
    const PageTabInfo tab{QStringLiteral("stocks"), 0, static_cast<int>(kKind1Key)};
    GridViewRequest request{1, 3, 0, 1};

    // A selection without a product that gets one: wParam 2.
    grid->SelectRows(CCellID(1, 0));
    v->Manager().UpdateMarketDataEx(&tab, &request, true);
    EXPECT_EQ(SelectionMessages(*v), std::vector<platform::WPARAM>{2});
    EXPECT_EQ(v->Manager().SelectedCode(), products[0].codeId);

    // Another product moves onto the selected first row: wParam 1, and the
    // selection follows its own product to its new row.
    file({1, 2, 0});
    request = {1, 3, 0, 1};
    v->Manager().UpdateMarketDataEx(&tab, &request, false);
    EXPECT_EQ(SelectionMessages(*v), (std::vector<platform::WPARAM>{2, 1}));
    EXPECT_EQ(grid->GetSelectedCellRange().minRow, 3);
    ASSERT_NE(v->Manager().GetSelectedQuote(), nullptr);
    EXPECT_EQ(v->Manager().GetSelectedQuote()->codeId, products[0].codeId);
    EXPECT_FLOAT_EQ(grid->m_fNumberMax, 50.0f);  // the product's volume limits
    EXPECT_EQ(v->Manager().FindRowOfCode(products[0].codeId, true), 3);

    // The selected product leaves the page: nothing stays selected.
    FilePage(kKind1Key, {Quote(products[1], 10, 11), Quote(products[2], 10, 12)});
    GridViewRequest two{1, 2, 0, 1};
    v->Manager().UpdateMarketDataEx(&tab, &two, false);
    EXPECT_FALSE(grid->GetSelectedCellRange().IsValid());
    EXPECT_EQ(v->Manager().GetSelectedQuote(), nullptr);
}

TEST_F(QuotePageRefillTest, ColumnSetUp)
{
    auto v = MakeView({{8, 100}, {30, 60}, {999, 40}, {2, -1}, {3, 0}, {2, 70}}, 4, 4);
    CGridCtrl* grid = GridOf(*v);
    // The unknown id is skipped and drawing resumes; duplicates stay.
    EXPECT_TRUE(grid->m_bAllowDraw);
    ASSERT_EQ(grid->GetColumnCount(), 5);
    const int ids[] = {8, 30, 2, 3, 2};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid->GetItemData(0, c), ids[c]) << c;
    EXPECT_EQ(grid->m_nNumberColumn, 1);  // the lots column takes numbers
    EXPECT_EQ(grid->GetColumnWidth(3), 0);
    EXPECT_GT(grid->GetColumnWidth(2), 0);  // -1 keeps the grid's width
    EXPECT_EQ(grid->GetRowHeight(1), CGridManager::kRowHeight);
    EXPECT_EQ(grid->m_nListTotal, 4);
    // The price tips: the first four characters of the one-click text.
    EXPECT_EQ(grid->GetCell(1, 2)->GetTipText(), LoadTextRes(46129).left(4));

    // One-click trading off: no lots column, no tips.
    GetTradeData()->Settings().tradeMode = 0;
    v->Manager().ResetGridTitle({{8, 100}, {30, 60}, {2, 70}});
    v->Manager().CreateRows(2);
    EXPECT_EQ(grid->GetColumnCount(), 2);
    EXPECT_EQ(ColumnOf(grid, 30), -1);
    EXPECT_TRUE(grid->GetCell(1, 1)->GetTipText().isEmpty());
    v->Manager().CreateRows(0);
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(grid->m_nListTotal, 0);

    // The row count follows the list length.
    v->Manager().CreateRows(2);
    grid->m_nListTotal = 5;
    v->Manager().FitRowCount();
    ASSERT_EQ(grid->GetRowCount(), 6);
    EXPECT_EQ(grid->GetItemText(5, 1), QStringLiteral("---"));
    EXPECT_EQ(grid->GetRowHeight(5), CGridManager::kRowHeight);
    grid->m_nListTotal = 1;
    v->Manager().FitRowCount();
    EXPECT_EQ(grid->GetRowCount(), 2);

    // Widths by id.
    v->Manager().ApplyColumnWidths({{2, 90}, {8, -1}});
    EXPECT_EQ(grid->GetColumnWidth(1), 90);
    EXPECT_EQ(grid->GetColumnWidth(0), 100);
    v->Manager().SetSortColumn(GridViewRequest{1, 10, 2, 2});
    EXPECT_EQ(grid->GetSortColumn(), 1);
    EXPECT_FALSE(grid->GetSortAscending());
}

// [FUNCCTL] grid-sort resets the sort at every CreateRows and asks once; a
// value that is no number reads 0.
TEST_F(QuotePageRefillTest, GridSortSettingResetsTheSort)
{
    QTemporaryDir install;
    QDir().mkpath(install.filePath(QStringLiteral("config")));
    platform::SetInstallDirForTesting(install.path() + QLatin1Char('/'));
    struct Case {
        const char* value;
        size_t requests;
    } cases[] = {{"1", 1}, {"abc", 0}, {"0", 0}};
    for (const Case& c : cases) {
        QFile ini(install.filePath(QStringLiteral("config/ziver.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[FUNCCTL]\ngrid-sort=") + c.value + "\n");
        ini.close();
        auto v = MakeView({{8, 100}, {2, 70}}, 3, 3);
        GridOf(*v)->SetSortColumn(1, true);
        v->View().messages.clear();
        v->Manager().CreateRows(3);
        size_t requests = 0;
        for (const auto& [message, wParam] : v->View().messages)
            requests += message == gridmsg::ViewRequest ? 1 : 0;
        EXPECT_EQ(requests, c.requests) << c.value;
        EXPECT_EQ(GridOf(*v)->GetSortColumn(), c.requests ? 0 : 1) << c.value;
    }
    platform::SetInstallDirForTesting(QString());
}

// What the grid paints: a row without a quote has grey price cells; a bid
// and an ask that rose fill their cells with the rise colour.
TEST_F(QuotePageRefillTest, PaintedRowsShowQuoteStateAndDirection)
{
    const Product gold = MakeProduct(QStringLiteral("XAU"), kForexKey, 2, QStringLiteral("黄金"),
                                     QStringLiteral("黃金"), QStringLiteral("XAUUSD"));
    const Product oil = MakeProduct(QStringLiteral("OIL"), kForexKey, 2, QStringLiteral("原油"),
                                    QStringLiteral("原油"), QStringLiteral("USOIL"));
    SetDictionary({gold, oil});
    AddTradeProduct(gold, 1);
    AddTradeProduct(oil, 2);
    const std::vector<Record> records = {Quote(gold, 2030, 2035.5f), Quote(oil, 77, 77.25f, 0)};
    FilePage(kForexKey, records);
    FilePage(kForexKey, records, 8);
    auto v = MakeView(forexColumns, 2, 2);
    const PageTabInfo tab{QStringLiteral("fx"), 0, static_cast<int>(kForexKey)};
    v->Refill(tab, true);
    PushQuote(Quote(gold, 2030, 2037.8f));
    v->Refill(tab, false);
    QCoreApplication::processEvents();
    CGridCtrl* grid = GridOf(*v);
    const QImage image = grid->grab().toImage();
    auto colourAt = [&](int row, int id) {
        paint::Rect rect;
        EXPECT_TRUE(grid->GetCellRect(row, ColumnOf(grid, id), rect));
        return image.pixelColor(rect.left + 3, rect.top + 3);
    };
    const QColor rise = platform::ToQColor(GetColorManager()->GetUpColor(0));
    EXPECT_EQ(colourAt(1, 3), rise);
    EXPECT_EQ(colourAt(1, 2), rise);
    EXPECT_EQ(colourAt(2, 3), platform::ToQColor(quote_grid::kGrey));
    EXPECT_EQ(colourAt(2, 2), platform::ToQColor(quote_grid::kGrey));
    EXPECT_EQ(grid->GetCell(2, 0)->GetTextClr(), quote_grid::kGrey);
}

}  // namespace
