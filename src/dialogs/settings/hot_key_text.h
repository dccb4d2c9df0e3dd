#pragma once
// The rules a typed hot-key text must meet before the hot-key table takes
// it: a modifier (CTRL, ALT or SHIFT) with one letter, digit or F1-F12; F1-F12
// or ESC alone; or one letter or digit followed by "+ENTER". Accepted texts
// come back in the form the key dispatch builds and the keyboard wizard
// searches, so a stored key is found when pressed. Qt Core only.

#include <QString>

// True when text passes (empty passes: no key for that function); out is
// then the stored form. out is left alone on a refusal.
bool NormalizeHotKeyText(const QString& text, QString& out);
