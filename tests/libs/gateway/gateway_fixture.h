/*
 * Stands in for the terminal on the receiving side of a session and lets a test wait for what
 * arrives. Handler calls become short text events such as "connected 0", and commands go into a
 * queue that the test pops. Both are guarded by mutexes, because the session may call in from a
 * thread other than the one that reads them. WaitFor polls a condition while running the test
 * thread's events, without which a peer living on that thread could not accept, read or answer.
 */
#pragma once
// Records what the gateway session reports and waits for it on the test
// thread, where the loopback peer runs.
#include "libs/gateway/ack_commands.h"
#include "libs/gateway/session_handler.h"
#include "libs/gateway/trade_data_base.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class RecordingHandler : public IVuZovSessionHandler {
public:
    void OnConnected(int index) override { Add(QStringLiteral("connected %1").arg(index)); }
    void OnConnectFailed(int index) override { Add(QStringLiteral("failed %1").arg(index)); }
    void OnDisconnected(int index) override { Add(QStringLiteral("disconnected %1").arg(index)); }
    void OnError(int code) override { Add(QStringLiteral("error %1").arg(code)); }
    void OnLoginResult(int index, uint8_t result) override { Add(QStringLiteral("login %1 %2").arg(index).arg(result)); }
    void OnKeepAliveAnswered(int index) override { Add(QStringLiteral("keepalive %1").arg(index)); }
    void OnCommandsQueued() override { Add(QStringLiteral("queued")); }
    // The block and its event are stored under one lock, so a test that has seen the event also
    // finds the block. It appends directly because Add would lock the same non-recursive mutex
    // again.
    void OnLoginInfo(int index, int result, std::unique_ptr<LoginAnswerBlock> block) override
    {
        std::lock_guard lock(mutex_);
        lastBlock = std::move(block);
        events_ << QStringLiteral("logininfo %1 %2").arg(index).arg(result);
    }
    void OnPushMessage(int type, const QString& text) override { Add(QStringLiteral("push %1 %2").arg(type).arg(text)); }

    // Returns a copy, so the caller can walk through it while new events are being added.
    QStringList Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool Has(const QString& event) { return Events().contains(event); }
    // Forgets the events but keeps lastBlock, which a test must reset itself before it waits for
    // another login answer.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    std::unique_ptr<LoginAnswerBlock> lastBlock;

private:
    void Add(const QString& event)
    {
        std::lock_guard lock(mutex_);
        events_ << event;
    }
    std::mutex mutex_;
    QStringList events_;
};

class QueueTradeData : public CTradeDataBase {
public:
    // Takes ownership of the raw pointer.
    void PushCommand(CQmr7AckCmd* command) override
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(command);
    }
    // Hands ownership to the caller, or returns null when the queue is empty, which is what ends
    // the loop in Drain.
    CQmr7AckCmd* PopCommand() override
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return nullptr;
        CQmr7AckCmd* c = queue_.front().release();
        queue_.pop_front();
        return c;
    }
    void SetSessionText1(const QString&) override {}
    void SetSessionText3(const QString&) override {}
    void SetSessionText4(const QString&) override {}
    void SetSessionText5(const QString&) override {}
    void Notify(uint32_t) override {}
    void SetSessionValue(int) override {}
    void SetServerTime(int64_t time) override { serverTime = time; }
    void Reset() override {}
    void ClearAll() override {}
    void SetSessionText6(const QString&) override {}
    void SetSessionFlag1(bool) override {}
    void SetSessionFlag2(bool) override {}

    std::size_t Size()
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    // Pops every queued command.
    std::vector<std::unique_ptr<CQmr7AckCmd>> Drain()
    {
        std::vector<std::unique_ptr<CQmr7AckCmd>> out;
        // The lock is taken anew for each pop, so a command pushed while draining is returned as
        // well.
        while (CQmr7AckCmd* c = PopCommand())
            out.emplace_back(c);
        return out;
    }
    std::atomic<int64_t> serverTime{0};

private:
    std::mutex mutex_;
    std::deque<std::unique_ptr<CQmr7AckCmd>> queue_;
};

// Runs the test thread's events until the condition holds or 10 s pass.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents returns early when nothing is pending, and the short sleep keeps the loop
        // from spinning.
        QThread::msleep(1);
    }
    return true;
}

// Runs the test thread's events for a while (to see that nothing comes).
inline void Settle(int ms)
{
    // The condition never holds, so this lasts the full time and the false result means nothing.
    WaitFor([] { return false; }, ms);
}
