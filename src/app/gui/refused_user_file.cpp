#include "app/gui/refused_user_file.h"

#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "app/xml/xml_document.h"
#include "platform/file_aside.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

constexpr int kTextKeptAside = 4707;
constexpr int kTextNotKeptAside = 4708;

QSet<QString>& HeldFiles()
{
    static QSet<QString> held;
    return held;
}

bool& UserTold()
{
    static bool told = false;
    return told;
}

// After the load that found the file: a box opened inside a chart's load
// or paint would run the event loop under it.
void TellUserOnce(const QString& text)
{
    if (UserTold())
        return;
    UserTold() = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [text] {
        if (IMessageBoxService* box = GetAppServices().messageBox)
            box->DoModal(text, QString(), 0, nullptr, QString(), QString());
    });
}

}  // namespace

bool KeepRefusedUserFile(const QString& path)
{
    if (HeldFiles().contains(path))
        return false;
    const QString aside = platform::SetFileAside(path);
    if (!aside.isEmpty()) {
        WriteLog(1, "user file %s refused, kept aside as %s", qPrintable(path), qPrintable(aside));
        TellUserOnce(LoadLangString(kTextKeptAside) + QDir::toNativeSeparators(aside));
        return true;
    }
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    HeldFiles().insert(path);
    WriteLog(1, "user file %s refused and cannot be moved aside; not saved over", qPrintable(path));
    TellUserOnce(LoadLangString(kTextNotKeptAside) + QDir::toNativeSeparators(path));
    return false;
}

bool IsUserFileHeld(const QString& path)
{
    return HeldFiles().contains(path);
}

bool ReadUserXmlFile(CXmlDocument& doc, const QString& path)
{
    if (ReadXmlTextFile(doc, nullptr, path))
        return true;
    // There but refused: a folder, a pipe, a device, too long, unreadable.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        KeepRefusedUserFile(path);
    return false;
}

void KeepUserXmlFileWithoutElements(const CXmlDocument& doc, const QString& path)
{
    const QString text = doc.GetDoc();
    QStringView rest = QStringView(text).trimmed();
    if (rest.startsWith(u"<?xml")) {
        const qsizetype end = rest.indexOf(u"?>");
        rest = end < 0 ? QStringView() : rest.mid(end + 2).trimmed();
    }
    if (!rest.isEmpty())
        KeepRefusedUserFile(path);
}

void ResetRefusedUserFilesForTesting()
{
    HeldFiles().clear();
    UserTold() = false;
}
