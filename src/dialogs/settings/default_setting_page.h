#pragma once
// The default-setting page: the skin, the number of charts of the default
// page and the rise/fall colours, chosen by pictures. One class serves the
// system settings dialog's first tab (popup flag 0, a child window) and the
// first-login popup (flag 1: frameless, moved by its body, with its own
// confirm button). Enter and Escape never close it. UI thread only.

#include "platform/colorref.h"
#include "platform/window_message.h"
#include "ui/controls/press_to_move.h"

#include <QDialog>
#include <QFont>
#include <QPoint>

#include <array>

class CPngButtonEx;
class CPngCheckBox;

class CDlgDefaultSetting : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kFirstBoxId = 4001;  // 4001-4007: white, dark, 1, 2, 4 charts, rise red, fall red
    static constexpr int kBoxCount = 7;
    static constexpr int kConfirmId = 4100;
    static constexpr uint32_t kFirstChoiceMessage = platform::WM_USER + 301;
    static constexpr uint32_t kConfirmMessage = platform::WM_USER + 400;
    static constexpr int kWidth = 400, kHeight = 240;

    explicit CDlgDefaultSetting(QWidget* parent = nullptr, int popup = 0);
    ~CDlgDefaultSetting() override;

    // Stores the three choices, switches the skin and, with a visible main
    // window, applies the colour scheme; the popup then closes with OK.
    int ApplySettings();

    bool IsPopup() const { return m_nPopup != 0; }
    // The check box of a control id (4001-4007), or null.
    CPngCheckBox* Box(int id) const;
    CPngButtonEx* ConfirmButton() const { return m_confirm; }
    // The chart mode the boxes choose: 0, 1, 2 for one, two, four charts.
    int ChosenChartMode() const;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void OnChoice(int id);
    void OnConfigNotice();
    bool IsOnControl(const QPoint& pos) const;

    int m_nPopup = 0;
    QFont m_font;
    std::array<CPngCheckBox*, kBoxCount> m_boxes{};
    CPngButtonEx* m_confirm = nullptr;
    PressToMove m_mover;
    bool m_bCentred = false;
};

// The first-login form: the same page with the popup flag set.
class CDlgDefaultSettingFirst : public CDlgDefaultSetting {
public:
    explicit CDlgDefaultSettingFirst(QWidget* parent = nullptr) : CDlgDefaultSetting(parent, 1) {}
};
