// The title bar's top strip on a real frame offscreen: button rectangles,
// the real/demo switch and the guest rule, the advertisement views, and the
// free area's drag and double click.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "shell/ad_image_cache.h"
#include "shell/main_frame.h"
#include "shell/title_bar.h"
#include "shell/top_strip.h"
#include "tests/support/wait_for.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Logs each outgoing request as a short word in calls, in order of arrival, so a test can compare
// the whole list and also notice a request that should not have come.
class RecordingTopStripCalls : public ITopStripCalls {
public:
    bool IsGuestLogin() override { return guest; }
    bool HasMiniModeWindow() override { return miniWindow; }
    void ShowMiniMode() override { calls << QStringLiteral("mini"); }
    void DockTradePanel() override { calls << QStringLiteral("dock"); }
    void SwitchDemoToReal() override { calls << QStringLiteral("demo2real"); }
    void SwitchRealToDemo() override { calls << QStringLiteral("real2demo"); }
    bool OpenLink(const QString& link) override
    {
        // The link is part of the entry, so a test sees which address was opened, and no browser
        // is started.
        calls << QStringLiteral("open ") + link;
        return true;
    }
    // Both answers can be changed in the middle of a test, because the strip asks for them through
    // the interface.
    bool guest = false;
    bool miniWindow = false;
    QStringList calls;
};

class TopStripTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetLangPublic()->SetLanguage(0);
        // The captions that the tests compare are the Chinese texts of language type 0.
        CTextRes::GetInstance()->SetLangType(0);
        GetConfig()->m_bDemo = 0;
        // Installed before the frame exists, so the strip finds the recorder from its creation on.
        SetTopStripCalls(&m_calls);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->OnCreate());
        m_frame->resize(1280, 800);
        m_frame->show();
        PumpEvents();
        m_strip = m_frame->TitleBar()->TopStrip();
        ASSERT_NE(m_strip, nullptr);
    }
    void TearDown() override
    {
        // The hooks capture locals of the test that set them and must not outlive it.
        CPopupMenu::SetTrackHookForTesting({});
        GetAdImageCache()->SetTables({}, {});
        // The frame goes first and the recorder is taken away after it, so the strip has a valid
        // call target for its whole life.
        m_frame.reset();
        SetTopStripCalls(nullptr);
        GetConfig()->m_bDemo = 0;
    }
    // A point of the strip that no button and no advertisement covers.
    QPoint FreePoint() const { return QPoint(m_strip->width() - 240, 10); }

    // Members are destroyed in reverse order, so the frame would go before the recorder and the
    // data folder even if TearDown had not reset it.
    QTemporaryDir m_data;
    RecordingTopStripCalls m_calls;
    std::unique_ptr<CMainFrame> m_frame;
    // Owned by the frame, so it dangles once m_frame is reset.
    CTopLogoWnd* m_strip = nullptr;
};

TEST_F(TopStripTest, ButtonRectanglesHangFromTheRightEdge)
{
    struct Case {
        // fromRight is the distance from the strip's right edge to the button's left edge. Close
        // starts at 26 and is 25 wide, which leaves one pixel free at the edge; maximise then runs
        // from 51 to 26 and meets it. Dock runs from 211 to 185, four pixels short of the switch
        // at 181.
        int id, fromRight, width;
    } cases[] = {{CTopLogoWnd::kCloseId, 26, 25},    {CTopLogoWnd::kMaximizeId, 51, 25},
                 {CTopLogoWnd::kMinimizeId, 76, 25}, {CTopLogoWnd::kMiniModeId, 101, 25},
                 {CTopLogoWnd::kSwitchId, 181, 80},  {CTopLogoWnd::kDockId, 211, 26}};
    // Two widths show that the rectangles move with the right edge. Buttons take the full strip
    // height of 30, while the advertisement stays 25 high.
    for (int width : {700, 1100}) {
        for (const Case& c : cases)
            EXPECT_EQ(CTopLogoWnd::ButtonRect(c.id, QSize(width, 30)), QRect(width - c.fromRight, 0, c.width, 30))
                << c.id;
        EXPECT_EQ(CTopLogoWnd::AdRect(QSize(width, 30)), QRect(width - 465, 0, 210, 25));
    }
    // The static function gives the expected places; this checks that the live buttons were really
    // put there.
    for (const Case& c : cases)
        EXPECT_EQ(m_strip->Button(c.id)->geometry(), CTopLogoWnd::ButtonRect(c.id, m_strip->size()));
}

