#pragma once
// The custom analysis period: a whole number of minutes, hours or days. It
// opens on 10 minutes whatever was chosen before; OK with a number in the
// unit's range stores the number as the configuration's multiple of that
// unit and answers the unit's period code. UI thread only, modal.

#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>

#include <cstdint>

class CNumSpinCtrl;
class QComboBox;
class QLabel;
class QLineEdit;

class CRenYiZhouqi : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kEditId = 1000, kUnitId = 993;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;

    // One unit of the combo, in combo order: minutes, hours, days.
    struct Unit {
        int text;
        int maximum;
        int initial;
        int periodCode;
    };
    static const Unit kUnits[3];

    explicit CRenYiZhouqi(QWidget* parent = nullptr);
    ~CRenYiZhouqi() override;

    // 16, 17 or 15 after OK; 0 before.
    int PeriodCode() const { return m_nPeriodCode; }

    QLineEdit* m_pEdit = nullptr;
    CNumSpinCtrl* m_pSpin = nullptr;
    QComboBox* m_pUnit = nullptr;
    QLabel* m_pLabel = nullptr;
    CPngButtonEx m_ok;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnUnitChanged(int unit);
    void OnOK();

    int m_nPeriodCode = 0;
    QFont m_font;
};
