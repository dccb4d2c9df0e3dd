#pragma once
// The frame and the market data as the login's end sees them: a frame that
// records the calls made to it, a market-data service that answers the
// connection store's quote state.
#include "app/gui/app_services.h"
#include "data/market_stores.h"
#include "login/login_dialog.h"
#include "tests/support/stub_main_frame.h"

#include <QStringList>
#include <QWidget>

namespace logintest {

// The frame calls the completion makes, in order.
class CompletionRecordingFrame : public IMainFrameService {
public:
    bool CreateFrame() override { return true; }
    QWidget* MainWindow() override { return &window; }
    void Hide() override { window.hide(); }
    void ShowMaximized() override
    {
        calls << "ShowMaximized";
        window.show();
    }
    void Activate() override {}
    void ShowReLoginDlg(const QString&) override { calls << "ShowReLoginDlg"; }
    void SetShownMarker(int) override {}
    int DefaultModeMarker() override { return defaultMode; }
    void SetFirstLoginDialogOpen(bool open) override { calls << (open ? "FirstLoginOpen" : "FirstLoginClosed"); }
    void RequestExit() override { calls << "RequestExit"; }
    void ApplyColorScheme() override { calls << "ApplyColorScheme"; }
    void LoadLayoutList() override { calls << "LoadLayoutList"; }
    void SyncTimeZoneCombo(int hours) override { calls << QStringLiteral("SyncTimeZoneCombo %1").arg(hours); }

    QWidget window;
    QStringList calls;
    int defaultMode = 0;
};

// The quote state as the application object's ShowMainFrame reads it.
class StateMarketData : public IMarketDataService {
public:
    void InstallConfigStoreSteps() override {}
    void PruneBarCache() override {}
    void EnableData() override {}
    int QuoteState() override { return GetState()->m_nQuoteState; }
    void ResetSessionMarker() override {}
    void AnnounceWorkspaceShown() override {}
    void DestroyData() override {}
    void ClearState() override {}
};

// The frame's side as the login dialog's state machine and server lists call it.
class RecordingFrame : public StubMainFrame {
public:
    // As the frame's reset does, the dialog's login timers stop.
    void ResetData() override
    {
        calls << "ResetData";
        if (dialog)
            dialog->KillLoginTimers();
    }
    void ConnectDataSource(int index) override { calls << QStringLiteral("ConnectDataSource %1").arg(index); }
    void ConnectDataSourceBackup(int index) override { calls << QStringLiteral("Backup %1").arg(index); }
    void SetDataSourceRetry(bool retry) override { calls << QStringLiteral("Retry %1").arg(retry ? 1 : 0); }
    void SetQuoteServerText(const QString& host) override { quoteTexts << host; }
    std::vector<DataSourceServer> DataSourceServers() override { return servers; }
    void PostNetBreak(int textId) override { calls << QStringLiteral("NetBreak %1").arg(textId); }
    QStringList calls, quoteTexts;
    std::vector<DataSourceServer> servers;
    CDlgLogin* dialog = nullptr;
};

}  // namespace logintest
