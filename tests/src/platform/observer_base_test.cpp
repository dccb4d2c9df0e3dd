/*
 * Checks how CDataBase passes notices to registered windows: their order, duplicates, removal,
 * either side being destroyed first, and calls from worker threads. NotifyObservers does not count
 * on the receiver running at once: the main thread pumps posted events before a test looks for
 * what OnWindowMessage put into the log or the counter.
 */
#include "platform/observer_base.h"
#include "platform/notice_codes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class Observer : public MessageWindow<QObject> {
public:
    explicit Observer(std::vector<std::pair<Observer*, WindowMessage>>* log) : m_log(log) {}
    LRESULT OnWindowMessage(const WindowMessage& m) override
    {
        // A null log suits tests where only the observer's lifetime matters.
        if (m_log)
            m_log->push_back({this, m});
        return 0;
    }

private:
    std::vector<std::pair<Observer*, WindowMessage>>* m_log;
};

}  // namespace

TEST(ObserverBase, NotifiesEachWindowOnceInRegistrationOrder)
{
    std::vector<std::pair<Observer*, WindowMessage>> log;
    Observer a(&log), b(&log), c(&log);
    CDataBase db;
    db.AddObserver(&b);
    db.AddObserver(&a);
    db.AddObserver(&b);  // twice: still one notice
    db.AddObserver(&c);
    db.AddObserver(nullptr);
    db.RemoveObserver(&c);
    EXPECT_EQ(db.ObserverCount(), 2);

    db.NotifyObservers(platform::notice::DayDataCleared, 77);
    QCoreApplication::sendPostedEvents();
    // Must stop the test on a wrong size, since the next lines index two entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, &b);
    EXPECT_EQ(log[1].first, &a);
    for (const auto& [who, m] : log) {
        EXPECT_EQ(m.message, msg::Notify);
        EXPECT_EQ(m.wParam, WPARAM(platform::notice::DayDataCleared));
        EXPECT_EQ(m.lParam, 77);
    }
}

TEST(ObserverBase, DestroyedWindowsAreForgottenEitherOrder)
{
    CDataBase db;
    auto* w = new Observer(nullptr);
    db.AddObserver(w);
    // Deleted without RemoveObserver, so the store has to drop the window by itself.
    delete w;
    EXPECT_EQ(db.ObserverCount(), 0);
    db.NotifyObservers(1);
    QCoreApplication::sendPostedEvents();

    // The store going first must not leave a dangling hook in the window.
    Observer survivor(nullptr);
    {
        CDataBase shortLived;
        shortLived.AddObserver(&survivor);
    }
}

TEST(ObserverBase, NoticesFromWorkersWhileWindowsComeAndGo)
{
    CDataBase db;
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    struct Counting : MessageWindow<QObject> {
        std::atomic<int>* n = nullptr;
        LRESULT OnWindowMessage(const WindowMessage&) override { return ++*n; }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop)
                db.NotifyObservers(1, 2);
        });
    for (int round = 0; round < 100; ++round) {
        std::vector<std::unique_ptr<Counting>> windows(5);
        for (auto& w : windows) {
            w = std::make_unique<Counting>();
            w->n = &delivered;
            db.AddObserver(w.get());
        }
        const int before = delivered;
        // Waits for at least one delivery per round, in at most 1000 passes, before the windows go
        // away.
        for (int spin = 0; spin < 1000 && delivered == before; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        windows.clear();  // destroyed while notices are in flight
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    // The workers have been joined, so nothing new is posted and this drains what is left while db
    // still exists.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(db.ObserverCount(), 0);
    // One delivery or more in each of the 100 rounds gives this minimum.
    EXPECT_GE(delivered.load(), 100);
}
