#pragma once
// The first-login settings dialog, asked of a user who never chose the
// default modes. The settings subsystem registers it when it builds the
// dialog; while none is registered the login completion skips it.
// UI thread only.

class QWidget;

class IFirstLoginSettingsDialog {
public:
    virtual ~IFirstLoginSettingsDialog() = default;
    // Runs the dialog modally over the parent (null: no owner).
    virtual void RunModal(QWidget* parent) = 0;
};

// The registered dialog (not owned); null to unregister.
void RegisterFirstLoginSettingsDialog(IFirstLoginSettingsDialog* dialog);
IFirstLoginSettingsDialog* RegisteredFirstLoginSettingsDialog();
