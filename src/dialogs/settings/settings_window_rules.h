#pragma once
// Rules the settings windows share: they open centred over their owner's
// window (the screen without a visible owner), and Enter and Escape never
// close them. UI thread only.

class QKeyEvent;
class QWidget;

void CentreOverOwner(QWidget* window);
// Centres the window on its first show only; `centred` remembers it.
void CentreOverOwnerOnce(QWidget* window, bool& centred);
// True (and the event taken) for Enter and Escape.
bool SwallowCloseKey(QKeyEvent* event);
