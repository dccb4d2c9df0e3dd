#pragma once
// The main frame's market-data source: its own speed-test object, the
// tested market-data server list the login dialog binds the libraries to,
// the trade-server test's choice, the session reset (ResetData), the
// re-login and the net break. UI thread only.
#include "app/gui/app_services.h"
#include "libs/speedtest/speed_test.h"
#include "platform/window_message.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class MainFrameDataSource : public platform::MessageWindow<QObject>, public ISpeedTestCallback {
public:
    // Where the speed test reports (lParam the server kind), and the net break (wParam a module text).
    static constexpr uint32_t kSpeedTestDone = platform::WM_USER + 100;
    static constexpr uint32_t kNetBreak = platform::WM_USER + 445;

    // library: the speed test to drive (not owned); null makes one of its own.
    explicit MainFrameDataSource(ITestServerPerformance* library = nullptr);
    ~MainFrameDataSource() override;

    // Hides the workspace and refuses its sizing (the re-login).
    void SetHideFrame(std::function<void()> hide) { m_hideFrame = std::move(hide); }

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
    // The session reset, the workspace hidden and the login dialog shown with the message.
    void ShowReLoginDlg(const QString& message);
    void PostNetBreak(int textId);
    void OnNetBreakProcess(int textId);

    void OnSpeedTestLog(int level, const char* text) override;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

private:
    ITestServerPerformance* m_library;
    bool m_ownLibrary = false;
    std::vector<DataSourceServer> m_servers;
    bool m_bRetry = false;
    int m_nServerIndex = 0;
    QString m_strQuoteServer;
    std::function<void()> m_hideFrame;
};
