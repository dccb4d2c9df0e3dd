#pragma once
// The speed-test object behind ITestServerPerformance: one worker thread per
// running test (a test of each kind may run at once), owned and joined by
// StopTest, Uninit and the destructor, so no probe outlives the object and
// no late result reaches a freed one.
#include "libs/speedtest/server_probe_run.h"
#include "libs/speedtest/speed_test.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class SpeedTestThread;

class CTestServerPerformance : public ITestServerPerformance {
public:
    explicit CTestServerPerformance(ISpeedTestCallback* callback, SpeedTestTimings timings = {});
    ~CTestServerPerformance() override;

    void Init() override;
    void Uninit() override;
    void SetNotifyWindow(QObject* window, uint32_t message) override;
    void SetDemo(int demo) override { demo_ = demo != 0; }
    void SetServerIndex(int index) override { index_ = index; }
    void SetUserName(const QString& userName) override { userName_ = userName; }
    void SetTestOption(int option) override { option_ = option; }
    void TestServers(int mode, int kind, std::list<ServerSpeedResult>& results) override;
    void StopTest() override;

private:
    static constexpr int kKinds = 2;
    void StopKind(int kind);
    void ForgetWindow();
    // On the worker thread.
    void TestEnded(int kind, SpeedTestThread* thread, std::vector<ServerSpeedResult> results);
    void Log(int level, const QString& text) const;

    ISpeedTestCallback* callback_;
    SpeedTestTimings timings_;
    bool demo_ = false;
    int index_ = 0;
    QString userName_;
    int option_ = 1;  // kept only: probing by connection is the one option
    std::unique_ptr<SpeedTestThread> threads_[kKinds];

    // Shared with the workers: the window (cleared when it is destroyed, so a
    // worker never posts to a freed one), the last results, and whether a
    // worker's test was cancelled, decided under the same lock as its post.
    std::mutex mutex_;
    QObject* window_ = nullptr;
    uint32_t message_ = 0;
    std::vector<ServerSpeedResult> results_[kKinds];
    QObject windowWatch_;  // context of the window's destroyed connection
};