TEST_F(TopStripTest, SwitchShowsTheAccountKindAndItsMenuReachesTheAccountLinking)
{
    std::vector<int> offered;
    // Answers in place of the open menu: it notes the first command offered and returns it as the
    // one chosen.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        offered.push_back(menu.CommandAt(0));
        return menu.CommandAt(0);
    });
    CPngButtonEx* sw = m_strip->Button(CTopLogoWnd::kSwitchId);
    struct Case {
        int demo;
        const char* text;
        int command;
        const char* call;
    } cases[] = {{1, "模拟", CTopLogoWnd::kCmdDemoToReal, "demo2real"}, {0, "真实", CTopLogoWnd::kCmdRealToDemo, "real2demo"}};
    for (const Case& c : cases) {
        GetConfig()->m_bDemo = uint8_t(c.demo);
        // Changing the configuration does not by itself redraw the caption, so the strip is told
        // to read the mode again.
        m_strip->UpdateAccountModeText();
        EXPECT_EQ(sw->windowTitle(), QString::fromUtf8(c.text));
        m_calls.calls.clear();
        offered.clear();
        QTest::mouseClick(sw, Qt::LeftButton);
        PumpEvents();
        // One entry in the list means that the menu opened exactly once for the click.
        EXPECT_EQ(offered, std::vector<int>{c.command});
        EXPECT_EQ(m_calls.calls, QStringList{QString::fromLatin1(c.call)});
    }
}

TEST_F(TopStripTest, AGuestSeesTheGuestTextAndNeitherMenuNorSwitch)
{
    int menus = 0;
    // The comma expression counts the menu and returns 0, so nothing is chosen.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu&) { return ++menus, 0; });
    m_calls.guest = true;
    // The frame was 1280 wide, so this is a real resize, and the caption has to turn into the
    // guest text without a call to UpdateAccountModeText().
    m_frame->resize(1300, 800);
    PumpEvents();
    EXPECT_EQ(m_strip->Button(CTopLogoWnd::kSwitchId)->windowTitle(), QStringLiteral("游客"));
    QTest::mouseClick(m_strip->Button(CTopLogoWnd::kSwitchId), Qt::LeftButton);
    // The commands are posted straight to the strip, past the menu, so the guest rule must also
    // hold where commands are handled.
    for (int command : {CTopLogoWnd::kCmdDemoToReal, CTopLogoWnd::kCmdRealToDemo})
        platform::PostWindowMessage(m_strip, 0x0111, platform::WPARAM(command));
    PumpEvents();
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(m_calls.calls.isEmpty());
}

TEST_F(TopStripTest, DockAndMiniModeButtons)
{
    // GetState() is shared by the whole process, so the flag gets a known value before the clicks.
    GetState()->m_nMiniModeShown = 0;
    QTest::mouseClick(m_strip->Button(CTopLogoWnd::kMiniModeId), Qt::LeftButton);
    QTest::mouseClick(m_strip->Button(CTopLogoWnd::kDockId), Qt::LeftButton);
    PumpEvents();
    EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("dock")}) << "no mini-mode window yet";
    EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 0);
    // With a mini-mode window present the same button makes the request and swaps the two shown
    // flags: mini mode 1, main window 0.
    m_calls.miniWindow = true;
    QTest::mouseClick(m_strip->Button(CTopLogoWnd::kMiniModeId), Qt::LeftButton);
    PumpEvents();
    EXPECT_EQ(m_calls.calls.last(), QStringLiteral("mini"));
    EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 1);
    EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 0);
    GetState()->m_nMiniModeShown = 0;
}

