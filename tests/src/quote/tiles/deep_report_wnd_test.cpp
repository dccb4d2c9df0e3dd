// The tile panel over the real quote store: the request range, tiles made
// for the places on screen and recycled, the walk that hands records to
// tiles, the shared page request, favourites, lots boxes and notices.
#include "trade_tile_fixture.h"

#include "app/color/color_manager.h"
#include "quote/tiles/deep_report_wnd.h"
#include "tests/src/data/quote_store_fixture.h"

#include "data/market_stores.h"
#include "data/quote_request_port.h"
#include "data/trade_side_link.h"
#include "platform/notice_codes.h"
#include "ui/grid/grid_types.h"

#include <QImage>
#include <QLineEdit>

#include <functional>
#include <set>

using namespace tiles_test;

namespace {

// Symbols, quotes, the classification list and the recorded page request all carry this one key,
// so a mismatch in any of them shows up as empty tiles or a wrong listKey.
constexpr uint32_t kForexKey = 0x080301;

// Pads the number to three digits, so 7 gives P007.
QString CodeOf(int i) { return QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')); }

// Fixture that puts a recording request library and a fake trade link around the real quote store.
// Tests fill the store with MakeList, make panels with NewPanel and then drive them through
// SetList and UpdateRptMarketData. The link, the library and the last page request are
// process-wide, so SetUp and TearDown have to mirror each other.
class DeepReportWndTest : public TradeTileTest {
protected:
    void SetUp() override
    {
        TradeTileTest::SetUp();
        RegisterTradeSideLink(&link);
        quote_requests::Bind(&library);
        GetData()->Init();
        // The last page request outlives a test, so it is emptied at both ends; otherwise an id
        // from an earlier test could be taken for this one's.
        LastTilePageRequest() = {};
    }
    void TearDown() override
    {
        // Panels go first, while the store and the bound library they were working with still
        // exist.
        panels.clear();
        // The library is a member of this fixture, so the global binding must be dropped before
        // the member dies.
        quote_requests::Bind(nullptr);
        RegisterTradeSideLink(nullptr);
        DestroyData();
        LastTilePageRequest() = {};
        // Delivers what was still queued by the steps above before the base fixture is taken down.
        QCoreApplication::processEvents();
        TradeTileTest::TearDown();
    }
    // n products P000.. of the forex list with quotes; the trade side knows
    // all but the ones in unknown.
    void MakeList(int n, const std::set<int>& unknown = {})
    {
        std::vector<SymbolInfo> symbols;
        std::vector<quote_test::Record> records;
        for (int i = 0; i < n; ++i) {
            const int32_t id = CodeIdFromString(CodeOf(i));
            symbols.push_back(quote_test::Symbol(id, kForexKey, CodeOf(i)));
            // Prices rise by a hundredth per product: product 0 stands at 1.00, 5 at 1.05 and 11
            // at 1.11. The picture test relies on these when it sends a tile up or down.
            records.push_back(quote_test::Quote(id, kForexKey, 1.0f + 0.01f * static_cast<float>(i)));
            // An unknown product still gets its symbol, quote and place in the list; only the
            // trade entry is left out.
            if (!unknown.count(i))
                AddEntry(CodeOf(i), 4);
        }
        GetData()->Dict().SetSymbols(symbols);
        for (const auto& r : records) {
            // The id is read back out of the record's bytes, so the list is built from the same
            // value the store will find in the page.
            const auto id = static_cast<int32_t>(quote_record::GetU32(r.data(), quote_record::kCodeId));
            GetData()->FenLei().SaveOneStock(kForexKey, QString::number(id), id);
        }
        const auto page = quote_test::Page(kForexKey, 0, 0, 0, records);
        GetData()->MarketData().OnRecvMarketPage(page.data(), page.size(), false);
    }
    // Members are destroyed in reverse order, so the panel goes before its parent. A Qt parent
    // that went first would delete its child, which here is not a separate heap object.
    struct Panel {
        QWidget parent;
        CDeepReportWnd panel;
    };
    CDeepReportWnd& NewPanel(QSize size = {850, 600})
    {
        // Each panel sits behind its own pointer, so the reference returned earlier stays valid
        // when a second panel makes the vector grow.
        panels.push_back(std::make_unique<Panel>());
        Panel& p = *panels.back();
        p.parent.resize(size);
        EXPECT_TRUE(p.panel.Create(QRect(QPoint(0, 0), size), &p.parent));
        p.panel.m_bWholeList = 0;
        p.parent.show();
        (void)QTest::qWaitForWindowExposed(&p.parent);
        QCoreApplication::processEvents();
        return p.panel;
    }
    // Gives the code of the product shown by active tile i, or 0 when the tile holds none. The
    // index counts tiles, not products, and must be below the number of active tiles.
    static int32_t TileCode(const CDeepReportWnd& panel, size_t i) { return panel.ActiveTiles()[i]->Quote().codeId; }

    quote_test::FakeLink link;
    quote_test::RecordingQuoteLibrary library;
    std::vector<std::unique_ptr<Panel>> panels;
    // A classification list is given by its key with an empty name, whereas the favourites test
    // passes a block name.
    const TileListRecord forex{QString(), 0, static_cast<int>(kForexKey)};
};

// No products means no tiles to take a range from, so the request falls back to 500 as its second
// value, where a list of eight gives 8.
TEST_F(DeepReportWndTest, AnEmptyListAsksForTheWholeFirstPage)
{
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(0, 0, &forex);
    EXPECT_TRUE(panel.ActiveTiles().empty());
    panel.UpdateRptMarketData(forex, 0, 0);
    EXPECT_EQ(panel.LastRange(), (CDeepReportWnd::RequestRange{0, 500, 0, 1}));
}

TEST_F(DeepReportWndTest, TilesAreMadeForThePlacesOnScreenAndRecycled)
{
    MakeList(40);
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(40, 0, &forex);
    // 4 columns of 204, 5 rows on screen plus one.
    ASSERT_EQ(panel.ActiveTiles().size(), 24u);
    // The host counts products, not tiles: 40 products are scrolled through with 24 tile objects.
    EXPECT_EQ(panel.Host().m_nTileCount, 40);
    // Addresses are compared as a set because recycling may hand the tiles back in another order.
    std::set<CTradeCell*> made;
    for (const auto& t : panel.ActiveTiles())
        made.insert(t.get());

    panel.SetList(10, 0, &forex);
    EXPECT_EQ(panel.ActiveTiles().size(), 10u);
    // Of the 24 tiles 10 stay active, and the other 14 are kept as spares instead of being
    // destroyed.
    EXPECT_EQ(panel.SpareTileCount(), 14u);
    EXPECT_EQ(panel.Host().m_nTileCount, 10);

    panel.SetList(40, 0, &forex);
    // The 14 spares are taken up again before anything new is made, which the equal address sets
    // below confirm.
    EXPECT_EQ(panel.SpareTileCount(), 0u);
    std::set<CTradeCell*> again;
    for (const auto& t : panel.ActiveTiles())
        again.insert(t.get());
    EXPECT_EQ(again, made);
    EXPECT_EQ(panel.Host().m_nSelectedIndex, 0);
    EXPECT_TRUE(panel.ActiveTiles()[0]->IsSelected());
}

// Product 1 is missing on the trade side, so every later product moves up one tile: tile 1 shows
// product 2 and tile 6 shows product 7.
TEST_F(DeepReportWndTest, RecordsGoToTilesPassingOverProductsTheTradeSideLacks)
{
    MakeList(8, {1});
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(8, 0, &forex);
    panel.UpdateRptMarketData(forex, 0, 0);
    // The range still covers all eight, since missing products are passed over only when records
    // are handed to tiles.
    EXPECT_EQ(panel.LastRange(), (CDeepReportWnd::RequestRange{0, 8, 0, 1}));
    EXPECT_EQ(TileCode(panel, 0), CodeIdFromString(CodeOf(0)));
    EXPECT_EQ(TileCode(panel, 1), CodeIdFromString(CodeOf(2)));
    EXPECT_EQ(TileCode(panel, 6), CodeIdFromString(CodeOf(7)));
    EXPECT_EQ(TileCode(panel, 7), 0);  // no product left for the last tile
    std::vector<int32_t> codes;
    // The vector is filled even though the result is -1, so a caller can still use the codes that
    // were found.
    EXPECT_EQ(panel.GetTileCodes(codes), -1);  // 7 codes, 8 tiles
    EXPECT_EQ(codes.size(), 7u);
}

TEST_F(DeepReportWndTest, ScrolledClassificationAsksFromTheFirstVisibleProduct)
{
    MakeList(40);
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(40, 0, &forex);
    // Thumb tracking takes a pixel position, here two row heights. Two rows of four columns put
    // product 8 first.
    panel.Host().OnVScroll(SB_THUMBTRACK, 2 * (CDeepReportWnd::kTileHeight + CTradeVirtualWnd::kGap));
    ASSERT_EQ(panel.Host().m_nFirstVisible, 8);
    panel.UpdateRptMarketData(forex, 0, 0);
    EXPECT_EQ(panel.LastRange().start, 8);
    EXPECT_EQ(TileCode(panel, 0), CodeIdFromString(CodeOf(8)));
}

// The third argument of UpdateRptMarketData decides: with 0 the recorded request stays as it was,
// with 1 it is replaced by the new id and list key.
TEST_F(DeepReportWndTest, OnlyLiveRequestsTakeTheSharedPageRequest)
{
    MakeList(8);
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(8, 0, &forex);
    // Far above what the process-wide request counter reaches in a run.
    constexpr uint32_t kOtherRequest = 0xFFFF0077u;
    // Plants a foreign request, so that an update that wrongly takes the record over can be seen.
    LastTilePageRequest() = {kOtherRequest, 5};
    panel.UpdateRptMarketData(forex, 0, 0);
    EXPECT_EQ(LastTilePageRequest().id, kOtherRequest);
    EXPECT_EQ(LastTilePageRequest().listKey, 5u);

    panel.UpdateRptMarketData(forex, 0, 1);
    const uint32_t live = LastTilePageRequest().id;
    EXPECT_NE(live, kOtherRequest);
    EXPECT_EQ(LastTilePageRequest().listKey, kForexKey);

    // Forgets cancels recorded so far, so the count below is that of the explicit call alone.
    library.cancels.clear();
    CancelQuotePageRequest();
    ASSERT_EQ(library.cancels.size(), 1u);
    EXPECT_EQ(library.cancels[0], (protocol::market::CancelRequest{kForexKey, 0, live}));
    // Clearing the id is what makes the second cancel do nothing.
    EXPECT_EQ(LastTilePageRequest().id, 0u);
    CancelQuotePageRequest();  // nothing outstanding: nothing sent
    EXPECT_EQ(library.cancels.size(), 1u);
}

// Here the records come in the order of the block. One row down with four columns makes index 4
// the first visible, so tile 0 must show codes[4] and tile 1 codes[5].
TEST_F(DeepReportWndTest, AScrolledFavouritesBlockShowsItsFifthProductFirst)
{
    MakeList(40);
    std::vector<int32_t> codes;
    for (int i = 0; i < 40; ++i)
        codes.push_back(CodeIdFromString(CodeOf(i)));
    // Checked with an assertion because a block that was not stored would make the tile checks
    // below meaningless.
    ASSERT_EQ(GetData()->ZiXuan().SetBlockCodes(CZiXuan::HeldBlockName(), codes), 0);
    const TileListRecord block{CZiXuan::HeldBlockName(), 0, 255};
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(40, 0, &block);
    panel.Host().OnVScroll(SB_THUMBTRACK, CDeepReportWnd::kTileHeight + CTradeVirtualWnd::kGap);
    ASSERT_EQ(panel.Host().m_nFirstVisible, 4);
    panel.UpdateRptMarketData(block, 0, 0);
    EXPECT_EQ(TileCode(panel, 0), codes[4]);
    EXPECT_EQ(TileCode(panel, 1), codes[5]);
}

TEST_F(DeepReportWndTest, LotsBoxesShowWithOneClickTradingAfterTheNotice)
{
    MakeList(4);
    CDeepReportWnd& panel = NewPanel();
    panel.SetList(4, 0, &forex);
    panel.UpdateRptMarketData(forex, 0, 0);
    QCoreApplication::processEvents();
    for (const auto& t : panel.ActiveTiles())
        EXPECT_FALSE(t->LotsBox()->isVisible());

    // Changing the mode and notifying is not enough to show the boxes; they stay hidden until the
    // panel gets kShowLotsMessage.
    GetTradeData()->Settings().tradeMode = 1;
    GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged);
    QCoreApplication::processEvents();
    for (const auto& t : panel.ActiveTiles())
        EXPECT_FALSE(t->LotsBox()->isVisible()) << "before WM_USER+101";
    // The message is posted, not sent, so events must run before the boxes can be checked.
    platform::PostWindowMessage(&panel, CDeepReportWnd::kShowLotsMessage, 0, 0);
    QCoreApplication::processEvents();
    for (const auto& t : panel.ActiveTiles()) {
        EXPECT_TRUE(t->LotsBox()->isVisible());
        // The box is placed in host coordinates while the layout gives tile coordinates, hence the
        // conversion before comparing.
        EXPECT_EQ(t->LotsBox()->geometry(), t->LocalRectToHost(t->LayoutRect(CTradeCell::kLotsBox)).ToQRect());
    }
}

TEST_F(DeepReportWndTest, LotsTypedInOneTileAreTheDefaultOfAnotherAfterTheNotice)
{
    MakeList(4);
    // A default of 0.1 appears in the box with two decimals, as 0.10, which is the starting text
    // asserted below.
    AddSymbol(2, CodeOf(0), 4)->defaultLots = 0.1;
    OpenAllWeek(2);
    GetTradeData()->Settings().tradeMode = 1;
    CDeepReportWnd& first = NewPanel({420, 300});
    CDeepReportWnd& second = NewPanel({420, 300});
    for (CDeepReportWnd* p : {&first, &second}) {
        p->SetList(4, 0, &forex);
        p->UpdateRptMarketData(forex, 0, 0);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(second.ActiveTiles()[0]->LotsBox()->currentText(), QStringLiteral("0.10"));
    QLineEdit* edit = first.ActiveTiles()[0]->LotsBox()->lineEdit();
    // Selecting everything makes the typed text replace 0.10 instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.5"));
    // The typed lots reach the other panel through this notice: its box then reads 0.50 and Lots()
    // gives 0.5.
    GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(second.ActiveTiles()[0]->LotsBox()->currentText(), QStringLiteral("0.50"));
    EXPECT_DOUBLE_EQ(second.ActiveTiles()[0]->Lots(), 0.5);
}

// The host's notification arrives at the panel, which must pass it on under its own pointer and
// control id with the code unchanged, so that the parent sees one control and not its inner host.
TEST_F(DeepReportWndTest, RightClickIsRelayedAsThePanels)
{
    struct Parent : platform::MessageWindow<QWidget> {
        platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
        {
            if (m.message == gridmsg::WM_NOTIFY) {
                const auto* h = reinterpret_cast<const NotifyHeader*>(m.lParam);
                // The fields are copied out because the header is only borrowed for the length of
                // the send.
                seen.push_back({h->hwndFrom, h->idFrom, h->code});
            }
            return 0;
        }
        std::vector<std::tuple<QObject*, int, int>> seen;
    } parent;
    parent.resize(420, 300);
    // Declared after the parent, so it is destroyed before it.
    CDeepReportWnd panel;
    ASSERT_TRUE(panel.Create(QRect(0, 0, 420, 300), &parent));
    NotifyHeader header{&panel.Host(), CTradeVirtualWnd::kControlId, gridmsg::NmRClick};
    platform::SendWindowMessage(&panel, gridmsg::WM_NOTIFY, CTradeVirtualWnd::kControlId,
                                reinterpret_cast<platform::LPARAM>(&header));
    ASSERT_EQ(parent.seen.size(), 1u);
    EXPECT_EQ(parent.seen[0], std::make_tuple(static_cast<QObject*>(&panel), CDeepReportWnd::kControlId,
                                              static_cast<int>(gridmsg::NmRClick)));
}

// Tiles kept as pictures between paints must show what drawing them anew
// shows: after each change, the first paint (stale pictures would show
// here) and a paint from pictures only, against a paint without pictures.
TEST_F(DeepReportWndTest, KeptTilePicturesShowWhatDrawingAnewShows)
{
    MakeList(12);
    // A height of 414 is three rows of 136 plus the 6 pixel gap, so all twelve tiles are on screen
    // and each can be compared.
    CDeepReportWnd& panel = NewPanel({850, 414});
    panel.SetList(12, 0, &forex);
    panel.UpdateRptMarketData(forex, 0, 0);
    CTradeVirtualWnd& host = panel.Host();
    // Stores a newer quote and hands it to the tiles without painting, leaving the first paint to
    // the comparison below.
    const auto tick = [&](int i, float price, uint32_t time) {
        const int32_t id = CodeIdFromString(CodeOf(i));
        const auto r = quote_test::Quote(id, kForexKey, price, time);
        GetData()->MarketData().SaveOneMarket(id, r.data(), r.size(), 2);
        panel.UpdateRptMarketData(forex, 0, 0);
    };
    // The steps run in order on one panel and build on each other: tile 5 goes from 1.05 to 1.08
    // and then down to 1.02.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"filled", [] {}},
        {"tile 5 up", [&] { tick(5, 1.08f, 1700000060); }},
        {"tile 5 down", [&] { tick(5, 1.02f, 1700000120); }},
        {"tile 2 selected", [&] { host.SetSelectedTile(2); }},
        {"tile 0 up, tile 11 down", [&] {
             // Two tiles change before a single paint, so refreshing just the last changed one
             // would be caught: product 0 rises from 1.00 to 1.2 and product 11 falls from 1.11 to
             // 1.0.
             tick(0, 1.2f, 1700000180);
             tick(11, 1.0f, 1700000180);
         }},
        // Nothing tells a tile: its picture must follow the skin by itself.
        {"light skin", [] { GetColorManager()->m_nSkin = 1; }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        host.SetTilePicturesKept(true);
        host.repaint();
        host.repaint();  // every tile pictured
        ASSERT_GT(host.TilePictureCount(), 0u);
        step();
        const QImage first = host.grab().toImage();
        host.repaint();
        const QImage pictured = host.grab().toImage();
        // Without pictures the grab draws each tile afresh, which gives the reference for both
        // earlier images.
        host.SetTilePicturesKept(false);
        const QImage drawn = host.grab().toImage();
        EXPECT_TRUE(first == drawn);
        EXPECT_TRUE(pictured == drawn);
    }
    // The skin belongs to the whole process, so the dark one is put back for the tests that
    // follow.
    GetColorManager()->m_nSkin = 0;
}

}  // namespace
