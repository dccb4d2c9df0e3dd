/*
 * Turns a skin's style sheet and colour ini into one expanded Qt style sheet and sets it on a
 * target widget. A style command or a scheme number is first resolved to two file paths; LoadSkin
 * then reads the sheet, lets ExpandSheet swap in the colours and keeps the result in m_sheet.
 * Loading a skin and choosing the target may happen in either order, because whichever comes
 * second applies the sheet.
 */
#include "shell/skin_manager.h"

#include "app/config/client_config.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct SkinStyleEntry {
    int command;
    const char* sheet;
    const char* ini;
};

// The header's kStyleFirst and kStyleLast bracket these ids, so a row outside that range needs
// them changed as well.
constexpr SkinStyleEntry kSkinStyles[] = {
    {33447, "DeepBeaut.qss", "Normalorange.ini"},   {33448, "LiveXP.qss", "NormalDefault.ini"},
    {33449, "DzVista.qss", "NormalDzVista.ini"},     {33450, "Aquanox.qss", "NormalShallow.ini"},
    {33451, "Vista.qss", "NormalBlack2.ini"},        {33452, "market_Pink.qss", "NormalBlue.ini"},
    {33453, "market_green.qss", "NormalBlue.ini"},
};

// The skin folder may be one the user named: style files are read only when
// they are regular files of a sane size.
constexpr qint64 kMaxSkinFileBytes = 4 * 1024 * 1024;

// Callers must test ok: an unreadable file gives the same empty string as a file without text.
QString ReadSkinFile(const QString& path, bool* ok)
{
    const std::optional<QByteArray> bytes = platform::ReadRegularFile(path, kMaxSkinFileBytes);
    *ok = bytes.has_value();
    return *ok ? QString::fromUtf8(*bytes) : QString();
}

}  // namespace

bool CSkinManager::StyleFiles(int command, QString& sheet, QString& ini)
{
    for (const SkinStyleEntry& e : kSkinStyles)
        if (e.command == command) {
            sheet = StyleFolder() + QString::fromLatin1(e.sheet);
            ini = StyleFolder() + QString::fromLatin1(e.ini);
            return true;
        }
    return false;
}

QString CSkinManager::StyleFolder() { return platform::InstallPath(QStringLiteral("res/toolkit/styles/")); }

QString CSkinManager::SkinFolder()
{
    const QString dir = GetClientConfig()->GetSkinDir();
    if (QDir::isAbsolutePath(dir))
        return QDir::cleanPath(dir) + QLatin1Char('/');
    // cleanPath drops a trailing slash, so one is put back for callers that append a file name
    // directly.
    return QDir::cleanPath(platform::InstallPath(dir)) + QLatin1Char('/');
}

QString CSkinManager::ExpandSheet(const QString& sheet, const QString& iniPath)
{
    // Longer names first, so "@text" never eats the start of "@textHover".
    std::vector<std::pair<QString, QString>> colours;
    bool iniOk = false;
    const QString iniText = ReadSkinFile(iniPath, &iniOk);
    if (iniOk) {
        bool inColours = false;
        for (QString line : iniText.split(QLatin1Char('\n'))) {
            // Trimming also drops the carriage return of a CRLF line, which would otherwise make
            // the section name differ.
            line = line.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inColours = line.compare(QStringLiteral("[colors]"), Qt::CaseInsensitive) == 0;
                continue;
            }
            // Index 0 means an empty name, which would match the bare @ of every token; -1 means
            // there is no '='. A line "text = #FFF" yields the pair "text" and "#FFF".
            const int eq = line.indexOf(QLatin1Char('='));
            if (!inColours || eq <= 0 || line.startsWith(QLatin1Char(';')))
                continue;
            // Only colour values go into the sheet: nothing from the file can
            // add rules of its own.
            static const QRegularExpression kColour(QStringLiteral("^#[0-9A-Fa-f]{3,8}$"));
            const QString value = line.mid(eq + 1).trimmed();
            if (kColour.match(value).hasMatch())
                colours.emplace_back(line.left(eq).trimmed(), value);
        }
    }
    std::sort(colours.begin(), colours.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    QString out = sheet;
    // An accepted value holds only # and hex digits, so a colour already put in cannot be expanded
    // again by a later pair.
    for (const auto& [name, value] : colours)
        out.replace(QLatin1Char('@') + name, value);
    return out;
}

bool CSkinManager::LoadSkin(const QString& sheetPath, const QString& iniPath)
{
    bool ok = false;
    const QString sheet = ReadSkinFile(sheetPath, &ok);
    if (!ok) {
        WriteLogText(1, QStringLiteral("skin: cannot read %1").arg(sheetPath));
        return false;
    }
    // An ini that cannot be read does not fail the load: ExpandSheet then returns the sheet with
    // its tokens as they are.
    m_sheet = ExpandSheet(sheet, iniPath);
    m_path = sheetPath;
    if (m_target)
        m_target->setStyleSheet(m_sheet);
    return true;
}

bool CSkinManager::LoadSchemeSkin(int scheme)
{
    QString name, file, ini;
    GetClientConfig()->GetSkinEntry(scheme, name, file, ini);
    if (file.isEmpty()) {
        WriteLogText(1, QStringLiteral("skin: no entry %1").arg(scheme));
        return false;
    }
    const QString folder = SkinFolder();
    return LoadSkin(folder + file, folder + ini);
}

bool CSkinManager::LoadStyle(int command)
{
    QString sheet, ini;
    return StyleFiles(command, sheet, ini) && LoadSkin(sheet, ini);
}

// Without a loaded sheet the new target keeps the styling it has. The former target is not reset.
void CSkinManager::SetTarget(QWidget* target)
{
    m_target = target;
    if (m_target && !m_sheet.isEmpty())
        m_target->setStyleSheet(m_sheet);
}

CSkinManager* GetSkinManager()
{
    static CSkinManager manager;
    return &manager;
}
