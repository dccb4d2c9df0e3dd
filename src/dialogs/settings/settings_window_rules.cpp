/*
 * Shared behaviour of the settings windows: where they open, which keys they swallow and how their
 * buttons are coloured. The functions keep no state of their own, and the once-only centring
 * relies on a flag its caller holds.
 */
#include "dialogs/settings/settings_window_rules.h"

#include "app/config/user_usage_habit.h"
#include "ui/controls/png_button.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

void CentreOverOwner(QWidget* window)
{
    QRect area;
    if (QWidget* owner = window->parentWidget(); owner && owner->window()->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An owner frame at (100, 100) of 800 x 600 has its centre at (499, 399), so a 400 x 300
    // window moves to (299, 249).
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void ShowCentredOverOwner(QWidget* window)
{
    CentreOverOwner(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void CentreOverOwnerOnce(QWidget* window, bool& centred)
{
    if (centred)
        return;
    // Later calls leave the window where the user has moved it.
    centred = true;
    CentreOverOwner(window);
}

bool SwallowCloseKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting keeps Qt from passing the key on to the parent widget.
        event->accept();
        return true;
    default:
        return false;
    }
}

COLORREF SettingsButtonTextColour(bool whiteTheme)
{
    return whiteTheme ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

void ApplySettingsButtonSkin(const QFont* font, CPngButtonEx* button)
{
    ApplyPngButtonSkin(font, button);
    // Set after the shared skin, so that this colour is the one that stays.
    button->m_crText = SettingsButtonTextColour(GetUserUsageHabit()->m_nTheme != 0);
}
