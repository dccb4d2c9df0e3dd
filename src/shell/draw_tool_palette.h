#pragma once
// The floating drawing-tool palette: 29 tool buttons three wide, each posting
// its command (699-726, 729) to the frame as WM_COMMAND. One per process; the
// main view shows and hides it. Closing it clears the main view's
// palette-shown flag. WM_USER+3 (wParam 719, lParam 1/0) checks or clears
// the astronomical-marks button.
#include "platform/window_message.h"

#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

// The module text of a drawing tool's tip; 0 for ids without one (727, 728
// and ids outside the palette).
int DrawToolTipTextId(int commandId);
// The palette's buttons in order.
const std::vector<int>& DrawToolCommands();

class CDrawToolPalette : public platform::MessageWindow<QWidget> {
    Q_OBJECT
public:
    // From the chart view: wParam the button (719), lParam 1 checked, 0 not.
    static constexpr uint32_t kCheckButton = platform::WM_USER + 3;
    static constexpr int kColumns = 3;
    static constexpr int kButtonSize = 24;

    // target receives the commands; onClosed runs when the user closes it.
    CDrawToolPalette(QWidget* frame, QObject* target, std::function<void()> onClosed);

    // Caption (always module text 2046) and tips in the current language.
    void Retranslate();
    QToolButton* Button(int commandId) const;
    // The palette's place: (screen width - 400, screen height / 4).
    void PlaceOnScreen();

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QObject* m_target;
    std::function<void()> m_onClosed;
    std::vector<QToolButton*> m_buttons;
};