TEST_F(TopStripTest, AdvertisementViewByExtensionAndItsFileGoesWithTheStrip)
{
    struct Case {
        const char* address;
        int mode;
    } cases[] = {{"a.gif", CTopLogoWnd::GifAd}, {"a.png", CTopLogoWnd::StillAd}};
    for (const Case& c : cases) {
        // Entry 101 holds the link first and the picture address third. The extension of that
        // address picks the view, even though no such picture has been saved.
        GetAdImageCache()->SetTables({{101, {{"", "", c.address}}}}, {});
        m_strip->LoadAds();
        EXPECT_EQ(m_strip->AdModeNow(), c.mode) << c.address;
    }
    GetAdImageCache()->SetTables({}, {});
    // A strip with no frame and no table entry still has to settle on a view.
    CTopLogoWnd empty(nullptr, nullptr);
    empty.LoadAds();
    EXPECT_EQ(empty.AdModeNow(), CTopLogoWnd::StillAd) << "an empty path: the still view";

    // A real picture shows at the advertisement's corner and is deleted with the strip.
    GetAdImageCache()->SetTables({{101, {{"https://ad.example/", "", "p.png"}}}}, {});
    // The file is named after the table key, 101, with the extension of the address, not after
    // p.png itself.
    const QString file = CAdImageCache::Folder() + QStringLiteral("101.png");
    QDir().mkpath(CAdImageCache::Folder());
    // The picture has the size of the advertisement area, 210 by 25.
    QImage picture(210, 25, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    m_strip->LoadAds();
    ASSERT_NE(m_strip->StillView().Window(), nullptr);
    EXPECT_EQ(m_strip->StillView().Window()->geometry(), CTopLogoWnd::AdRect(m_strip->size()));
    EXPECT_TRUE(m_strip->StillView().Window()->isVisible());
    // Destroying the frame destroys the strip, so m_strip must not be used from here on; only the
    // file is checked.
    m_frame.reset();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(TopStripTest, PressOnTheAdvertisementOpensItsLinkOrDragsWithoutOne)
{
    const QPoint inAd = CTopLogoWnd::AdRect(m_strip->size()).center();
    for (const char* link : {"", "https://ad.example/x"}) {
        GetAdImageCache()->SetTables({{101, {{link, "", "p.png"}}}}, {});
        m_strip->LoadAds();
        m_calls.calls.clear();
        // The count adds up over presses, so it is cleared for each link.
        m_strip->m_nDragRequests = 0;
        QTest::mousePress(m_strip, Qt::LeftButton, {}, inAd);
        QTest::mouseRelease(m_strip, Qt::LeftButton, {}, inAd);
        // True for a link with at least one character. The two outcomes exclude each other: a link
        // opens and starts no drag, an empty one drags and opens nothing.
        if (*link) {
            EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("open https://ad.example/x")});
            EXPECT_EQ(m_strip->m_nDragRequests, 0);
        } else {
            EXPECT_TRUE(m_calls.calls.isEmpty());
            EXPECT_EQ(m_strip->m_nDragRequests, 1) << "only the drag";
        }
    }
}

TEST_F(TopStripTest, FreeAreaDoubleClickTogglesMaximiseAndRestore)
{
    ASSERT_FALSE(m_frame->isMaximized());
    // FreePoint() lies 240 from the right edge, between the advertisement's end at 255 and the
    // dock button's start at 211.
    QTest::mouseDClick(m_strip, Qt::LeftButton, {}, FreePoint());
    PumpEvents();
    EXPECT_TRUE(m_frame->isMaximized());
    // The point is worked out again, because the strip's width changes when the frame is
    // maximised.
    QTest::mouseDClick(m_strip, Qt::LeftButton, {}, FreePoint());
    PumpEvents();
    EXPECT_FALSE(m_frame->isMaximized());
}

}  // namespace
