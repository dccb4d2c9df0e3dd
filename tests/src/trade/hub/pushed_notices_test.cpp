/*
 * Tests pushed notices from their JSON text to the popup that shows them. The parser and the
 * center are first tried on their own texts; the dealer tests then send a notice through the admin
 * interface, from where it travels over the hub's message session to the center. The center asks a
 * recording host for popups, and the tests read back what the host and its popups recorded. A push
 * needs a logged-in message session, so the fixture's setup ends only once that is reached.
 */
#include "trade/hub/pushed_notices.h"

#include "hub_dealer_fixture.h"

#include "app/http/http_client.h"

namespace {

struct RecordingPopup : INoticePopup {
    void ShowNotice(const QString& category, const PushNoticeRecord& r) override
    {
        shown.push_back(category + QLatin1Char('|') + r.title);
        last = r;
    }
    void BringToTopAndActivate() override { ++raised; }
    std::vector<QString> shown;
    PushNoticeRecord last;
    int raised = 0;
};

// Owns the popups through unique_ptr, so the raw pointers it returns stay valid while the vector
// grows, until CloseAllNoticePopups destroys them. CloseNoticePopup only records the id and leaves
// the popups as they are.
struct RecordingPopupHost : INoticePopupHost {
    // The center asks this first for every notice it takes: the count says a
    // notice arrived, whether or not it showed.
    bool NoticeDialogVisible() const override
    {
        ++asked;
        return dialogVisible;
    }
    // New popups are added at the back, so the front one is the oldest.
    INoticePopup* FindOldestNoticePopup() override { return popups.empty() ? nullptr : popups.front().get(); }
    INoticePopup* CreateNoticePopup() override
    {
        popups.push_back(std::make_unique<RecordingPopup>());
        return popups.back().get();
    }
    void CloseNoticePopup(int64_t dataId) override { closed.push_back(dataId); }
    void CloseAllNoticePopups() override { popups.clear(); }
    bool dialogVisible = false;
    mutable int asked = 0;
    std::vector<std::unique_ptr<RecordingPopup>> popups;
    std::vector<int64_t> closed;
};

TEST(PushNoticeParsing, MembersLanguagesAndBadTexts)
{
    PushNoticeRecord r;
    ASSERT_TRUE(ParsePushNotice(R"({"data":{"dataid":5000000007,"type":{"column":"12","subcolumn":" 3"},"lang":"zh_TW",
        "title":"标题","description":"d","updatetime":"2026-12-14","url":"https://dealer.test/n?a=1"}})",
                                r));
    // 5000000007 is above 4294967295, the largest unsigned 32-bit value, so the id has to be held
    // in 64 bits. The column numbers arrive as strings, and the leading space in " 3" does no
    // harm.
    EXPECT_EQ(r.dataId, 5000000007);
    EXPECT_EQ(r.column, 12);
    EXPECT_EQ(r.subcolumn, 3);
    EXPECT_EQ(r.language, 1);
    EXPECT_EQ(r.title, QStringLiteral("标题"));
    EXPECT_EQ(r.url, QStringLiteral("https://dealer.test/n?a=1"));

    // Well-formed JSON is enough to be parsed: a member that is absent or of no use takes its
    // default, as with the twenty-digit id, which does not fit 64 bits and gives 0. A javascript:
    // link is emptied while its notice is kept. That case needs the R"x( delimiter because its
    // text contains )" itself.
    struct {
        const char* text;
        bool parsed;
        int language;
        QString url;
        int64_t dataId = 0;
    } cases[] = {
        {R"({"data":{"lang":"en"}})", true, 2, {}},
        {R"({"data":{"dataid":"5000000007"}})", true, 0, {}, 5000000007},
        {R"({"data":{"dataid":"99999999999999999999"}})", true, 0, {}},
        {R"({"data":{"title":"no lang"}})", true, 0, {}},
        {R"({"data":{"lang":"fr"}})", true, 0, {}},
        {R"({"data":{"lang":2,"dataid":"x","type":"y","title":5}})", true, 0, {}},
        {R"x({"data":{"url":"javascript:alert(1)"}})x", true, 0, {}},
        {R"({"data":"text"})", true, 0, {}},
        {"[1,2]", true, 0, {}},
        {R"({"data":{)", false, 0, {}},
        {"", false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same record is used throughout. The first case expects an empty url and id 0 after
        // the full notice above, so a parse must not leave values of the previous one behind.
        EXPECT_EQ(ParsePushNotice(c.text, r), c.parsed);
        EXPECT_EQ(r.language, c.language);
        EXPECT_EQ(r.url, c.url);
        EXPECT_EQ(r.dataId, c.dataId);
    }
    // Nesting past the reader's limit is refused like any bad text, not thrown.
    const std::string deep = R"({"data":)" + std::string(100, '[') + std::string(100, ']') + "}";
    // The brackets are balanced, so the text is valid JSON and its depth alone is what gets it
    // refused.
    EXPECT_FALSE(ParsePushNotice(deep, r));
}

class PushedNoticesAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        HubAgainstDealer::SetUp();
        // Returns the text id itself as the text, so a popup's category can be checked as a number
        // such as 63390 without loading any language table.
        center_.SetTexts([](int id) { return QString::number(id); });
        // Reads language_ at the time of the call, which lets a test switch the client's language
        // between two pushes.
        center_.SetLanguage([this] { return language_; });
        hub_->SetPushedNotices(&center_);
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(dir_.path()).tlsCertPath);
        LogIn();
        // The hub connects its message session itself once the lists are in
        // (closing any open one): connected before that, the session would be
        // replaced under the pushes, and a notice pushed in the gap is lost.
        ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown; }, 10000));
        const HubHost message{QStringLiteral("127.0.0.1"), server_->ports().message};
        hub_->SetMessageHosts({message});
        // The hosts and the token source are set before ConnectMessageServer, because the session
        // logs in with what they give. The token is issued by this dealer for the fixture's
        // account.
        hub_->SetWebTokenSource([this] { return WebLoginToken{1700000000, core_->IssueWebToken(account_)}; });
        hub_->ConnectMessageServer();
        ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == LoggedIn; }, 10000));
    }
    void TearDown() override
    {
        GetHttpClient()->SetTrustedCaFile({});
        HubAgainstDealer::TearDown();
    }

    // Pushed through the admin interface; then the popups once the center took it.
    void Push(const std::string& body)
    {
        // Taken before the request goes out, so a notice that arrives while the request is still
        // running is counted as well.
        const int asked = host_.asked;
        std::string answer;
        int length = 0;
        const std::string url = "https://127.0.0.1:" + std::to_string(server_->ports().admin) + "/admin/notice";
        ASSERT_EQ(GetHttpClient()->HttpRequest("Authorization: Bearer " + dealer::ReadAdminToken(dir_.path()).toStdString(),
                                               url, body, answer, length, true, false, true),
                  0)
            << answer;
        // Waits for the center's question rather than for a popup: a notice in another language
        // opens none, and the test can then check that nothing was shown instead of merely being
        // too early.
        ASSERT_TRUE(WaitFor([&] { return host_.asked > asked; }, 10000)) << "the notice never reached the hub";
    }
    size_t Shown() const
    {
        size_t n = 0;
        for (const auto& p : host_.popups)
            n += p->shown.size();
        return n;
    }

    int language_ = 0;
    RecordingPopupHost host_;
    // Declared after host_, whose address it takes, so the center is also destroyed first.
    PushedNoticeCenter center_{&host_};
};

TEST_F(PushedNoticesAgainstDealer, ShownOnlyInTheClientsLanguageReusingTheOldestPopup)
{
    // The client's language is 0 and "en" parses to 2, so the notice is taken but not shown. The
    // next one names no language, which parses to 0 and matches.
    ASSERT_NO_FATAL_FAILURE(Push(R"({"lang":"en","title":"English"})"));
    EXPECT_EQ(Shown(), 0u);
    EXPECT_TRUE(host_.popups.empty());

    ASSERT_NO_FATAL_FAILURE(Push(R"({"title":"Simplified"})"));
    ASSERT_EQ(host_.popups.size(), 1u);
    EXPECT_EQ(host_.popups[0]->shown, (std::vector<QString>{QStringLiteral("63390|Simplified")}));
    EXPECT_EQ(host_.popups[0]->raised, 1);

    language_ = 2;
    ASSERT_NO_FATAL_FAILURE(Push(R"({"lang":"en","title":"English again"})"));
    // Still one popup: the second matching notice goes into the existing one instead of opening
    // another.
    ASSERT_EQ(host_.popups.size(), 1u);
    EXPECT_EQ(host_.popups[0]->shown.back(), QStringLiteral("63390|English again"));

    host_.dialogVisible = true;
    ASSERT_NO_FATAL_FAILURE(Push(R"({"lang":"en","title":"hidden behind the dialog"})"));
    // The total stays at 2, "Simplified" and "English again", because a visible notice dialog
    // keeps the matching notice from a popup.
    EXPECT_EQ(Shown(), 2u);

    // Ids past 32 bits reach the host whole.
    platform::SendWindowMessage(hub_.get(), platform::msg::ClosePopupNotice, 5000000004);
    // Cut to 32 bits the id would arrive as 5000000004 - 4294967296 = 705032708. The message is
    // handled before the send returns, so no wait is needed.
    EXPECT_EQ(host_.closed, (std::vector<int64_t>{5000000004}));
}

TEST(PushedNoticeCenterTest, OtherTypesAndMalformedTextsOpenNothing)
{
    RecordingPopupHost host;
    PushedNoticeCenter center(&host);
    center.SetLanguage([] { return 0; });
    center.SetTexts([](int) { return QString(); });
    for (int type : {0, 3, 7})
        EXPECT_FALSE(center.OnPushNotice(type, R"({"data":{"title":"t"}})"));
    EXPECT_FALSE(center.OnPushNotice(1, "{not json"));
    EXPECT_TRUE(host.popups.empty());
    // The same text was refused with types 0, 3 and 7, so here the type alone makes the
    // difference.
    EXPECT_TRUE(center.OnPushNotice(2, R"({"data":{"title":"t"}})"));
    EXPECT_EQ(host.popups.size(), 1u);
}

}  // namespace
