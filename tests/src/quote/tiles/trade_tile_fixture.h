/*
 * Gives tile tests a ready trading setup and one live tile, and catches what the tile would trade.
 * SetUp points the pictures at the installation, fills the trade store with EURUSD and swaps the
 * tile's order actions for two lambdas that append to one list. A test then builds a host, clicks
 * a point inside the tile and compares that list; Snapshot makes the quotes to feed it. The
 * actions and paths are global, so TearDown puts them back.
 */
#pragma once
// A trade store with products traded all week and a shown tile host, for
// the quick-trade tile and panel tests; trades are recorded, not sent.

#include "quote/tiles/trade_cell.h"
#include "quote/tiles/trade_virtual_wnd.h"
#include "tests/src/trade/trade_store_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "platform/app_paths.h"
#include "data/deep_report_data.h"
#include "data/quote_store.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <vector>

namespace tiles_test {

struct RecordedTrade {
    int32_t codeId;
    int side;
    double lots;  // -1 for the order dialog
    // Lots are compared exactly, so an expected record must use the same double, such as 0.1, that
    // the product was given.
    bool operator==(const RecordedTrade&) const = default;
};

// A quote snapshot as the store hands it to a tile.
inline MarketInfo Snapshot(const QString& code, double bid, double ask, uint32_t flags = 0, uint32_t time = 1704283200)
{
    using namespace quote_record;
    MarketInfo r;
    r.codeId = CodeIdFromString(code);
    r.code = code;
    r.name = code + QStringLiteral(" name");
    r.valid = 1;
    // Prices are stored as floats. Last and previous close both repeat the bid, so the quote
    // carries no change on the day; a bid of 100 and an ask of 101 give a high of 102.01 and a low
    // of 99.
    r.SetF(kSell, static_cast<float>(bid));
    r.SetF(kBuy, static_cast<float>(ask));
    r.SetF(kLast, static_cast<float>(bid));
    r.SetF(kHigh, static_cast<float>(ask * 1.01));
    r.SetF(kLow, static_cast<float>(bid * 0.99));
    r.SetF(kPrevClose, static_cast<float>(bid));
    PutU32(r.numeric.data(), kTime, time);
    PutU32(r.numeric.data(), kCategory76, flags);
    return r;
}

class TradeTileTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        // The buttons' pictures (and their click regions) come from the installation.
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        // Drops pictures loaded from another directory, so the next use loads them from the one
        // set above.
        DestroyPublicDraw();
        SetClock(kWednesdayNoon);
        AddEntry(QStringLiteral("EURUSD"), 5);
        eurusd = AddSymbol(1, QStringLiteral("EURUSD"), 5);
        OpenAllWeek(1);
        eurusd->defaultLots = 0.1;
        eurusd->symbol->lotChoices = {{0.1}, {0.5}, {1.0}};
        GetTradeData()->Settings().tradeMode = 0;
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_nSkin = 0;
        GetDeepReportData()->m_nColorFlag = 1;
        TileTradeActions actions;
        actions.openOrderDialog = [this](int32_t code, int side, double) { trades.push_back({code, side, -1}); };
        actions.sendQuickMarketOrder = [this](int32_t code, int side, int, double lots) {
            trades.push_back({code, side, lots});
            return true;
        };
        SetTileTradeActionsForTesting(std::move(actions));
    }
    void TearDown() override
    {
        // The lambdas capture this fixture, so they must go before it does.
        SetTileTradeActionsForTesting({});
        GetTradeData()->Settings().tradeMode = 0;
        DestroyPublicDraw();
        platform::SetInstallDirForTesting(QString());
        TradeStoreTest::TearDown();
    }

    std::vector<RecordedTrade> trades;
    TradeProduct* eurusd = nullptr;
};

// One tile in a shown host.
struct OneTileHost {
    OneTileHost()
    {
        parent.resize(420, 300);
        host.m_nTileWidth = CTradeCell::kWidth;
        host.m_nTileHeight = CTradeCell::kHeight;
        host.m_nTileCount = 1;
        tile.Create(&host, CTradeCell::kWidth, CTradeCell::kHeight);
        host.m_children.push_back(&tile);
        host.Create(QRect(0, 0, 420, 300), &parent);
        parent.show();
        (void)QTest::qWaitForWindowExposed(&parent);
        host.RecalcLayout();
        QCoreApplication::processEvents();
    }
    // The host keeps a bare pointer to the tile, which is destroyed first as the later member, so
    // the list is emptied before that.
    ~OneTileHost() { host.m_children.clear(); }
    QWindow* window() { return parent.windowHandle(); }
    QPoint InWindow(QPoint local) { return host.mapTo(&parent, tile.LocalToHost(local)); }
    QPoint Centre(int rectIndex) { return InWindow(tile.LayoutRect(rectIndex).ToQRect().center()); }
    void Click(QPoint at)
    {
        QTest::mouseMove(window(), at);
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
    }
    void DoubleClick(QPoint at)
    {
        QTest::mouseMove(window(), at);
        QTest::mouseDClick(window(), Qt::LeftButton, {}, at);
    }

    // Declared first so that it is destroyed last: the host leaves its parent by itself, and the
    // parent never deletes a member.
    QWidget parent;
    CTradeVirtualWnd host;
    CTradeCell tile;
};

}  // namespace tiles_test
