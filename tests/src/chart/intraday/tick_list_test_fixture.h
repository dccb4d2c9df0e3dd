/*
 * Puts real stores, a recording request sink and a recording quote library under each test, then
 * hands out tick lists placed in one virtual screen. Ticks enter through Feed, which writes to the
 * stores directly, while anything a list asks for ends up in m_requests and is never answered. The
 * stores, clocks, paths and factories are process-wide, so SetUp installs them and TearDown takes
 * them back in an order that leaves no pointer to a destroyed fixture.
 */
#pragma once
// The tick lists in an offscreen host over the real tick and quote stores,
// fed with the fixture's tick blocks; the tick store's requests and the
// quote library's cancels are recorded.
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "tests/src/chart/kline/kline_chart_fixture.h"
#include "ui/virtual/virtual_screen.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tick_list_test {

using namespace tick_list_fixture;

struct SentTickRequest {
    int32_t position, count;
    uint32_t previousId, newId;
};

class RecordingTickRequests : public ITickRequests {
public:
    // Keeps four of the eight arguments and sends no reply, so a test sees new ticks only after
    // calling Feed.
    void RequestTick(uint32_t, int32_t, int32_t position, int32_t count, uint32_t previousId, uint32_t newId, uint32_t,
                     uint32_t) override
    {
        sent.push_back({position, count, previousId, newId});
    }
    std::vector<SentTickRequest> sent;
};

class TickListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dataDir.isValid());
        platform::SetDataDirForTesting(m_dataDir.path());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));  // the arrows
        SetDataSettingsForTesting({});
        ResetServerClocksForTesting();
        SetMarketServerTime(kStart + 3600);
        InstallProducts();
        GetData()->DetailData().SetRequests(&m_requests);
        // Set before Initialize so that the interface is built with the recording library. Both
        // lambdas capture this fixture, which is why TearDown replaces them with empty ones.
        market_data_link::SetInterfaceFactories(
            [this] { return std::make_unique<kline_chart_test::RecordingQuoteLibrary>(m_cancels); },
            [this] { return std::make_unique<kline_chart_test::RecordingQuoteLibrary>(m_cancels); });
        GetDataInterface()->Initialize(QByteArray(12, '\0'));
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(1400, 700);
        m_host->CreateLayer(0);
    }
    void TearDown() override
    {
        // The host was given raw pointers in Add, and m_panes is declared after m_host, so default
        // member destruction would free the panes first.
        m_host.reset();  // panes outlive their host
        m_panes.clear();
        GetConfig()->m_options[3] = 0;
        DeleteDataInterface();
        market_data_link::SetInterfaceFactories({}, {});
        // Detached while the store still exists, since m_requests dies with the fixture.
        GetData()->DetailData().SetRequests(nullptr);
        DestroyData();
        ResetServerClocksForTesting();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
    }

    // count ticks 1..count of the product, and its quote.
    static void Feed(int32_t code, int count, uint32_t first = 1)
    {
        // The quote repeats the last tick's time and price, so count must be at least 1 for back()
        // to be valid.
        const auto ticks = Walk(count, first);
        ASSERT_TRUE(Receive(code, ticks));
        ASSERT_TRUE(PutQuote(code, ticks.back().time, ticks.back().price));
    }

    template <class List>
    List& Add(const paint::Rect& rect)
    {
        auto list = std::make_unique<List>();
        List& out = *list;
        // The host gets a plain pointer and m_panes keeps ownership; the returned reference
        // survives later Add calls because the vector moves only the unique_ptrs.
        m_host->AddVirtualWnd(list.get(), nullptr, true, rect);
        m_panes.push_back(std::move(list));
        return out;
    }
    CFenBiWnd& AddSmall(int32_t code, int width, int height)
    {
        CFenBiWnd& list = Add<CFenBiWnd>(paint::Rect(0, 0, width, height));
        list.SetActive(true);
        list.SetProduct(code);
        return list;
    }
    CFullFenBiWnd& AddFull(int32_t code, int width, int height)
    {
        CFullFenBiWnd& list = Add<CFullFenBiWnd>(paint::Rect(0, 0, width, height));
        list.SetActive(true);
        list.SetProduct(code);
        return list;
    }
    QImage Picture()
    {
        // Must precede show(), or a real window would appear during the test.
        m_host->setAttribute(Qt::WA_DontShowOnScreen);
        m_host->show();
        return m_host->grab().toImage();
    }
    // Keys of the shown ticks, oldest first.
    template <class List>
    static std::vector<int32_t> ShownKeys(const List& list)
    {
        std::vector<int32_t> keys;
        // The window is half-open: windowStart 5 with count 3 reads items 5, 6 and 7, and count 0
        // gives an empty result.
        for (int i = list.m_ticks.windowStart; i < list.m_ticks.windowStart + list.m_ticks.count; ++i)
            keys.push_back(list.m_ticks.items[i].fromQuote);
        return keys;
    }

    QTemporaryDir m_dataDir;
    RecordingTickRequests m_requests;
    std::vector<uint32_t> m_cancels;
    std::unique_ptr<CVirtualScreen> m_host;
    std::vector<std::unique_ptr<CVirtualWnd>> m_panes;
};

}  // namespace tick_list_test
