// The connection balloon: made by the holder once a main window exists, the
// link check, the dots and the auto-hide with fake ticks of its timers, the
// close button, and the balloon it paints.
#include "login/net_tip_popup.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "login/login_windows.h"
#include "login_dialog_fixture.h"
#include "login_frame_fixture.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "ui/controls/skin_button.h"

namespace {

using logintest::Click;
using logintest::Pump;

// Sets up a logged-in state with all links up and a recording main window. Tests change the link
// states with SetLinks and tell the popup through Notice, or call its timer handler directly
// instead of waiting.
class NetTipFixture : public logintest::LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        // The window holder is global, so a popup left by an earlier test has to go before this
        // one starts.
        ResetLoginWindowsForTesting();
        GetState()->Clear();
        GetConfig()->m_bLoggedIn = 1;
        SetLinks(3, 3, 1);
    }
    void TearDown() override
    {
        // The popup is a child of the frame's window. It is dropped while that window still exists
        // and before the main frame pointer is cleared.
        ResetLoginWindowsForTesting();
        GetAppServices().mainFrame = nullptr;
        GetState()->Clear();
        LoginDialogFixture::TearDown();
    }
    // Only stores the states; the popup learns of them at the next notice, refresh or timer tick.
    // In these tests 3 is a working quote or history link and 4 a lost one, while trade is 1 when
    // logged in and 0 when not.
    static void SetLinks(int quote, int history, int trade)
    {
        GetState()->m_nQuoteState = quote;
        GetState()->m_nHistoryState = history;
        GetState()->m_nTradeLoginState = trade;
    }
    // The frame must be registered before the popup is asked for, because the holder returns null
    // without one. The window is shown as well, since the popup hides itself when its main window
    // is hidden. A second call returns the popup that already exists.
    CDlgNetTip& Make()
    {
        GetAppServices().mainFrame = &m_frame;
        m_frame.window.show();
        CDlgNetTip* tip = GetLoginWindows()->GetNetTipWnd();
        EXPECT_NE(tip, nullptr);
        tip->setGeometry(100, 100, 180, 108);  // as the frame places it
        return *tip;
    }
    // Pumps after notifying, so that work the observers queue is finished before the test looks at
    // the popup.
    static void Notice(int code)
    {
        GetState()->NotifyObservers(code);
        Pump();
    }
    // The expected text of a lost link: the language string followed by the given number of dots,
    // so 2 adds "..".
    static QString Down(int id, int dots) { return LoadLangString(id) + QString(dots, QLatin1Char('.')); }

    logintest::CompletionRecordingFrame m_frame;
};

