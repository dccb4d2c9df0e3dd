// The pushed-notice popup with the real fonts and texts: its three lines,
// its painting, the button under real mouse events, the popup host's reuse
// and order, and a notice the in-process dealer pushes through its admin
// interface popping up at the bottom right.
#include "web/gui/notice_popup.h"
#include "web/gui/notice_popup_host.h"

#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "tests/support/dealer_admin_post.h"

#include "app/desktop/link_opener.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/paint/fonts.h"
#include "web/notice_text.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

#include <string>
#include <vector>

namespace {

// The installation's text tables (traditional Chinese as generated) in a language.
void UseTexts(int language)
{
    // The folder is set first and the old CTextRes instance dropped next, so what SetLanguage
    // loads comes from the new folder. A fatal assertion here ends this function alone, which is
    // why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
    CTextRes::DestroyInstance();
    ASSERT_TRUE(GetLangPublic()->SetLanguage(language));
}

// Undoes UseTexts for both fixtures. The language, the text instance and the folder are
// process-wide, so a test that left them changed would alter the captions seen by the next one.
void DropTexts()
{
    GetLangPublic()->SetLanguage(0);
    CTextRes::DestroyInstance();
    SetLangRootDirForTesting({});
}

// Builds the record a push would carry. With the defaults it has no link and category 1, so a test
// names just the fields it is about.
PushNoticeRecord Notice(int64_t id, const QString& title, const QString& html, const QString& url = {},
                        int category = 1)
{
    PushNoticeRecord r;
    r.dataId = id;
    r.subcolumn = category;
    r.title = title;
    r.description = html;
    r.url = url;
    return r;
}

// Taken from the popup's own rectangle so the mouse tests follow the button if it moves. QTest
// expects the position relative to the widget.
QPoint ButtonCentre()
{
    return CNewPopDlg::kButtonRect.center();
}

// Runs a real popup host whose outside effects are recorded: links in opened, message centre calls
// in centre and click statistics in clicks.
class NoticePopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UseTexts(0));
        // The launcher is process-wide and captures this fixture, so TearDown has to replace it
        // before the fixture is gone. Returning true tells the caller that the link was opened.
        SetLinkLauncherForTesting([this](const QString& link) {
            opened.push_back(link);
            return true;
        });
        host.Actions().webDialogsExist = [this] { return webDialogs; };
        host.Actions().showMessageCenter = [this](int64_t id) { centre.push_back(id); };
        // Id and link are joined into one string so a single comparison checks both. A click
        // without a link is stored as the id followed by a bare bar, such as "11|".
        host.Actions().reportClick = [this](int64_t id, const QString& link) {
            clicks.push_back(QString::number(id) + QLatin1Char('|') + link);
        };
    }
    void TearDown() override
    {
        // Popups go first, while the launcher and the texts are still in place. The recording
        // vectors are declared after host and so are destroyed before it, and a popup left open
        // could still reach them.
        host.CloseAllNoticePopups();
        SetLinkLauncherForTesting({});
        DropTexts();
    }

    CNewPopDlg* Show(const PushNoticeRecord& r)
    {
        // Takes the popup the host offers and creates one when it offers none, so several calls in
        // one test can go through the same window.
        INoticePopup* popup = host.FindOldestNoticePopup();
        if (!popup)
            popup = host.CreateNoticePopup();
        popup->ShowNotice(QStringLiteral("63390"), r);
        // The cast is unchecked and holds as long as the host creates CNewPopDlg objects.
        return static_cast<CNewPopDlg*>(popup);
    }

    NoticePopupHost host{nullptr};
    bool webDialogs = false;
    std::vector<QString> opened;
    std::vector<int64_t> centre;
    std::vector<QString> clicks;
};

