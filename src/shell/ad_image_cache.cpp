/*
 * Looks up the advertisement of a position in two in-memory tables and turns its record into
 * display text, a checked link and a local file path. GetAd drives this: it picks the table, takes
 * the first record and passes its fields through IsWebLink and FileName. The login switch is
 * separate: ReadLoginEnable stores it in a file-level flag, which LoginSourceEnabled returns
 * without reading the configuration again.
 */
#include "shell/ad_image_cache.h"

#include "app/config/client_config.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// Stays false until ReadLoginEnable has run.
bool g_loginSourceEnabled = false;
}  // namespace

void CAdImageCache::SetTables(Table a, Table b)
{
    m_tableA = std::move(a);
    m_tableB = std::move(b);
}

QString CAdImageCache::Folder() { return platform::DataDir() + QStringLiteral("ad/"); }

QString CAdImageCache::FileName(int position, int demo, const QByteArray& imageAddress)
{
    // The server's address never reaches the path: it only picks one of our
    // extensions, so "x.png/../../f" still names a file inside the folder.
    QString extension = QStringLiteral("png");
    // "a/b.JPG" gives "jpg", so position 101 on demo becomes "101(demo).jpg"; "x.png?v=2" gives
    // "png?v=2", which matches no entry and leaves the default.
    const int dot = imageAddress.lastIndexOf('.');
    if (dot >= 0) {
        const QString suffix = QString::fromLatin1(imageAddress.mid(dot + 1)).toLower();
        for (const char* allowed : {"png", "gif", "jpg", "bmp"})
            if (suffix == QLatin1String(allowed))
                extension = suffix;
    }
    if (position == kTopStripPosition && demo == 1)
        return QStringLiteral("%1(demo).%2").arg(position).arg(extension);
    return QStringLiteral("%1.%2").arg(position).arg(extension);
}

bool CAdImageCache::IsWebLink(const QByteArray& link)
{
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(QString::fromUtf8(link).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool CAdImageCache::IsInFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir(Folder()).absolutePath();
    // Compares the parent directory as a path, so a file in a subfolder is refused and the file
    // need not exist.
    return QFileInfo(path).absoluteDir().absolutePath() == folder;
}

void CAdImageCache::GetAd(int position, int demo, QString& text, QString& link, QString& path) const
{
    QDir().mkpath(Folder());
    const Table& table = (position != kLoginPosition && demo == 1) ? m_tableB : m_tableA;
    const auto it = table.find(position);
    if (it == table.end() || it->second.empty())
        return;
    const AdRecord& first = it->second.front();
    text = QString::fromUtf8(first.text);
    link = IsWebLink(first.link) ? QString::fromUtf8(first.link).trimmed() : QString();
    path = Folder() + FileName(position, demo, first.imageAddress);
}

CAdImageCache* GetAdImageCache()
{
    static CAdImageCache cache;
    return &cache;
}

bool ReadLoginEnable()
{
    CClientConfig config;
    g_loginSourceEnabled = config.ReadInt(QStringLiteral("source"), QStringLiteral("LoginEnable"), 0) != 0;
    return g_loginSourceEnabled;
}

bool LoginSourceEnabled() { return g_loginSourceEnabled; }
