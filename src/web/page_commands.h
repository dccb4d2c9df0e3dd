#pragma once
// The addresses the page dialogs' own pages use for their commands (close
// the dialog, an in-page action, a category switch). A scheme of our own:
// no browser or server answers it, so a command link never leaves the
// dialog even when a page is opened elsewhere.

#include <QLatin1String>
#include <QString>
#include <QUrl>

namespace pagecmd {

inline constexpr QLatin1String kCloseAddress("page-command:close");
inline constexpr QLatin1String kInternalAddress("page-command:internal");
inline constexpr QLatin1String kTypeAddress("page-command:type");

// The address names this command: the same text, its case ignored, a query
// or fragment after it allowed.
inline bool Is(const QString& address, QLatin1String command)
{
    if (!address.startsWith(command, Qt::CaseInsensitive))
        return false;
    if (address.size() == command.size())
        return true;
    const QChar next = address.at(command.size());
    return next == QLatin1Char('?') || next == QLatin1Char('#');
}
inline bool Is(const QUrl& url, QLatin1String command)
{
    return Is(url.toString(), command);
}

// Any of the three.
inline bool IsCommand(const QString& address)
{
    return Is(address, kCloseAddress) || Is(address, kInternalAddress) || Is(address, kTypeAddress);
}
inline bool IsCommand(const QUrl& url)
{
    return IsCommand(url.toString());
}

}  // namespace pagecmd
