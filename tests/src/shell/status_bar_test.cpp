// The status bar offscreen: its background and clock as painted, the
// connection icon and popup over the link states, page names and notices,
// and the time-zone list.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/controls/trade_combobox_ex.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "shell/status_bar.h"
#include "trade/hub/trade_notice_center.h"
#include "tests/support/wait_for.h"
#include "idle_hub.h"
#include "tests/support/notice_recorder.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tick count in milliseconds that the clock reads through StatusTicks; a test moves time on by
// assigning it, with no waiting.
uint32_t g_statusTicks = 0;
uint32_t StatusTicks() { return g_statusTicks; }

// Language, skin, user name, clocks, display zone and link states are shared by the whole process.
// SetUp therefore puts them at fixed values before each test, and TearDown undoes what a test may
// have changed.
class StatusBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        // The data directory lies in a temporary folder that goes with the fixture, so nothing
        // saved there is found by the next test. Both directories are passed with a closing slash.
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        // Language 2 is English; 0 is Simplified and 1 Traditional Chinese, as the notice tests
        // below show.
        GetLangPublic()->SetLanguage(2);
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_strUserName = QStringLiteral("baruser");
        SetDisplayTimeZone(0);
        ResetServerClocksForTesting();
        SetLinks(0, 0, 0);
    }

    void TearDown() override
    {
        // The bar goes first, while the clock, language and link states it draws from are still in
        // place.
        m_bar.reset();
        SetClockTickSourceForTesting(nullptr);
        ResetServerClocksForTesting();
        SetDisplayTimeZone(0);
        SetLinks(0, 0, 0);
        // The time-zone test stores a zone in the usage habit. Dropping the object keeps that zone
        // from staying in memory for a later test.
        DestroyUserUsageHabit();
        GetConfig()->m_strUserName.clear();
        // The background test moves the install and language directories. They are put back here
        // because TearDown also runs after a failed ASSERT has left the test early.
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        SetLangRootDirForTesting(QString());
    }

    // Writes the three states straight into the shared CState and sends no notice. Whatever the
    // bar updates only on a notice stays as it was until the test sends one.
    static void SetLinks(int tradeLogin, int quote, int history)
    {
        CState* state = GetState();
        state->m_nTradeLoginState = tradeLogin;
        state->m_nQuoteState = quote;
        state->m_nHistoryState = history;
    }

    // Makes a fresh bar and destroys the one before it, so a reference from an earlier call must
    // not be used afterwards. The new bar is built before the old one is deleted, and both exist
    // for a moment.
    CQVStatusBar& Bar(int width = 1200)
    {
        m_bar = std::make_unique<CQVStatusBar>(nullptr);
        // With this attribute show() runs the usual show and layout handling without a window
        // appearing on the screen.
        m_bar->setAttribute(Qt::WA_DontShowOnScreen);
        m_bar->resize(width, CQVStatusBar::kMinHeight);
        m_bar->show();
        // Lets queued layout and show events run, so that the regions and the first grab are those
        // of a bar that has been laid out.
        QCoreApplication::processEvents();
        return *m_bar;
    }

    QTemporaryDir m_data;
    std::unique_ptr<CQVStatusBar> m_bar;
};

