#include "ui/controls/window_stays_on_top.h"

#include <QWidget>

void SetStaysOnTop(QWidget* window, bool on)
{
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setVisible(shown);  // changing the flag hides the window
}
