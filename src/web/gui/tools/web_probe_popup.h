#pragma once
// The web probe's popup mode: the logged-in module's hub joins the dealer's
// message server with a token from the web login, the dealer's admin
// interface pushes a notice, and the real popup shows it; prints its
// caption, title and three lines, --shot saves the window.
#include <QString>

class NoticePopupHost;

int RunPopupProbe(const QString& dealerDir, const QString& account, const QString& password, int language,
                  NoticePopupHost& popups, const QString& shot);
