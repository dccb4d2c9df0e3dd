#pragma once
// What the frame's and the main view's commands ask of the trading module,
// the link opener and the statistics: one seam, so the commands can be
// driven against a recording fake. The default reaches the real module.
// UI thread only.
#include <QString>

#include <cstdint>

class IShellCommandCalls {
public:
    virtual ~IShellCommandCalls() = default;
    // The session hub exists (a trade login was started).
    virtual bool HubExists() = 0;
    virtual void OpenAccountMenuLink(const QString& caption) = 0;
    virtual void ShowInfoPage(int page) = 0;
    virtual void DockTradePanel() = 0;
    virtual void ShowAccountDialog() = 0;
    // The swap report of the logged-in account, centred when hidden.
    virtual void ShowSwapReport() = 0;
    virtual void RegisterRealAccount() = 0;
    virtual void OpenOrderDialog(int32_t codeId) = 0;
    virtual void RefreshTradeDialogsSkin() = 0;
    // Whether the hub offers the message centre.
    virtual bool MessageCenterEnabled() = 0;
    // The one link opener (http, https, installation files).
    virtual bool OpenLink(const QString& link) = 0;
    virtual void ReportEvent(const QString& category, const QString& action, const QString& value,
                             const QString& label) = 0;
    // Shows one of the program's own folders under the data directory.
    virtual bool OpenFolder(const QString& folder) = 0;
};

class DefaultShellCommandCalls : public IShellCommandCalls {
public:
    bool HubExists() override;
    void OpenAccountMenuLink(const QString& caption) override;
    void ShowInfoPage(int page) override;
    void DockTradePanel() override;
    void ShowAccountDialog() override;
    void ShowSwapReport() override;
    void RegisterRealAccount() override;
    void OpenOrderDialog(int32_t codeId) override;
    void RefreshTradeDialogsSkin() override;
    bool MessageCenterEnabled() override;
    bool OpenLink(const QString& link) override;
    void ReportEvent(const QString& category, const QString& action, const QString& value,
                     const QString& label) override;
    bool OpenFolder(const QString& folder) override;
};

// The calls in use (the default until one is set); never null.
IShellCommandCalls* GetShellCommandCalls();
void SetShellCommandCalls(IShellCommandCalls* calls);
