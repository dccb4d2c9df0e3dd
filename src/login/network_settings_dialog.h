#pragma once
// INetworkSettingsDialog: the proxy settings the login window opens from its
// caption strip. The dialog belongs to the settings dialogs, later in the
// building order, which register theirs at start-up; the login window shows
// its network button only while one is registered. UI thread only.

class QWidget;

class INetworkSettingsDialog {
public:
    virtual ~INetworkSettingsDialog() = default;
    // Modal over parent; true when the settings were confirmed.
    virtual bool RunModal(QWidget* parent) = 0;
};

// The registered dialog, or null.
INetworkSettingsDialog* NetworkSettingsDialog();
// Not owned; null unregisters.
void SetNetworkSettingsDialog(INetworkSettingsDialog* dialog);