TEST_F(NoticePopupTest, ThreeLinesLaidOutWithTheRealFont)
{
    const QString digits = QStringLiteral("0123456789").repeated(40);
    // In the 11-19 case the third line has spaces at indices 6, 11, 14, 19 and 23. The last one
    // inside the range is 19, so the first 19 characters, "eleven char is here", stay and "..."
    // follows.
    const struct {
        const char* name;
        QString text;
        QStringList lines;  // empty: checked below
    } cases[] = {
        {"one short line, CR LF removed", QStringLiteral("<p>only line</p>\r\n\r\n"), {QStringLiteral("only line")}},
        {"short third line still ends in ...",
         QStringLiteral("one<br/>two\r\nend\r\n"),
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("end...")}},
        {"third line cut before its last space at 11-19",
         QStringLiteral("one\ntwo\neleven char is here and more"),
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("eleven char is here...")}},
        {"third line ends in ... at a line break",
         QStringLiteral("one\ntwo\nthree\nfour"),
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three...")}},
        {"images and the link's tag are not text",
         QStringLiteral("<img src=\"x.png\"/>see <a href=\"https://a\">the page</a>"),
         {QStringLiteral("see the page")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNewPopDlg* popup = Show(Notice(1, QStringLiteral("t"), c.text));
        EXPECT_EQ(popup->TextLines(), c.lines);
    }

    // Without spaces: the first two rows hold what fits and the position
    // advances by it; the third holds the next 20 characters and "...".
    CNewPopDlg* popup = Show(Notice(2, QStringLiteral("t"), digits));
    const QStringList lines = popup->TextLines();
    ASSERT_EQ(lines.size(), 3);
    // The measuring font must match the one the popup lays its text out with. The row width of 272
    // is the span from x 13 to x 284, both included, that the painting test searches for text.
    const QFontMetrics metrics(paint::MakeFont(QStringLiteral("宋体"), 12));
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(lines[i].size(), 20) << i;
        EXPECT_LE(metrics.horizontalAdvance(lines[i]), 272) << i;
        // Two more digits must overflow the row, so a row may stop at most one digit short of
        // full.
        EXPECT_GT(metrics.horizontalAdvance(lines[i] + digits.left(2)), 272) << "the row could hold more: " << i;
    }
    // The third row has to start exactly where the first two end. If they held 45 characters each,
    // it would show characters 90 to 109 and then "...".
    const qsizetype used = lines[0].size() + lines[1].size();
    EXPECT_EQ(lines[0] + lines[1], digits.left(used));
    EXPECT_EQ(lines[2], digits.mid(used, 20) + QStringLiteral("..."));

    // Chinese text without spaces fills the rows the same way.
    const QString chinese = QStringLiteral("交易时间安排调整通知请各位客户留意").repeated(10);
    popup = Show(Notice(3, QStringLiteral("t"), chinese));
    ASSERT_EQ(popup->TextLines().size(), 3);
    EXPECT_TRUE(chinese.startsWith(popup->TextLines()[0] + popup->TextLines()[1]));
    // 20 characters of text and the three dots.
    EXPECT_EQ(popup->TextLines()[2].size(), 23);

    // A huge text costs no more than its three rows.
    popup = Show(Notice(4, QStringLiteral("t"), digits.repeated(5000)));
    EXPECT_EQ(popup->TextLines()[2].right(3), QStringLiteral("..."));
}

