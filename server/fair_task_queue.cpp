/*
 * Runs jobs on a thread pool while all the bookkeeping stays on the queue object's thread. Submit
 * puts a job in its key's line, and Dispatch moves jobs from the lines to the pool while threads
 * are free. A worker that has done its work posts Finished back, which frees the place, runs done
 * and dispatches again. The counters and the map have no lock, so Submit and DropWaiting must be
 * called on that thread.
 */
#include "server/fair_task_queue.h"

#include <QPointer>
#include <QThread>

#include <algorithm>

namespace dealer {

FairTaskQueue::FairTaskQueue(int threads, int runningPerKey, QObject* parent)
    : QObject(parent)
{
    pool_.setMaxThreadCount(threads > 0 ? threads : std::max(2, QThread::idealThreadCount() / 2));
    runningPerKey_ = runningPerKey > 0 ? runningPerKey : pool_.maxThreadCount();
}

// Waits for the running work, whose last step still posts to this object; jobs waiting in the
// lines never reach the pool.
FairTaskQueue::~FairTaskQueue() { pool_.waitForDone(); }

void FairTaskQueue::Submit(const QString& key, std::function<void()> work, std::function<void()> done,
                           std::function<bool()> wanted, bool ahead)
{
    ++pending_;
    std::deque<Job>& line = lines_[key].waiting;
    Job job{std::move(work), std::move(done), std::move(wanted), ahead};
    if (ahead) {
        ++aheadWaiting_;
        // Behind the line's earlier ahead jobs, before its others.
        line.insert(std::find_if(line.begin(), line.end(), [](const Job& j) { return !j.ahead; }), std::move(job));
    } else {
        line.push_back(std::move(job));
    }
    Dispatch();
}

void FairTaskQueue::DropWaiting(const QString& key)
{
    const auto it = lines_.find(key);
    if (it == lines_.end()) return;
    pending_ -= static_cast<int>(it->second.waiting.size());
    for (const Job& j : it->second.waiting) aheadWaiting_ -= j.ahead ? 1 : 0;
    it->second.waiting.clear();
    // A line with running jobs stays, since its count must go on holding the key to its limit.
    if (it->second.running == 0) lines_.erase(it);
}

int FairTaskQueue::pending(const QString& key) const
{
    const auto it = lines_.find(key);
    return it == lines_.end() ? 0 : it->second.running + static_cast<int>(it->second.waiting.size());
}

void FairTaskQueue::Dispatch()
{
    while (running_ < pool_.maxThreadCount()) {
        const auto mayRun = [this](const Line& l, bool ahead) {
            return !l.waiting.empty() && l.running < runningPerKey_ && (!ahead || l.waiting.front().ahead);
        };
        auto found = lines_.end();
        if (aheadWaiting_ > 0)
            found = std::find_if(lines_.begin(), lines_.end(), [&](const auto& l) { return mayRun(l.second, true); });
        if (found == lines_.end()) {
            // The next line after the one served last that may run one more.
            auto it = lines_.upper_bound(lastServed_);
            // With lines A, B and C and B served last, this tries C, A, then B. It also works once
            // B's line is gone, as upper_bound needs only the order of the keys.
            for (std::size_t n = 0; n < lines_.size(); ++n, ++it) {
                if (it == lines_.end()) it = lines_.begin();
                if (mayRun(it->second, false)) {
                    found = it;
                    break;
                }
            }
            if (found == lines_.end()) return;
            lastServed_ = found->first;
        }
        Job job = std::move(found->second.waiting.front());
        found->second.waiting.pop_front();
        if (job.ahead) --aheadWaiting_;
        // The iterator is used again below, so wanted must not remove this line, as DropWaiting on
        // the key could.
        if (job.wanted && !job.wanted()) {
            --pending_;
            if (found->second.running == 0 && found->second.waiting.empty()) lines_.erase(found);
            continue;
        }
        ++found->second.running;
        ++running_;
        QPointer<FairTaskQueue> self(this);
        pool_.start([self, key = found->first, work = std::move(job.work), done = std::move(job.done)] {
            work();
            QMetaObject::invokeMethod(self, [self, key, done] {
                if (self) self->Finished(key, done);
            }, Qt::QueuedConnection);
        });
    }
}

void FairTaskQueue::Finished(const QString& key, const std::function<void()>& done)
{
    // The place is freed before done runs, so a Submit made inside done already finds it free.
    --running_;
    --pending_;
    if (auto it = lines_.find(key); it != lines_.end()) {
        --it->second.running;
        if (it->second.running == 0 && it->second.waiting.empty()) lines_.erase(it);
    }
    done();
    Dispatch();
}

}  // namespace dealer