// A bitmap red on its left column and blue on its right one shows where each
// stretch of the background begins.
TEST_F(StatusBarTest, BackgroundIsStretchedInTwoHalvesFrom1501Pixels)
{
    // An install directory holding nothing but the background bitmap, so the colours sampled below
    // can come only from that file.
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    QDir().mkpath(install.filePath(QStringLiteral("res/img/skin")));
    QImage bitmap(2, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(255, 0, 0));
    bitmap.setPixel(1, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(bitmap.save(install.filePath(QStringLiteral("res/img/skin/483.png"))));
    // The texts stay the installed ones, so no empty table is kept for later tests.
    SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
    platform::SetInstallDirForTesting(install.path() + QLatin1Char('/'));

    // Samples at 3/8 and 5/8 tell the two layouts apart. At 1500 one stretch covers the bar: x 562
    // is in its red left half, x 937 in its blue right half. At 1501 each half of the bar holds
    // the whole bitmap: x 562 is past the middle of the first copy, so blue, and x 938 is near the
    // start of the second, so red.
    const struct {
        int width;
        QRgb atThreeEighths, atFiveEighths;
    } cases[] = {{1500, qRgb(255, 0, 0), qRgb(0, 0, 255)}, {1501, qRgb(0, 0, 255), qRgb(255, 0, 0)}};
    for (const auto& c : cases) {
        const QImage shot = Bar(c.width).grab().toImage();
        EXPECT_EQ(shot.pixel(c.width * 3 / 8, 1), c.atThreeEighths) << c.width;
        EXPECT_EQ(shot.pixel(c.width * 5 / 8, 1), c.atFiveEighths) << c.width;
    }
}

TEST_F(StatusBarTest, ClockShowsZerosUntilTheFirstServerTimeThenTheDisplayZone)
{
    EXPECT_EQ(FormatStatusClock(GetServerTimeNow()), QStringLiteral("00-00-00 00:00:00"));

    // The tick source is set before the server time, so that the server time is tied to tick 5000
    // and not to the real clock.
    SetClockTickSourceForTesting(&StatusTicks);
    g_statusTicks = 5000;
    SetTradeServerTime(1700000000);  // 2023-11-14 22:13:20 UTC
    g_statusTicks = 7500;            // 2.5 s later: two whole seconds
    SetDisplayTimeZone(8);
    // 1700000000 plus two whole seconds is 22:13:22 UTC; eight hours more passes midnight, hence
    // the 15th at 06:13:22. The half second is dropped, not rounded.
    EXPECT_EQ(FormatStatusClock(GetServerTimeNow()), QStringLiteral("2023-11-15 06:13:22"));
}

TEST_F(StatusBarTest, ConnectionIconIsUpOnlyWithTradeLoginAndAUsableQuoteServer)
{
    // Only quote states 1 and 3 count as usable, so a test for "not 0" would wrongly accept 2 and
    // 4. The trade login is needed in addition.
    const struct {
        int tradeLogin, quote;
        bool up;
    } cases[] = {{1, 1, true}, {1, 3, true}, {0, 3, false}, {1, 0, false}, {1, 2, false}, {1, 4, false}};
    for (const auto& c : cases) {
        SetLinks(c.tradeLogin, c.quote, 3);
        EXPECT_EQ(CQVStatusBar::ConnectionIconUp(), c.up) << c.tradeLogin << " " << c.quote;
    }
    // The third condition: a session hub whose trade session is not logged in.
    SetLinks(1, 3, 3);
    {
        // The hub exists only inside this block. The link states are the ones that gave "up" in
        // the table, so the idle session alone turns the answer to false.
        ScopedIdleHub hub;
        EXPECT_FALSE(CQVStatusBar::ConnectionIconUp()) << "hub up, its session idle";
    }
    EXPECT_TRUE(CQVStatusBar::ConnectionIconUp()) << "no hub";

    // The two icons differ on the bar.
    CQVStatusBar& bar = Bar();
    const QRect icon = bar.Regions().connectionIcon;
    // No notice is sent between the two grabs. They can differ only if painting reads the link
    // states anew each time.
    SetLinks(1, 3, 3);
    const QImage up = bar.grab(icon).toImage();
    SetLinks(0, 3, 3);
    const QImage down = bar.grab(icon).toImage();
    EXPECT_NE(up, down);
}

TEST_F(StatusBarTest, HoveringTheIconShowsThePopupOnlyWhileALinkIsDown)
{
    CQVStatusBar& bar = Bar();
    const QPoint icon = bar.Regions().connectionIcon.center();
    // For the popup, states 1 and 3 both count as connected, for the quote and the history link
    // alike. One link being down is enough to show it, as the last three rows each do with a
    // different link.
    const struct {
        int tradeLogin, quote, history;
        int shown;
    } cases[] = {{1, 3, 3, 0}, {1, 1, 1, 0}, {0, 3, 3, 1}, {1, 4, 3, 1}, {1, 3, 2, 1}};
    for (const auto& c : cases) {
        SetLinks(c.tradeLogin, c.quote, c.history);
        // Cleared in each round, so a popup from the row before is not counted for this one.
        bar.m_nNetTipShown = 0;
        QMouseEvent move(QEvent::MouseMove, icon, bar.mapToGlobal(icon), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent returns after the bar has handled the move, so the counter can be read at once
        // and no real mouse pointer is needed.
        QCoreApplication::sendEvent(&bar, &move);
        EXPECT_EQ(bar.m_nNetTipShown > 0, c.shown == 1) << c.tradeLogin << c.quote << c.history;
    }

    // Notices 18 and 21 set the icon's tip by the trade login and quote states.
    SetLinks(1, 3, 0);
    // The history state is 0 here and the tip still says the link is up. Unlike the popup, the tip
    // leaves the history link out.
    platform::SendWindowMessage(&bar, platform::msg::Notify, platform::notice::ServerStateChanged);
    EXPECT_EQ(bar.IconToolTip(), LoadLangString(CQVStatusBar::kTextLinkUp));
    SetLinks(0, 3, 3);
    platform::SendWindowMessage(&bar, platform::msg::Notify, platform::notice::TradeLoginChanged);
    EXPECT_EQ(bar.IconToolTip(), LoadLangString(CQVStatusBar::kTextLinkDown));
}

TEST_F(StatusBarTest, PageNamesAreStoredAndSystemPagesRenamedOnALanguageChange)
{
    CQVStatusBar& bar = Bar();
    EXPECT_EQ(bar.CurrentPageName(), LoadLangString(CQVStatusBar::kTextDefaultPage));
    // The payload is a local variable, so the bar has to take the name during the call. The checks
    // below rely on the same thing: they read the name with no event processing in between.
    auto send = [&](const QString& name) {
        platform::ValuePayload<QString> payload(name);
        platform::SendWindowMessage(&bar, CQVStatusBar::kPageNameMessage, 0, 0, &payload);
    };
    // Three kinds of name are covered. "Newest page" in either Chinese script is replaced as soon
    // as it is stored; a system page keeps the sent name until the language notice and then takes
    // its text from the resources; a name of the user's own is left alone both times.
    const struct {
        const char* sent;
        QString stored;  // before the language notice
        QString renamed;
    } cases[] = {
        {"最新页面", LoadLangString(4630), LoadLangString(4630)},
        {"最新頁面", LoadLangString(4630), LoadLangString(4630)},
        {"系统页面（竖）", QStringLiteral("系统页面（竖）"), LoadTextRes(7156)},
        {"系統頁面（豎）", QStringLiteral("系統頁面（豎）"), LoadTextRes(7156)},
        {"系统页面（横）", QStringLiteral("系统页面（横）"), LoadTextRes(7154)},
        {"My page", QStringLiteral("My page"), QStringLiteral("My page")},
    };
    for (const auto& c : cases) {
        send(QString::fromUtf8(c.sent));
        EXPECT_EQ(bar.CurrentPageName(), c.stored) << c.sent;
        // The free function has to give the same name as the bar.
        EXPECT_EQ(CurrentPageName(), c.stored) << c.sent;
        platform::SendWindowMessage(&bar, platform::msg::Notify, platform::notice::LanguageChanged);
        EXPECT_EQ(bar.CurrentPageName(), c.renamed) << c.sent;
    }
}

TEST_F(StatusBarTest, NoticeProductNameFollowsTheLabelMode)
{
    auto name = [](int language, const std::string& code) {
        if (code != "XAU")
            return QString();
        return language == 0 ? QStringLiteral("黄金") : language == 1 ? QStringLiteral("黃金") : QStringLiteral("Gold");
    };
    // Row one, traced: the text starts with "Gold", the name of XAU in language 2, and label mode
    // 0 asks for the reader's language 0, so the prefix becomes "黄金" and the rest is kept. Mode 2
    // goes the other way. A name further inside the text is not touched.
    const struct {
        const char* text;
        std::string code;
        int langType, labelMode;
        const char* expected;
    } cases[] = {
        {"Gold 买入成交", "XAU", 0, 0, "黄金 买入成交"},       // code names become the reader's language
        {"Gold 买入成交", "XAU", 1, 1, "黃金 买入成交"},
        {"黄金 买入成交", "XAU", 0, 2, "Gold 买入成交"},       // mode 2 shows codes
        {"黃金 买入成交", "XAU", 1, 2, "Gold 买入成交"},
        {"黄金 买入成交", "XAU", 0, 0, "黄金 买入成交"},       // no matching prefix: unchanged
        {"买入 Gold", "XAU", 0, 0, "买入 Gold"},
        {"Gold Buy", "XAU", 2, 0, "Gold Buy"},                 // English keeps its English name
        {"Gold 买入成交", "", 0, 0, "Gold 买入成交"},           // no product code
        {"", "XAU", 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteNoticeProductName(QString::fromUtf8(c.text), c.code, c.langType, c.labelMode, name),
                  QString::fromUtf8(c.expected))
            << c.text << " mode " << c.labelMode;
}

TEST_F(StatusBarTest, NoticeIsShownInTheLibraryLanguageAndCleared)
{
    CQVStatusBar& bar = Bar();
    // Picture of the empty notice area, kept to compare with once a notice has been shown and
    // again after clearing.
    const QImage empty = bar.grab(bar.Regions().noticeText).toImage();
    TradeNoticeItem item;
    item.time = 1700000000;
    item.text = QStringLiteral("简体通知");
    item.textTraditional = QStringLiteral("繁體通知");
    item.textEnglish = QStringLiteral("English notice");
    for (int langType : {0, 1, 2}) {
        // Sets the text library's language only, with no language notice, so each pass shows the
        // language being read when the notice is set.
        CTextRes::GetInstance()->SetLangType(langType);
        bar.SetStatusBarNotice(&item);
        EXPECT_EQ(bar.NoticeTime(), FormatDisplayTime(item.time));
        EXPECT_EQ(bar.NoticeText(), item.TextIn(langType));
    }
    bar.SetStatusBarNotice(nullptr);  // nothing happens
    // The loop ended with language 2, so the English text is the one that must remain after the
    // null call.
    EXPECT_EQ(bar.NoticeText(), item.textEnglish);
    // System -> Language: the last notice again, in the new language each time.
    ASSERT_TRUE(bar.Init());  // as the frame starts it: an observer of the language
    // The language is 2 on entry, so the order 1, 0, 2 makes every step a real change.
    for (int language : {1, 0, 2}) {
        ASSERT_TRUE(GetLangPublic()->SetLanguage(language));
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.NoticeText(), item.TextIn(language)) << language;
    }
    // Proves that a notice does change the picture; without it the comparison after clearing would
    // also hold for a bar that never draws notices.
    EXPECT_NE(bar.grab(bar.Regions().noticeText).toImage(), empty);

    bar.ClearStatusBarNotice();
    EXPECT_TRUE(bar.NoticeTime().isEmpty());
    EXPECT_TRUE(bar.NoticeText().isEmpty());
    EXPECT_EQ(bar.grab(bar.Regions().noticeText).toImage(), empty);
}

TEST_F(StatusBarTest, TimeZoneListSetsTheDisplayZone)
{
    CQVStatusBar& bar = Bar();
    CTradeComboboxEx* list = bar.TimeZoneList();
    ASSERT_EQ(list->GetCount(), CQVStatusBar::kTimeZoneCount);
    // SetUp chose zone 0, which is index 12, so the index is the zone plus 12: index 20 is UTC+8
    // and index 7 is UTC-5.
    EXPECT_EQ(list->GetCurSel(), 12);
    EXPECT_EQ(list->itemText(20), LoadLangString(CQVStatusBar::kTextFirstTimeZone + 20));

    NoticeRecorder recorder;
    GetData()->AddObserver(&recorder);
    // Emitting the signal stands for the user's pick; QComboBox does not send it when the
    // selection is changed by code.
    emit list->activated(20);
    EXPECT_EQ(GetDisplayTimeZone(), 8);
    // Gives a queued redraw notice the chance to reach the recorder before its codes are searched.
    QCoreApplication::processEvents();
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), platform::notice::TimesRedraw),
              recorder.codes.end());
    EXPECT_EQ(GetUserUsageHabit()->GetTimeZone(), 8);

    emit list->activated(25);  // outside the list: ignored
    emit list->activated(-1);
    EXPECT_EQ(GetDisplayTimeZone(), 8);
    // The recorder is a local object, so it has to be taken off the observer list before it goes
    // out of scope.
    GetData()->RemoveObserver(&recorder);

    // The sync shows the hours and answers the index; out of range keeps the list.
    EXPECT_EQ(bar.SyncTimeZoneCombo(-5), 7);
    EXPECT_EQ(GetDisplayTimeZone(), -5);
    // Zone 13 would be index 25, which the list does not have. The call answers the index still
    // selected, 7, and the display zone stays at -5.
    EXPECT_EQ(bar.SyncTimeZoneCombo(13), 7);
    EXPECT_EQ(GetDisplayTimeZone(), -5);
}