TEST_F(NoticePopupTest, CaptionAndButtonFollowCategoryAndLanguage)
{
    // Created through the host without ShowNotice, so this is the caption and the hidden state a
    // popup has before its first notice.
    CNewPopDlg* popup = static_cast<CNewPopDlg*>(host.CreateNoticePopup());
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("最新公告2"));
    EXPECT_FALSE(popup->isVisible());
    // Categories 10 and 98 share the general caption while 99 has its own, which pins down both
    // sides of that boundary.
    const struct {
        int language;
        int category;
        const char* caption;
        const char* button;
    } cases[] = {
        {0, 8, "服务提示", "查看详情"},          {0, 10, "最新公告", "查看详情"},    {0, 98, "最新公告", "查看详情"},
        {0, 99, "我的消息", "查看详情"},         {1, 2, "交易時間安排", "查看詳情"}, {1, 99, "我的消息", "查看詳情"},
        {2, 8, "Service notes", "View details"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The text tables are replaced under a living popup. The expected captions appear only if
        // ShowNotice looks its texts up again and keeps nothing from the previous language.
        ASSERT_NO_FATAL_FAILURE(UseTexts(c.language));
        popup->ShowNotice(QStringLiteral("63390"), Notice(5, QStringLiteral("t"), {}, {}, c.category));
        EXPECT_EQ(popup->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(popup->ButtonText(), QString::fromUtf8(c.button));
    }
}

TEST_F(NoticePopupTest, PaintedTitleTextAndButton)
{
    CNewPopDlg* popup = Show(Notice(6, QStringLiteral("重要的标题"), QStringLiteral("正文")));
    const QImage shot = popup->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(300, 165));
    // Counts the pixels of a rectangle that pass the test, each true adding one. QRect's right and
    // bottom are its last pixels, hence the inclusive loops.
    auto count = [&](const QRect& r, auto test) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(QColor(shot.pixel(x, y)));
        return n;
    };
    // The background's red is 26, so a limit of 150 separates bright lettering from it. Counts
    // with a low minimum are used instead of exact pixels because glyph edges differ between font
    // renderers.
    auto light = [](const QColor& c) { return c.red() > 150; };
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(26, 26, 26));
    EXPECT_GT(count(QRect(QPoint(10, 13), QPoint(284, 31)), light), 20) << "no title";
    EXPECT_GT(count(QRect(QPoint(13, 54), QPoint(284, 71)), [](const QColor& c) { return c.red() > 80; }), 10)
        << "no text";
    // The red of 73 lies under the limit of light, so pixels of this colour add nothing to the
    // button text count that follows.
    EXPECT_EQ(QColor(shot.pixel(217, 113)), QColor(73, 71, 73));
    EXPECT_GT(count(CNewPopDlg::kButtonRect, light), 10) << "no button text";
}

TEST_F(NoticePopupTest, FirstPopupAtTheWorkAreasBottomRightAndReusedForTheNext)
{
    // The real notice centre drives the host here, from the JSON of a push to the window. Its
    // language and texts are stubs, as this test looks at position and reuse.
    PushedNoticeCenter center(&host);
    center.SetLanguage([] { return 0; });
    center.SetTexts([](int id) { return QString::number(id); });
    ASSERT_TRUE(center.OnPushNotice(1, R"({"data":{"dataid":7,"title":"first"}})"));
    ASSERT_EQ(host.Popups().size(), 1u);
    // A borrowed pointer: the host owns the popup. It stays good through the second notice because
    // the window is reused, and must not be used after the close of notice 8.
    CNewPopDlg* popup = host.Popups()[0].get();
    EXPECT_TRUE(popup->isVisible());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame geometry includes caption and border, so the whole window touches the corner,
    // while size() in the next check is the area inside the frame.
    EXPECT_EQ(popup->frameGeometry().bottomRight(), work.bottomRight());
    EXPECT_EQ(popup->size(), QSize(300, 165));
    // A caption and a close box, neither minimise nor maximise.
    const Qt::WindowFlags flags = popup->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint) && flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint));
    ASSERT_TRUE(center.OnPushNotice(2, R"({"data":{"dataid":8,"title":"second"}})"));
    ASSERT_EQ(host.Popups().size(), 1u);
    EXPECT_EQ(popup->Title(), QStringLiteral("second"));
    EXPECT_EQ(popup->NoticeId(), 8);

    // The close of an unknown notice changes nothing; its own closes it.
    host.CloseNoticePopup(7);
    EXPECT_EQ(host.Popups().size(), 1u);
    host.CloseNoticePopup(8);
    EXPECT_TRUE(host.Popups().empty());
}

