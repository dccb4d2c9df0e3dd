#pragma once
// CBehaviorStats: user-behaviour events (start, quit, login, trades, link
// clicks) sent to the dealer's statistics service as one HTTP GET each, on a
// small bounded worker pool; the answer is ignored. An empty [risk] host of
// the client configuration switches reporting off.

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QThreadPool;

struct BehaviorStatsSettings {
    std::string baseAddress;           // [risk] host of config/ziver.ini
    std::string logType = "3";
    std::string deviceId;              // application-specific hash of the machine id
    std::string deviceType = "ZEVA";
    std::string platformType = "QMR7";
    std::string platformName = "qmr7";
    std::string channel = "default";   // [packet] channel of config/custom.ini
    std::string businessPlatform = "4";  // [risk] BusinessPlatform of config/ziver.ini
    std::string platformVersion = "1.1.1";
    std::string sessionText;           // set after login
    std::string accountSessionId;      // MD5 of the session text
};

// Who is logged in, for the events after Main/Start. Defaults: the
// configuration's environment and no account until the trading module
// registers its account source.
struct BehaviorStatsContext {
    std::function<bool()> isDemo;
    std::function<QString()> loginAccount;
    int screenWidth = 0;   // full-screen client area, set by the application
    int screenHeight = 0;
};

class CBehaviorStats {
public:
    CBehaviorStats();
    ~CBehaviorStats();

    void LoadSettings();
    // Builds the query and queues it for sending; returns at once. Nothing
    // without a base address or a device id. The start event, sent before
    // the environment's certificate is known, is kept when it fails and sent
    // again when the trusted certificate changes.
    void ReportEvent(const std::string& category, const std::string& action, const std::string& value,
                     const std::string& label);
    // The session token (ANSI bytes); its MD5 becomes the account session id.
    void SetAccountSession(const std::string& sessionText);

    // The query of one event, values percent-encoded, in the service's order.
    std::string BuildQuery(const std::string& category, const std::string& action, const std::string& value,
                           const std::string& label) const;

    // Waits at most timeoutMs for the queued reports; true when all were sent.
    bool WaitForReports(int timeoutMs);

    BehaviorStatsSettings& Settings() { return m_settings; }
    BehaviorStatsContext& Context() { return m_context; }

    static constexpr int kMaxWorkers = 2;

private:
    // 0 when delivered, else the libcurl code.
    static int SendReport(const std::string& baseAddress, const std::string& query);

    BehaviorStatsSettings m_settings;
    BehaviorStatsContext m_context;
    std::unique_ptr<QThreadPool> m_pool;
};

// The settings record, loaded on first use.
CBehaviorStats* GetBehaviorStats();
// Waits for the last reports (bounded) and frees the reporter.
void DestroyBehaviorStats(int waitMs = 1000);

// Device id: an application-specific hash of /etc/machine-id (never the raw
// id); empty when no machine id can be read.
std::string GetMachineGuid();
std::string MachineGuidFrom(const std::string& machineId);
// "%d.%d.%d" of [Version] Major, Minor, ThirdVer of config/rurid.ini (default 1 each).
std::string GetPlatformVersionText();
