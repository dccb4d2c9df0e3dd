#pragma once
// The main frame's clock and switchboard: the half-second quote flush (208),
// the daily clearing of the day's ticks (206), the market-data retry (207),
// the notices of the stores the frame watches, and the market-data source:
// the frame's own speed-test object, the tested server list the login dialog
// binds the libraries to, the trade-server test's choice and the session
// reset. The frame owns one; the frame service keeps one of its own while no
// frame exists. UI thread only.
#include "app/gui/app_services.h"
#include "libs/speedtest/speed_test.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class MainFrameTimers : public platform::MessageWindow<QObject>, public ISpeedTestCallback {
public:
    static constexpr int kTimerDayClear = 206;
    static constexpr int kTimerDataSourceRetry = 207;
    static constexpr int kTimerPostQuotes = 208;
    static constexpr int kDayClearMs = 60 * 1000;
    static constexpr int kRetryMs = 20 * 1000;
    static constexpr int kPostQuotesMs = 500;
    // The daily clearing instant: 04:05 UTC on the market clock.
    static constexpr uint32_t kDayClearSecond = 4 * 3600 + 5 * 60;
    // Where the speed test reports (lParam the server kind).
    static constexpr uint32_t kSpeedTestDone = platform::WM_USER + 100;
    // The net break (wParam a module text); the frame handles it.
    static constexpr uint32_t kNetBreak = platform::WM_USER + 445;
    static constexpr int kTextQuoteLinkLost = 33725;
    // Longest host a server entry may carry (units).
    static constexpr int kMaxHostUnits = 1024;

    // library: the speed test to drive (not owned); null makes one of its own.
    explicit MainFrameTimers(ITestServerPerformance* library = nullptr);
    ~MainFrameTimers() override;

    // Registers with the connection state, language, configuration and trade
    // data, and starts 206 and 208 (the frame's creation).
    void Start();
    // The market clock the daily clearing reads (tests inject one).
    void SetMarketClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }
    // The language change's work on the frame (title, captions, menus).
    void SetLanguageHandler(std::function<void()> handler) { m_onLanguage = std::move(handler); }
    // Where a net break goes; without one it is posted to this object and
    // handed to the handler from there.
    void SetNetBreakTarget(QObject* window) { m_netBreakTarget = window; }
    void SetNetBreakHandler(std::function<void(int textId)> handler) { m_onNetBreak = std::move(handler); }

    void OnTimer(int id);
    // WM_USER+1 of the watched stores; always -1.
    platform::LRESULT OnDataUpdate(int code, platform::LPARAM value);
    // Starts the daily clearing again from the market clock's present (the
    // workspace is shown).
    void StartDayClear();
    bool TimerActive(int id) const { return m_timers.IsActive(id); }

    // Tests the market-data servers (kind 1) or the trade servers (kind 0).
    void ConnectDataSource(int serverIndex);
    void ConnectDataSourceBackup(int serverIndex);
    // Empties the tested list and stops a running test.
    void ResetDataSourceList();
    void SetRetry(bool retry) { m_bRetry = retry; }
    bool Retry() const { return m_bRetry; }
    int ServerIndex() const { return m_nServerIndex; }
    void SetQuoteServerText(const QString& host) { m_strQuoteServer = host; }
    QString QuoteServerText() const { return m_strQuoteServer; }
    const std::vector<DataSourceServer>& Servers() const { return m_servers; }
    // A finished test of that kind.
    void OnSpeedTestResult(int kind);

    // Ends the session and clears the stores; the frame stays as it is.
    void ResetData();
    // Posts the net break with a module text.
    void PostNetBreak(int textId);

    void OnSpeedTestLog(int level, const char* text) override;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

private:
    void CheckDayClear();

    ITestServerPerformance* m_library;
    bool m_ownLibrary = false;
    std::vector<DataSourceServer> m_servers;
    bool m_bRetry = false;
    int m_nServerIndex = 0;
    QString m_strQuoteServer;
    std::function<uint32_t()> m_clock;
    uint32_t m_lastClockCheck = 0;  // market time of the previous 206 tick; 0: none yet
    std::function<void()> m_onLanguage;
    std::function<void(int)> m_onNetBreak;
    QPointer<QObject> m_netBreakTarget;
    platform::IdTimers m_timers{[this](int id) { OnTimer(id); }};
};

// True when the market clock passed a daily clearing instant after `previous`
// and up to `now` (both seconds since 1970 UTC, non-zero).
bool DayClearDue(uint32_t previous, uint32_t now);
