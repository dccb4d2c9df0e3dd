// The tick lists in an offscreen host against the in-process demo dealer:
// the small list of BTCUSD shows the newest ticks once they arrive (notice
// 10) and a new one after the dealer's next tick; the full list filtered to
// a volume range shows only ticks inside it. BTCUSD trades every day.
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "platform/notice_codes.h"
#include "tests/server/in_process_market_data.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QCheckBox>

#include <functional>
#include <memory>

namespace {

using dealer::test::ProductNotices;

bool WaitForTicks(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return headless::StoreSession::RunUntil(done, timeoutMs);
}

template <class List>
int32_t NewestShownKey(const List& list)
{
    return list.m_ticks.items[list.m_ticks.windowStart + list.m_ticks.count - 1].fromQuote;
}

class TickListsFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        if (HasFatalFailure())
            return;
        host_->resize(1300, 560);
        host_->CreateLayer(0);
        host_->AddVirtualWnd(small_.get(), nullptr, true, paint::Rect(0, 0, 300, 500));
        host_->AddVirtualWnd(full_.get(), nullptr, true, paint::Rect(300, 0, 1300, 560));
    }
    void TearDown() override
    {
        host_.reset();
        small_.reset();
        full_.reset();
        InProcessBtcusdData::TearDown();
    }

    ProductNotices& ticks_ = watched_;
    std::unique_ptr<CFenBiWnd> small_ = std::make_unique<CFenBiWnd>();  // the lists outlive the host
    std::unique_ptr<CFullFenBiWnd> full_ = std::make_unique<CFullFenBiWnd>();
    std::unique_ptr<CVirtualScreen> host_ = std::make_unique<CVirtualScreen>();
};

TEST_F(TickListsFromDealer, TheSmallListShowsTheNewestTicksAndTheNextOne)
{
    CFenBiWnd& list = *small_;
    list.SetActive(true);
    list.SetProduct(code_);  // subscribes the product: its quotes bring new ticks
    // The ticks (notice 10) and the quote's snapshot, which the list needs too.
    ASSERT_TRUE(WaitForTicks([&] {
        if (ticks_.Count(platform::notice::TicksReceived) > 0)
            list.UpdateData(code_, false);
        return list.m_ticks.count > 0;
    }));
    ASSERT_EQ(list.m_ticks.count, list.GetRowCount());
    EXPECT_TRUE(list.m_bOlderTick);
    EXPECT_EQ(uint32_t(NewestShownKey(list)), list.m_ticks.newestIndex);

    EXPECT_EQ(GetDataInterface()->Subscriptions().GetLiveCodes(), std::vector<int32_t>{code_});
    // The set went out with SetProduct, maybe before the quote login was
    // through; the terminal sends it again once logged in, as here.
    GetDataInterface()->SendPushCodes(false);
    const int32_t before = NewestShownKey(list);
    const auto reread = [&](int) { list.UpdateData(code_, false); };
    ticks_.onNotice = reread;
    quotes_.onNotice = reread;
    EXPECT_TRUE(WaitForTicks([&] { return list.m_ticks.count > 0 && NewestShownKey(list) > before; }, 30000))
        << "no tick after " << before;
    ticks_.onNotice = {};
    quotes_.onNotice = {};
    EXPECT_EQ(list.m_ticks.count, list.GetRowCount());
}

TEST_F(TickListsFromDealer, TheFullListFilteredShowsOnlyTicksInTheRange)
{
    CFullFenBiWnd& list = *full_;
    // The full list holds no subscription: its host's quotes bring the snapshot.
    GetDataInterface()->SubscribeCode(code_);
    GetDataInterface()->SendPushCodes(false);
    list.SetActive(true);
    list.SetProduct(code_);
    ASSERT_TRUE(WaitForTicks([&] {
        if (ticks_.Count(platform::notice::TicksReceived) > 0)
            list.UpdateData(code_, false);
        return list.m_ticks.count > 0;
    }));

    // The dealer's tick volumes run from 1 to 9.
    list.m_pFilterCheck->setChecked(true);
    list.OnFilterCheck();
    list.m_pMinEdit->setText(QStringLiteral("3"));
    list.m_pMaxEdit->setText(QStringLiteral("5"));
    list.OnButtonClicked(2);
    ASSERT_TRUE(WaitForTicks([&] {
        list.UpdateData(code_, false);
        return list.m_ticks.count > 0;
    }));
    EXPECT_EQ(list.m_fMinVolume, 3.0f);
    EXPECT_EQ(list.m_fMaxVolume, 5.0f);
    for (int i = list.m_ticks.windowStart; i < list.m_ticks.windowStart + list.m_ticks.count; ++i) {
        const float v = list.m_ticks.items[i].volume;
        EXPECT_TRUE(v >= 3.0f && v <= 5.0f) << v;
    }
}

}  // namespace