TEST_F(StatusBarTest, RegionsFollowTheWidth)
{
    // The panes are laid from the right edge: 1200 less 10 for the grip is 1190, less 132 for the
    // list is 1058, less the 120 passed in for the clock is 938, less 20 is 918. That last value
    // is the width left for everything else.
    const StatusBarRegions g = ComputeStatusBarRegions(QRect(0, 0, 1200, 30), 120, 16);
    EXPECT_EQ(g.sizeGrip, QRect(1190, 0, 10, 30));
    EXPECT_EQ(g.pane3, QRect(1058, 0, 132, 30));
    EXPECT_EQ(g.timeZoneList, QRect(1058, 5, 132, 24));
    EXPECT_EQ(g.clock, QRect(938, 0, 120, 30));
    EXPECT_EQ(g.pane1, QRect(918, 0, 20, 30));
    EXPECT_EQ(g.paneWidth, 918);
    EXPECT_EQ(g.link, QRect(848, 0, 60, 30));
    EXPECT_EQ(g.branding, QRect(718, 0, 200, 30));
    // QRect::right() is the left edge plus the width less 1, hence the extra 1: the notice area
    // stops 267 pixels short of the pane's end.
    EXPECT_EQ(g.noticeArea.right(), 918 - 267 - 1);
    EXPECT_EQ(g.noticeText.left(), 2 + 170);
}

}  // namespace