TEST_F(NoticePopupTest, OldestByTickAcrossTheWrapThenByCreation)
{
    auto* a = static_cast<CNewPopDlg*>(host.CreateNoticePopup());
    auto* b = static_cast<CNewPopDlg*>(host.CreateNoticePopup());
    EXPECT_EQ(a->CreationOrder(), 0);
    EXPECT_EQ(b->CreationOrder(), 1);
    // With the clock at 0x200, the unsigned difference gives a an age of 0x100 and b an age of
    // 0x300, so b is older. Comparing the raw ticks would wrongly pick a, whose number is smaller.
    host.SetClockForTesting([] { return 0x200u; });
    a->SetShownTickForTesting(0x100);        // after the wrap
    b->SetShownTickForTesting(0xFFFFFF00u);  // before it
    EXPECT_EQ(host.FindOldestNoticePopup(), b);
    // Now a has an age of 0x400 against 0x300 for b.
    a->SetShownTickForTesting(0xFFFFFE00u);
    EXPECT_EQ(host.FindOldestNoticePopup(), a);
    // Equal ticks leave the creation order to decide, and a was created first.
    b->SetShownTickForTesting(0xFFFFFE00u);
    EXPECT_EQ(host.FindOldestNoticePopup(), a);
}

TEST_F(NoticePopupTest, ButtonOpensTheLinkOrTheMessageCentreAndCloses)
{
    // The id does not fit in 32 bits, so the click report below also shows that it is carried in
    // full.
    CNewPopDlg* popup = Show(Notice(5000000009, QStringLiteral("t"), {}, QStringLiteral("https://dealer.test/n/9")));
    // Over the button the cursor is the hand; a release elsewhere does nothing.
    QTest::mouseMove(popup, ButtonCentre());
    EXPECT_EQ(popup->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(popup, QPoint(20, 20));
    EXPECT_EQ(popup->cursor().shape(), Qt::ArrowCursor);
    // A release without a press is enough to drive the popup, and this point lies outside the
    // button.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(150, 140));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(opened.empty());

    QTest::mouseRelease(popup, Qt::LeftButton, {}, ButtonCentre());
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("https://dealer.test/n/9")}));
    EXPECT_EQ(clicks, (std::vector<QString>{QStringLiteral("5000000009|https://dealer.test/n/9")}));
    EXPECT_FALSE(popup->isVisible());

    // Without a link and without the web dialogs: statistics, then only closed.
    popup = Show(Notice(11, QStringLiteral("t"), {}));
    // The recorders are not cleared between the parts. The newest click is therefore read with
    // back(), and opened staying at one entry shows that no further link was launched.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, ButtonCentre());
    EXPECT_TRUE(centre.empty());
    EXPECT_EQ(clicks.back(), QStringLiteral("11|"));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(opened.size(), 1u);

    // With them, the message centre opens on the notice.
    webDialogs = true;
    popup = Show(Notice(12, QStringLiteral("t"), {}));
    QTest::mouseRelease(popup, Qt::LeftButton, {}, ButtonCentre());
    EXPECT_EQ(centre, (std::vector<int64_t>{12}));
    EXPECT_EQ(clicks.back(), QStringLiteral("12|"));

    // Escape closes too.
    popup = Show(Notice(13, QStringLiteral("t"), {}));
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
}

