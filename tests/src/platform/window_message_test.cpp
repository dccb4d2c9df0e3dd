/*
 * Posts and sends window messages to a receiver that records what it was handed, then checks the
 * record. A post is only queued, so those tests flush the queue before they look, while a send
 * returns the handler's answer directly. Payloads count themselves in and out, so a count of zero
 * shows that handled and dropped messages both freed theirs.
 */
#include "platform/window_message.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// The count is shared by the whole process, so a payload leaked in one test would also fail later
// checks for zero.
struct CountedPayload : MessagePayload {
    static inline std::atomic<int> alive{0};
    explicit CountedPayload(int v) : value(v) { ++alive; }
    ~CountedPayload() override { --alive; }
    int value;
};

// Keeps the payload's number, not its pointer, because the payload may be gone once the handler
// has returned.
struct Seen {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    int payload;  // -1 without
    QThread* thread;
};

class Recorder : public MessageWindow<QObject> {
public:
    LRESULT OnWindowMessage(const WindowMessage& m) override
    {
        // A null payload and one of another type both give null here, and so record -1.
        const auto* p = dynamic_cast<const CountedPayload*>(m.payload);
        seen.push_back({m.message, m.wParam, m.lParam, p ? p->value : -1, QThread::currentThread()});
        return answer;
    }
    std::vector<Seen> seen;
    LRESULT answer = 0;
};

void Deliver()
{
    // Dispatches what is already queued for the calling thread's objects and does not wait for
    // more, so senders must have finished posting.
    QCoreApplication::sendPostedEvents();
}

}  // namespace

TEST(WindowMessagePost, RunIsHandledMessageByMessageInItsPlace)
{
    Recorder r;
    PostWindowMessage(&r, WM_USER + 1, 9, 0);
    // Neighbouring pairs share one value, so a run merged by either parameter would lose an entry.
    // The empty run returns false and adds nothing: 1 + 3 + 1 messages arrive.
    EXPECT_TRUE(PostWindowMessages(&r, WM_USER + 1, {{1, 10}, {11, 10}, {1, 12}}));
    EXPECT_FALSE(PostWindowMessages(&r, WM_USER + 1, {}));
    PostWindowMessage(&r, WM_USER + 1, 7, 0);
    Deliver();
    std::vector<std::pair<WPARAM, LPARAM>> got;
    for (const Seen& s : r.seen)
        got.emplace_back(s.wParam, s.lParam);
    EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{9, 0}, {1, 10}, {11, 10}, {1, 12}, {7, 0}}));
}

TEST(WindowMessagePost, DeliversLaterInPostOrderAndFreesPayloads)
{
    Recorder r;
    EXPECT_TRUE(PostWindowMessage(&r, WM_USER + 5, 1, -2, std::make_unique<CountedPayload>(10)));
    EXPECT_TRUE(PostWindowMessage(&r, WM_USER + 6, 3, 4));
    EXPECT_TRUE(r.seen.empty());  // posting never runs the handler
    Deliver();
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].message, WM_USER + 5);
    EXPECT_EQ(r.seen[0].wParam, 1u);
    EXPECT_EQ(r.seen[0].lParam, -2);
    EXPECT_EQ(r.seen[0].payload, 10);
    EXPECT_EQ(r.seen[1].message, WM_USER + 6);
    EXPECT_EQ(r.seen[1].payload, -1);
    EXPECT_EQ(CountedPayload::alive, 0);
}

TEST(WindowMessagePost, FourThreadsDeliverEveryMessageInOrderPerSender)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 20000;
    Recorder r;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&r, t] {
            for (int i = 0; i < kEach; ++i)
                PostWindowMessage(&r, msg::Notify, static_cast<WPARAM>(t), i);
        });
    for (auto& s : senders)
        s.join();
    Deliver();
    ASSERT_EQ(r.seen.size(), static_cast<size_t>(kThreads * kEach));
    // next[t] is the lParam due from sender t. Senders may interleave freely, but each one's own
    // numbers must run 0, 1, 2 without a gap or repeat.
    std::vector<LPARAM> next(kThreads, 0);
    for (const Seen& s : r.seen) {
        ASSERT_LT(s.wParam, static_cast<WPARAM>(kThreads));
        ASSERT_EQ(s.lParam, next[s.wParam]) << "sender " << s.wParam;
        ++next[s.wParam];
        ASSERT_EQ(s.thread, QThread::currentThread());
    }
}

TEST(WindowMessagePost, MessagesToDestroyedOrForeignTargetsAreDroppedAndFreed)
{
    auto* doomed = new Recorder;
    PostWindowMessage(doomed, WM_USER, 0, 0, std::make_unique<CountedPayload>(1));
    // Qt discards the events still posted to a destroyed QObject, and the payload has to go with
    // its event.
    delete doomed;

    QObject notAReceiver;
    // An existing target accepts the post even though it cannot handle it, and the message is
    // dropped on delivery. A null target is refused at once.
    EXPECT_TRUE(PostWindowMessage(&notAReceiver, WM_USER, 0, 0, std::make_unique<CountedPayload>(2)));
    EXPECT_FALSE(PostWindowMessage(nullptr, WM_USER, 0, 0, std::make_unique<CountedPayload>(3)));
    Deliver();
    EXPECT_EQ(CountedPayload::alive, 0);
    EXPECT_EQ(SendWindowMessage(&notAReceiver, WM_USER, 1, 1), 0);
    EXPECT_EQ(SendWindowMessage(nullptr, WM_USER, 1, 1), 0);
}

TEST(WindowMessageSend, ReturnsTheHandlersAnswerAtOnce)
{
    Recorder r;
    for (LRESULT answer : {LRESULT{0}, LRESULT{42}, LRESULT{-1}}) {
        r.answer = answer;
        // The payload lives on the stack: a send only borrows it, and the caller keeps ownership.
        CountedPayload payload(7);
        EXPECT_EQ(SendWindowMessage(&r, msg::TradeQueue, 9, 8, &payload), answer);
        ASSERT_FALSE(r.seen.empty());
        EXPECT_EQ(r.seen.back().payload, 7);
        EXPECT_EQ(r.seen.back().wParam, 9u);
    }
    EXPECT_EQ(r.seen.size(), 3u);
}

TEST(WindowMessageSend, FromAWorkerRunsOnTheReceiversThread)
{
    Recorder r;
    r.answer = -5;
    std::atomic<bool> done{false};
    LRESULT got = 0;
    std::thread worker([&] {
        got = SendWindowMessage(&r, msg::LoginProgress, 1, 2);
        done = true;
    });
    // The worker waits for an answer that this thread must produce, so joining before the loop
    // would block both.
    EventWaiter waiter;
    while (!done)
        waiter.Once();
    worker.join();
    EXPECT_EQ(got, -5);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].thread, QThread::currentThread());
}
