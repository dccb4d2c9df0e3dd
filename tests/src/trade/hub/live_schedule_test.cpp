/*
 * Tests the live programme schedule in two ways: its text parsers are called directly, and the
 * schedule itself is fed from an in-process dealer. In the dealer tests Admin sets what the dealer
 * serves, Download fetches it to path_, and a ScheduleWindow passes the finished download to the
 * schedule. The trade clock is set to 10:00 beforehand, since it decides which programme is still
 * to come. A recording popup then shows which window calls were made and in what order.
 */
#include "trade/hub/live_schedule.h"
#include "trade/hub/url_downloader.h"

#include "app/http/http_client.h"
#include "data/server_clock.h"
#include "platform/window_message.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct RecordingPopup : ILiveRoomPopup {
    void ApplyExpandState(bool expanded) override { calls.push_back(expanded ? "expand" : "collapse"); }
    void Repaint() override { calls.push_back("repaint"); }
    void ShowOnTop() override { calls.push_back("show"); }
    void SetLiveRoomInfo(const LiveRoomInfo& info, bool, bool) override { calls.push_back("info " + info.title); }
    void HideWindow() override { calls.push_back("hide"); }
    void SetTopmost(bool) override { calls.push_back("topmost"); }
    std::vector<std::string> calls;
};

TEST(LiveListParsing, TimesAndMembers)
{
    // "23:59:59" gives 23 * 60 + 59 = 1439, so what follows the minutes is ignored. "9:30" gives 0
    // because a one-digit hour is not read; 0 also stands for empty or unreadable text, so a
    // caller cannot tell these from midnight.
    struct {
        const char* text;
        int minutes;
    } times[] = {{"10:00", 600}, {"09:30", 570}, {"9:30", 0}, {"", 0}, {"23:59:59", 1439}, {"ab:cd", 0}};
    for (const auto& t : times)
        EXPECT_EQ(ParseHourMinute(t.text), t.minutes) << t.text;

    std::vector<LiveRoomInfo> list;
    EXPECT_TRUE(ParseLiveList(R"({"result":0,"msg":"m","data":[null,
        {"startTime":"09:00","endTime":"11:00","lecturer":"Li","title":"Gold"},
        {"startTime":"12:00","endTime":"13:00","lecturer":"","title":"nobody"},
        {"startTime":12,"endTime":"13:00","lecturer":"Wu","title":7},
        "text"]})",
                              list));
    // Five elements go in and two stay: null, the plain string and the entry with an empty
    // lecturer are dropped. The Wu entry stays although its startTime is the number 12; that
    // member reads as empty text, which makes beginMinute 0.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].beginMinute, 540u);
    EXPECT_EQ(list[0].endMinute, 660u);
    EXPECT_EQ(list[1].startTime, "");
    EXPECT_EQ(list[1].beginMinute, 0u);

    // The result must be the number 0, as the string "0" is refused, and data must be present and
    // not null. Extra text after the closing brace refuses the whole answer too.
    const char* refused[] = {"not json", R"({"result":1,"data":[]})", R"({"result":"0","data":[]})",
                             R"({"result":0,"data":null})", R"({"result":0})", "[]", R"({"result":0,"data":[]} x)"};
    for (const char* text : refused) {
        list.clear();
        EXPECT_FALSE(ParseLiveList(text, list)) << text;
        EXPECT_TRUE(list.empty());
    }
    // An object in place of the array still counts as an answer, unlike the null above.
    EXPECT_TRUE(ParseLiveList(R"({"result":0,"data":{"a":1}})", list));
}

// Counts each DownloadDone message but hands lParam to the schedule only when wParam is 1.
// Download waits on the count, so a download that ends with another wParam still ends the wait,
// with the schedule left untouched.
struct ScheduleWindow : platform::MessageWindow<QObject> {
    explicit ScheduleWindow(LiveProgrammeSchedule& s) : schedule(s) {}
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::DownloadDone) {
            ++answers;
            if (m.wParam == 1)
                schedule.OnListReady(int(m.lParam));
        }
        return 0;
    }
    LiveProgrammeSchedule& schedule;
    int answers = 0;
};