// The trading module logged in to the in-process dealer with the real popup
// host: an admin notice pops up, its close goes through the hub, and the
// module's end closes what is open.
class NoticePopupAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UseTexts(0));
        HubAgainstDealer::SetUp();
        // The module gets the fixture's usual setup with the popup host swapped in. It holds plain
        // pointers to ui_ and host_, so both have to outlive the module.
        TradingModuleSetup setup = ModuleSetup(&ui_);
        setup.noticeHost = &host_;
        SetTradingModuleSetup(std::move(setup));
        GetState()->m_nQuoteState.store(1);
        // The dealer serves https with a certificate from its own folder, which the client would
        // otherwise not accept. The client is shared by the process, so TearDown takes the setting
        // back.
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(dir_.path()).tlsCertPath);
    }
    void TearDown() override
    {
        // The module ends first, while the dealer, ui_ and host_ it works with still exist.
        // Clearing the setup then removes the pointers to this fixture.
        DestroyTradingModule();
        SetTradingModuleSetup({});
        GetHttpClient()->SetTrustedCaFile({});
        HubAgainstDealer::TearDown();
        DropTexts();
    }

    // Needs no members because the interface can be instantiated with its own default behaviour.
    struct QuietUi : ITradeModuleUi {};
    QuietUi ui_;
    QObject owner_;
    NoticePopupHost host_{nullptr};
};

TEST_F(NoticePopupAgainstDealer, PushedNoticePopsUpAndClosesThroughTheHub)
{
    CPelmoraDlg* hub = OpenTradingModule(&owner_, view_.account, view_.password, 0, true, QStringLiteral("Demo"));
    ASSERT_NE(hub, nullptr);
    // Logged in to the end: the login's end connects the message server again.
    ASSERT_TRUE(WaitFor(
        [&] {
            const HubDownloadState& d = hub->download();
            return hub->sessionState(0) == LoggedIn && d.symbolsLoaded && d.positionsLoaded && d.ordersLoaded;
        },
        10000));
    // The dealer's port is known only at run time, so the host list is filled from the running
    // server. Hosts and token source must both be set before ConnectMessageServer uses them.
    hub->SetMessageHosts({{QStringLiteral("127.0.0.1"), server_->ports().message}});
    hub->SetWebTokenSource([this] { return WebLoginToken{1700000000, core_->IssueWebToken(account_)}; });
    hub->ConnectMessageServer();
    // Index 1 is the message server's session and index 0 the trading one. The notice is posted
    // after this login so that there is a connection to push it over.
    ASSERT_TRUE(WaitFor([&] { return hub->sessionState(1) == LoggedIn; }, 10000));

    // Subcolumn 2 selects the caption and the break tag splits the description, which gives the
    // two text lines expected below.
    const QJsonObject notice{{QStringLiteral("title"), QStringLiteral("周五提前收市")},
                             {QStringLiteral("subcolumn"), 2},
                             {QStringLiteral("description"), QStringLiteral("<p>黄金<br/>白银</p>")}};
    ASSERT_EQ(PostDealerAdmin(server_->ports().admin, dir_.path(), QStringLiteral("notice"), notice), 200);
    // Existence alone is not enough, as the host creates popups hidden and shows them with the
    // notice.
    ASSERT_TRUE(WaitFor([&] { return !host_.Popups().empty() && host_.Popups()[0]->isVisible(); }, 10000));
    CNewPopDlg* popup = host_.Popups()[0].get();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(popup->frameGeometry().bottomRight(), work.bottomRight());
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("交易时间安排"));
    EXPECT_EQ(popup->Title(), QStringLiteral("周五提前收市"));
    EXPECT_EQ(popup->TextLines(), (QStringList{QStringLiteral("黄金"), QStringLiteral("白银")}));

    // The close posts the id; the hub's answer destroys the popup.
    popup->close();
    ASSERT_TRUE(WaitFor([&] { return host_.Popups().empty(); }, 5000));

    ASSERT_EQ(PostDealerAdmin(server_->ports().admin, dir_.path(), QStringLiteral("notice"),
                              QJsonObject{{QStringLiteral("title"), QStringLiteral("second")}}),
              200);
    ASSERT_TRUE(WaitFor([&] { return !host_.Popups().empty(); }, 10000));
    // The list is checked straight after the call, without waiting, so the module has to close the
    // open popup before it returns.
    DestroyTradingModule();
    EXPECT_TRUE(host_.Popups().empty());
}

}  // namespace
