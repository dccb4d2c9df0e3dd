#pragma once
// Rules the settings windows share: they open centred over their owner's
// window (the screen without a visible owner), Enter and Escape never close
// them, and their buttons' text is black on the white theme, white on the
// dark one. UI thread only.
#include "platform/colorref.h"

class CPngButtonEx;
class QFont;
class QKeyEvent;
class QWidget;

void CentreOverOwner(QWidget* window);
// Centred over the owner, shown, raised and activated.
void ShowCentredOverOwner(QWidget* window);
// Centres the window on its first show only; `centred` remembers it.
void CentreOverOwnerOnce(QWidget* window, bool& centred);
// True (and the event taken) for Enter and Escape.
bool SwallowCloseKey(QKeyEvent* event);

// A settings button's text colour on the white (else the dark) theme.
COLORREF SettingsButtonTextColour(bool whiteTheme);
// The dialog buttons' skin with the current theme's text colour over it.
void ApplySettingsButtonSkin(const QFont* font, CPngButtonEx* button);