// The schedule downloaded from the dealer's web services over https.
class LiveScheduleAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dir_.path(), core_, server_));
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(dir_.path()).tlsCertPath);
        // 10:00 in UTC+8 on the trade clock.
        SetTradeServerTime(int64_t(19675) * 86400 + 2 * 3600);
    }
    // The HTTP client is shared beyond this fixture, so a certificate path left set would reach
    // later tests and point into a folder that goes with dir_.
    void TearDown() override { GetHttpClient()->SetTrustedCaFile({}); }

    void Admin(const std::string& action, const std::string& body)
    {
        std::string answer;
        int length = 0;
        const std::string url = "https://127.0.0.1:" + std::to_string(server_->ports().admin) + "/admin/" + action;
        ASSERT_EQ(GetHttpClient()->HttpRequest("Authorization: Bearer " + dealer::ReadAdminToken(dir_.path()).toStdString(),
                                               url, body, answer, length, true, false, true),
                  0)
            << answer;
    }

    // Downloads the schedule and hands it over as the hub does.
    void Download()
    {
        // Declared before the downloader that is given its address, so the window is destroyed
        // after it.
        ScheduleWindow window(schedule_);
        CUrlDownloader downloader;
        downloader.StartHttp(QStringLiteral("https://127.0.0.1:%1/livelist").arg(server_->ports().web), path_,
                             LiveProgrammeSchedule::kListReadyParam, 0, &window);
        // Both conditions matter: the count says the window has had its answer, and Running() at 0
        // says no download is left when the two locals go out of scope.
        ASSERT_TRUE(WaitFor([&] { return window.answers == 1 && downloader.Running() == 0; }));
    }

    QTemporaryDir dir_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    // Members are initialised in the order they are declared: path_ needs dir_, and schedule_
    // needs path_, so these three must keep their order.
    QString path_ = dir_.filePath("livelist");
    LiveProgrammeSchedule schedule_{path_};
    RecordingPopup popup_;
};

TEST_F(LiveScheduleAgainstDealer, NextProgrammeArmsTheTimerAndIsAnnounced)
{
    schedule_.SetPopup(&popup_);
    Admin("livelist", R"({"data":[{"startTime":"09:00","endTime":"11:00","lecturer":"Li","title":"Morning"},
                                  {"startTime":"14:00","endTime":"15:00","lecturer":"Wu","title":"Afternoon"}]})");
    Download();
    EXPECT_EQ(schedule_.List().size(), 2u);
    EXPECT_TRUE(schedule_.TimerArmed());
    // At 10:00 the morning programme is already on air, so the next one is at 14:00: 840 - 600 =
    // 240 minutes, or 14400000 ms.
    EXPECT_EQ(schedule_.ArmedDelayMs(), 240 * 60000);
    EXPECT_EQ(schedule_.NextProgramme().title, "Afternoon");
    EXPECT_TRUE(popup_.calls.empty());

    // Called directly, since the armed delay is four hours. Up to here the popup has had no call,
    // so arming the timer alone shows nothing.
    schedule_.AnnounceNextProgramme();
    EXPECT_EQ(popup_.calls, (std::vector<std::string>{"collapse", "repaint", "info Afternoon", "show"}));
}

// Without a programme to come nothing is shown: the dealer's empty schedule
// (its default), every programme over, or one on air as the last.
TEST_F(LiveScheduleAgainstDealer, NoProgrammeToComeShowsNoPopupAndBadListsArmNothing)
{
    schedule_.SetPopup(&popup_);
    // The null entry makes no Admin call, so it has to come first, while the dealer still holds
    // its default. The others are judged against 10:00: one ended at 09:00, the other began at
    // 09:30 and is still running.
    const char* schedules[] = {
        nullptr,
        R"({"data":[{"startTime":"08:00","endTime":"09:00","lecturer":"Li","title":"Early"}]})",
        R"({"data":[{"startTime":"09:30","endTime":"11:00","lecturer":"Li","title":"On air"}]})",
    };
    for (const char* schedule : schedules) {
        SCOPED_TRACE(schedule ? schedule : "the dealer's default");
        if (schedule)
            Admin("livelist", schedule);
        Download();
        EXPECT_EQ(schedule_.List().size(), schedule ? 1u : 0u);
        EXPECT_FALSE(schedule_.TimerArmed());
        EXPECT_TRUE(popup_.calls.empty());
    }

    for (const char* bad : {R"({"result":3,"data":[]})", R"({"result":0,"data":null})", "<html>"}) {
        SCOPED_TRACE(bad);
        popup_.calls.clear();
        // The bad text travels as a JSON string inside the request body, so its quotes are
        // escaped: {"result":3 is sent as {\"result\":3.
        Admin("next-answer", R"({"service":"livelist","body":")" +
                                 QByteArray(bad).replace("\"", "\\\"").toStdString() + "\"}");
        Download();
        // The loop above left one entry in the list, so finding it empty after the first bad
        // answer shows that a refused download also removes the old entries.
        EXPECT_TRUE(schedule_.List().empty());
        EXPECT_FALSE(schedule_.TimerArmed());
        EXPECT_TRUE(popup_.calls.empty());
    }
    // Another answer than the schedule's is not acted on.
    schedule_.OnListReady(LiveProgrammeSchedule::kListReadyParam + 1);
    EXPECT_TRUE(popup_.calls.empty());
}

}  // namespace
