// End to end against the in-process demo dealer: a programme set through
// the dealer's admin to start a minute later reaches the logged-in hub's
// schedule, and its timer shows the terminal's live-room popup expanded with
// the programme's start notice; closing the trade windows hides it.
#include "dialogs/settings/live_room_popup.h"
#include "dialogs/settings/tools/settings_gallery_live_room_pages.h"
#include "settings_test_support.h"

#include "tests/src/dialogs/settings/settings_dealer_fixture.h"

#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "trade/gui/trade_module_windows.h"

namespace {

class LiveRoomAgainstDealer : public SettingsWindowsAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SettingsWindowsAgainstDealer::SetUp());
        CDlgLiveRoom::SetAvailableScreenAreaForTesting(QRect(0, 0, 1920, 1040));
        // The page view stays empty: no page is fetched.
        SetSettingsPageViewFactory([](SettingsPageKind, QWidget* parent) {
            return std::make_unique<settings_test::RecordingPageView>(parent);
        });
        popup_ = std::make_unique<CDlgLiveRoom>();
        TradingModuleSetup setup = WindowsSetup();
        setup.liveRoom = popup_.get();
        SetTradingModuleSetup(std::move(setup));
        GetState()->m_nQuoteState.store(1);
    }
    void TearDown() override
    {
        DestroyTradingModule();
        SetTradingModuleSetup({});
        popup_.reset();
        SetSettingsPageViewFactory({});
        CDlgLiveRoom::SetAvailableScreenAreaForTesting(std::nullopt);
        GetHttpClient()->SetTrustedCaFile({});
        GetData()->Dict().SetSymbols({});
        SettingsWindowsAgainstDealer::TearDown();
    }

    std::unique_ptr<CDlgLiveRoom> popup_;
};

TEST_F(LiveRoomAgainstDealer, TheNextProgrammeIsAnnouncedExpandedWithItsStartNotice)
{
    CPelmoraDlg* hub = nullptr;
    int32_t codeId = 0;
    TradeProduct* product = nullptr;
    ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub, &codeId, &product));
    EXPECT_FALSE(popup_->isVisible());

    QString error;
    ASSERT_TRUE(AnnounceDealerProgramme(dir_.path(), popup_.get(), 600, QStringLiteral("Gold at the open"), error))
        << error.toStdString();
    EXPECT_TRUE(popup_->isVisible());
    EXPECT_FALSE(popup_->IsCollapsed());
    EXPECT_TRUE(popup_->StartNotice());
    EXPECT_TRUE(popup_->LinkHidden());
    EXPECT_EQ(popup_->Info().title, "Gold at the open");
    EXPECT_EQ(popup_->Info().startTime, "10:01");
    EXPECT_EQ(popup_->geometry(), QRect(5, 1040 - 420 - 25, 820, 420));
    const CDlgLiveRoom::Layout layout = CDlgLiveRoom::LayoutFor(820, 420);
    EXPECT_EQ(popup_->grab().toImage().pixelColor(layout.watch.left + 4, layout.watch.top + 3),
              platform::ToQColor(0x0064DF));

    windows_.CloseTradeWindows();
    EXPECT_FALSE(popup_->isVisible());
}

}  // namespace
