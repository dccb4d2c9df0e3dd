#pragma once
// The busy page's file under htmlpage/: one per skin and language, so the
// waiting text reads in the chosen language only.

#include <QString>

// language: 0 simplified Chinese, 1 traditional Chinese, 2 English.
inline QString BusyPageName(bool white, int language)
{
    const QString suffix = language == 2 ? QStringLiteral("_en") : language == 1 ? QStringLiteral("_tr") : QString();
    return QStringLiteral("busy") + suffix + (white ? QStringLiteral("_white") : QString()) + QStringLiteral(".html");
}
