// The tick-list page against the in-process demo dealer: BTCUSD's ticks
// reach the small list and its quote the quick-trade panel through the
// notices the view observes, and a double click switches to the full list,
// which shows the same newest tick. BTCUSD trades every day.
#include "chart/intraday/tick_list_view.h"
#include "data/market_data_interface.h"
#include "tests/server/in_process_market_data.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include <memory>

namespace {

class TickListViewFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        if (HasFatalFailure())
            return;
        dataEnabled_ = GetState()->m_bDataEnabled;
        GetState()->m_bDataEnabled = 1;
        parent_.resize(320, 700);
        parent_.setAttribute(Qt::WA_DontShowOnScreen);
    }
    void TearDown() override
    {
        view_.reset();
        GetState()->m_bDataEnabled = dataEnabled_;
        InProcessBtcusdData::TearDown();
    }

    uint8_t dataEnabled_ = 0;
    QWidget parent_;
    std::unique_ptr<CFenbiView> view_ = std::make_unique<CFenbiView>();
};

TEST_F(TickListViewFromDealer, ShowsTicksAndQuoteAndTheFullListAfterADoubleClick)
{
    CFenbiView& view = *view_;
    ASSERT_TRUE(view.Create(&parent_, QRect(0, 0, 320, 700)));
    parent_.show();
    // The store coalesces pushed quotes and the main frame posts them every
    // 500 ms; without that a push stored after the panel first read the
    // store never reaches it.
    QTimer flush;
    QObject::connect(&flush, &QTimer::timeout, [] { GetData()->MarketData().PostChangedMarkets(); });
    flush.start(500);
    view.SetProductWithKey(code_, 0);
    // Nothing but the view's own notices feeds the panes.
    ASSERT_TRUE(headless::StoreSession::RunUntil(
        [&] { return view.SmallList().m_ticks.count > 0 && view.TradePanel().m_quote.valid; }, 20000))
        << "ticks " << view.SmallList().m_ticks.count << ", quote " << view.TradePanel().m_quote.valid;
    const uint32_t newest = view.SmallList().m_ticks.newestIndex;
    EXPECT_GT(view.TradePanel().m_quote.F(quote_record::kLast), 0);

    // A double click in the middle of the small list opens the full list.
    const paint::Rect r = view.Host()->GetVirtualWndRect(&view.SmallList());
    const QPoint p(r.left + r.Width() / 2, r.top + r.Height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, p, view.Host()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.Host(), &e);
    }
    ASSERT_EQ(view.Mode(), CFenbiView::kModeFull);
    EXPECT_TRUE(view.Host()->IsVirtualWndVisible(&view.FullList()));
    ASSERT_TRUE(headless::StoreSession::RunUntil([&] { return view.FullList().m_ticks.count > 0; }, 20000));
    EXPECT_GE(view.FullList().m_ticks.newestIndex, newest);
}

}  // namespace
