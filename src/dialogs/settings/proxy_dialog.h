#pragma once
// CDlgSetWeb: the network settings dialog of the login window's caption
// strip. It edits the proxy of [SetWeb] (ProxySetting): the kind, address,
// port, user and password; kind 0 greys the four edits and keeps their
// texts. OK saves and closes (stays when nothing could be saved), Set saves and stays, Cancel closes; Enter and
// Escape stay with the focused control. UI thread only.

#include "login/network_settings_dialog.h"
#include "platform/window_message.h"

#include <QDialog>
#include <QFont>

class CPngButtonEx;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgSetWeb : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1314, kCancelId = 1315, kSetId = 1316;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr uint32_t kSetMessage = platform::WM_USER + 113;
    static constexpr int kWidth = 330, kHeight = 250;

    explicit CDlgSetWeb(QWidget* parent = nullptr);
    ~CDlgSetWeb() override;

    // Fills the controls from the record.
    void LoadSettings();
    // Kind 0 (or none) greys the four edits; their texts stay.
    void OnKindChange();
    // Writes [SetWeb]; says once when the password could not be kept, and
    // each time nothing could be saved (false then).
    bool OnSave();

    QComboBox* KindList() const { return m_pKind; }
    QLineEdit* AddressEdit() const { return m_pAddress; }
    QLineEdit* PortEdit() const { return m_pPort; }
    QLineEdit* UserEdit() const { return m_pUser; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QRadioButton* BrowserRadio() const { return m_pBrowser; }
    QRadioButton* CustomRadio() const { return m_pCustom; }
    CPngButtonEx* OkButton() const { return m_pOk; }
    CPngButtonEx* CancelButton() const { return m_pCancel; }
    CPngButtonEx* SetButton() const { return m_pSet; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* MakeLabel(int textId, const QRect& rect);
    QLineEdit* MakeEdit(const char* name, const QRect& rect);

    QFont m_font;
    QRadioButton* m_pBrowser = nullptr;
    QRadioButton* m_pCustom = nullptr;
    QComboBox* m_pKind = nullptr;
    QLineEdit* m_pAddress = nullptr;
    QLineEdit* m_pPort = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    CPngButtonEx* m_pOk = nullptr;
    CPngButtonEx* m_pCancel = nullptr;
    CPngButtonEx* m_pSet = nullptr;
    bool m_bToldNoStore = false;
    bool m_bCentred = false;
};

// The login window's network dialog: one modal run, true on OK.
class NetworkSettingsDialogImpl : public INetworkSettingsDialog {
public:
    bool RunModal(QWidget* parent) override;
};
