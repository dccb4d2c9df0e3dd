#pragma once
// Slow work of many clients on a few worker threads, fairly: each key (a peer
// address, a connection) has its own line of waiting jobs, the lines are served
// in turn, and one key runs at most `runningPerKey` jobs at once, so a client
// that floods waits behind its own requests, not in front of everyone else's.

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <map>

namespace dealer {

class FairTaskQueue : public QObject {
    Q_OBJECT
public:
    // threads 0: half the cores, at least 2; runningPerKey 0: every thread.
    FairTaskQueue(int threads, int runningPerKey, QObject* parent = nullptr);
    ~FairTaskQueue() override;

    // `work` runs on a worker, then `done` on this object's thread. A job
    // whose `wanted` (asked on this thread when its turn comes) is false is
    // dropped unstarted: its `done` never runs. An `ahead` job starts before
    // every other line's (its own key's limit still holds).
    void Submit(const QString& key, std::function<void()> work, std::function<void()> done,
                std::function<bool()> wanted = {}, bool ahead = false);
    // Jobs of the key not yet started are dropped (their `done` never runs).
    void DropWaiting(const QString& key);
    int pending(const QString& key) const;  // waiting or running
    int pending() const { return pending_; }
    int lines() const { return static_cast<int>(lines_.size()); }  // keys with jobs waiting or running

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
        std::function<bool()> wanted;
        bool ahead = false;
    };
    struct Line {
        std::deque<Job> waiting;
        int running = 0;
    };
    void Dispatch();
    void Finished(const QString& key, const std::function<void()>& done);

    int runningPerKey_;
    QThreadPool pool_;
    std::map<QString, Line> lines_;
    int pending_ = 0;
    int running_ = 0;
    int aheadWaiting_ = 0;
    QString lastServed_;
};

}  // namespace dealer