// Covers the whole life of the popup: no main window, no popup; afterwards the same hidden one on
// each request, until the holder itself is destroyed.
TEST_F(NetTipFixture, HolderMakesThePopupOnlyOnceAMainWindowExists)
{
    EXPECT_EQ(GetLoginWindows()->GetNetTipWnd(), nullptr);
    EXPECT_EQ(GetLoginWindows()->PeekNetTipWnd(), nullptr);
    CDlgNetTip& tip = Make();
    EXPECT_EQ(GetLoginWindows()->GetNetTipWnd(), &tip);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(tip.parentWidget(), &m_frame.window);
    // The balloon must not take the keyboard focus from the window the user is working in.
    EXPECT_TRUE(tip.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    DestroyLoginWindows();
    EXPECT_EQ(GetLoginWindows(), nullptr);
}

TEST_F(NetTipFixture, DotsRunWhileAMarketDataLinkIsDown)
{
    CDlgNetTip& tip = Make();
    SetLinks(4, 3, 1);
    Notice(platform::notice::ServerStateChanged);
    tip.ShowTip(1, 1);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_TRUE(tip.Timers().IsActive(CDlgNetTip::kTimerDots));
    // The count is one ahead of the text: it already holds the number of dots for the next tick,
    // while the line below still shows none.
    EXPECT_EQ(tip.QuoteDots(), 1);
    EXPECT_EQ(tip.HistoryDots(), 0);
    EXPECT_EQ(tip.LineText(CDlgNetTip::QuoteLine), Down(50274, 0));
    EXPECT_EQ(tip.LineText(CDlgNetTip::HistoryLine), LoadLangString(50275));
    // Each tick shows the count and then advances it, wrapping after 3. Starting at 1, five ticks
    // show 1, 2, 3, 0, 1 and leave the count at 2, which is the value checked after the next
    // notice.
    for (int dots : {1, 2, 3, 0, 1}) {
        tip.OnTimer(CDlgNetTip::kTimerDots);
        EXPECT_EQ(tip.LineText(CDlgNetTip::QuoteLine), Down(50274, dots));
    }
    // Another notice keeps the running count; the link coming back stops it.
    Notice(platform::notice::TradeLoginChanged);
    EXPECT_EQ(tip.QuoteDots(), 2);
    SetLinks(3, 3, 1);
    Notice(platform::notice::ServerStateChanged);
    tip.OnTimer(CDlgNetTip::kTimerDots);
    EXPECT_EQ(tip.LineText(CDlgNetTip::QuoteLine), LoadLangString(50273));
}

TEST_F(NetTipFixture, TradeLineFollowsTheTradeLogin)
{
    CDlgNetTip& tip = Make();
    tip.RefreshTexts();
    EXPECT_EQ(tip.LineText(CDlgNetTip::TradeLine), LoadLangString(50217));  // no hub: the login state decides
    SetLinks(3, 3, 0);
    tip.RefreshTexts();
    EXPECT_EQ(tip.LineText(CDlgNetTip::TradeLine), LoadLangString(50272));
}

// The logged-in flag gates the notices. The first half shows that lost links start no dots, the
// second that working links do not start the auto-hide, although the same notice does so once the
// flag is set.
TEST_F(NetTipFixture, NoticesBeforeTheWorkspaceWasShownChangeNothing)
{
    CDlgNetTip& tip = Make();
    GetConfig()->m_bLoggedIn = 0;
    SetLinks(4, 4, 1);
    Notice(platform::notice::ServerStateChanged);
    EXPECT_EQ(tip.QuoteDots(), 0);
    EXPECT_EQ(tip.HistoryDots(), 0);
    SetLinks(3, 3, 1);
    Notice(platform::notice::ServerStateChanged);
    EXPECT_FALSE(tip.Timers().IsActive(CDlgNetTip::kTimerAutoHide));
}

// Hiding takes two steps: a notice with all links up starts the timer, and its tick looks at the
// links again before it hides the popup. A link that drops in between therefore keeps the balloon
// on screen.
TEST_F(NetTipFixture, AllLinksUpHideItAndAHiddenMainWindowHidesIt)
{
    CDlgNetTip& tip = Make();
    SetLinks(4, 3, 1);
    tip.ShowTip(1, 1);
    Notice(platform::notice::ServerStateChanged);
    EXPECT_FALSE(tip.Timers().IsActive(CDlgNetTip::kTimerAutoHide));
    SetLinks(3, 3, 1);
    Notice(platform::notice::ServerStateChanged);
    EXPECT_TRUE(tip.Timers().IsActive(CDlgNetTip::kTimerAutoHide));
    // A link lost again before the tick keeps it shown; the timer stops all the same.
    SetLinks(4, 3, 1);
    tip.OnTimer(CDlgNetTip::kTimerAutoHide);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_FALSE(tip.Timers().IsActive(CDlgNetTip::kTimerAutoHide));
    // The earlier tick stopped the timer, so a new notice is needed to start it again.
    SetLinks(3, 3, 1);
    Notice(platform::notice::ServerStateChanged);
    tip.OnTimer(CDlgNetTip::kTimerAutoHide);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_FALSE(tip.Timers().IsActive(CDlgNetTip::kTimerDots));

    tip.ShowTip(1, 1);
    // Here the notice alone hides the popup, without waiting for a timer, even though all links
    // are up.
    m_frame.window.hide();
    Notice(platform::notice::ServerStateChanged);
    EXPECT_FALSE(tip.isVisible());
    // Nothing shows while the main window is minimised.
    m_frame.window.showMinimized();
    tip.ShowTip(1, 1);
    EXPECT_FALSE(tip.isVisible());
}

// Closing only hides the window. The dots timer goes on, and a later ShowTip brings the balloon
// back.
TEST_F(NetTipFixture, CloseButtonHidesAndLeavesTheDotsRunning)
{
    CDlgNetTip& tip = Make();
    SetLinks(4, 4, 0);
    tip.ShowTip(1, 1);
    Pump();
    CSkinButton* close = tip.CloseButton();
    ASSERT_TRUE(close && close->isVisible());
    // The right edge of a QRect is its last pixel. At a width of 180 that is 174, which leaves 5
    // free pixels, the same gap as at the top.
    EXPECT_EQ(close->geometry().right(), tip.width() - 6);
    EXPECT_EQ(close->y(), 5);
    Click(&tip, close->geometry().center());
    Pump();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.Timers().IsActive(CDlgNetTip::kTimerDots));
    tip.ShowTip(1, 1);
    EXPECT_TRUE(tip.isVisible());
}

// Checks single pixels. At the size Make sets, 180 by 108, and a scale of 1, the empty spots are
// (2, 105) and (120, 103) and the tail's tip is (177, 105).
TEST_F(NetTipFixture, PaintsABalloonWithItsTailOnATransparentWindow)
{
    for (int skin : {0, 1}) {
        GetColorManager()->m_nSkin = skin;
        CDlgNetTip& tip = Make();
        SetLinks(4, 3, 1);
        tip.RefreshTexts();
        // This format stores alpha apart from unscaled colours, so transparency and colour can be
        // read from the same image.
        const QImage shot = tip.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int w = shot.width(), h = shot.height();
        EXPECT_EQ(qAlpha(shot.pixel(2, h - 3)), 0) << "left of the tail, below the body";
        EXPECT_EQ(qAlpha(shot.pixel(w - 60, h - 5)), 0);
        EXPECT_GT(qAlpha(shot.pixel(w - 3, h - 3)), 0) << "the tail's tip";
        EXPECT_EQ(QColor(shot.pixel(w / 2, 5)).rgb(),
                  platform::ToQColor(GetColorManager()->GetColor(CLR_NOTICE_BACK)).rgb());
        // Some text is drawn in the first line.
        bool text = false;
        // Scans row 20 from x = 10 to 99 for a pixel that differs from the background, so the
        // check depends on neither the font nor the wording.
        for (int x = 10; x < 100 && !text; ++x)
            text = QColor(shot.pixel(x, 20)).rgb() != QColor(shot.pixel(w / 2, 5)).rgb();
        EXPECT_TRUE(text);
        // Without this, Make would return the popup created under the previous skin.
        ResetLoginWindowsForTesting();
    }
    // The colour manager is shared with other tests, so the first skin is put back.
    GetColorManager()->m_nSkin = 0;
}

}  // namespace
