#pragma once
// The small dialogs around the formula editor: the usable periods of a
// formula, the prompt for a formula's password (a lock kept in the formula
// file and compared here, nothing more) and the viewer and editor of a
// formula's notes, explanation and description. UI thread only, modal.

#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CKlineDlgCanUsedPeriod : public QDialog {
public:
    static constexpr int kPeriodCount = 14;
    // The check boxes in flag order: tick chart, time-sharing, 1, 5, 15 and
    // 30 minutes, 1, 2 and 4 hours, day, week, month, custom minutes,
    // custom days.
    static constexpr std::array<int, kPeriodCount> kCheckIds = {1031, 892,  1087, 895,  893, 887, 884,
                                                                871,  1115, 873,  1136, 881, 862, 1137};

    explicit CKlineDlgCanUsedPeriod(QWidget* parent = nullptr);

    // Fourteen flag bytes, non-zero checked.
    void SetFlags(const uint8_t* flags);
    // The check states as fourteen bytes of 0 or 1.
    void GetFlags(uint8_t* flags) const;

    std::array<QCheckBox*, kPeriodCount> m_checks{};
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void OnOK();
};

class CDialogGSGLMM : public QDialog {
public:
    explicit CDialogGSGLMM(QWidget* parent = nullptr);

    // Set before running: the formula's stored password.
    QString m_strExpected;

    QLineEdit* m_pEdit = nullptr;  // 1000
    QLabel* m_pLabel = nullptr;    // 2049
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void OnOK();
};

class CDialogLOGGSSM : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kCancelId = 2;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;

    explicit CDialogLOGGSSM(QWidget* parent = nullptr);
    ~CDialogLOGGSSM() override;

    void SetText(const QString& text);
    // 1 (the default): the text cannot be changed.
    void SetReadOnly(int readOnly);
    // 1: the explanation's title, else the notes'.
    void SetTitleSwitch(int title);
    // The text shown, and after OK the edited one.
    const QString& Text() const { return m_strText; }

    QPlainTextEdit* m_pEdit = nullptr;  // 1000
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
    QFont m_font;  // "宋体" 13, the skinned buttons'
};
