/*
 * Parses menu description files into trees of items and keeps the finished menus by id. AddFolder
 * and AddFile end up in AddText, which reads line by line and tracks the open menu and popups on a
 * stack. A menu enters the set only when its own "end" is reached, so a syntax error loses the
 * menu being read but not those finished before it. Captions are looked up while parsing, so the
 * text table must be filled beforehand.
 */
#include "libs/langtext/lang_menu.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

bool LangMenuSet::AddText(const QString& content, const TextTable& texts, QString* error)
{
    static const QRegularExpression kBlanks(QStringLiteral("[ \\t]+"));
    // Stack of open item lists; the bottom one belongs to the current menu.
    LangMenu current;
    // The pointers stay valid because only the innermost open list grows: an outer vector gets no
    // new element, and so cannot move its items, until the popups inside it are closed.
    std::vector<std::vector<LangMenuItem>*> stack;
    const auto fail = [&](int line, const QString& what) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return false;
    };
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(kBlanks, Qt::SkipEmptyParts);
        const QString& word = f[0];
        bool ok1 = true, ok2 = true;
        if (word == QLatin1String("menu")) {
            if (!stack.empty() || f.size() != 2)
                return fail(i + 1, QStringLiteral("menu inside a menu or without an id"));
            current = LangMenu();
            current.id = f[1].toInt(&ok1);
            if (!ok1)
                return fail(i + 1, QStringLiteral("bad menu id"));
            stack.push_back(&current.items);
        } else if (stack.empty()) {
            return fail(i + 1, QStringLiteral("'%1' outside a menu").arg(word));
        } else if (word == QLatin1String("popup")) {
            if (f.size() != 2)
                return fail(i + 1, QStringLiteral("popup needs a text id"));
            LangMenuItem item;
            item.kind = LangMenuItem::Popup;
            // toInt gives 0 for a bad number, so the lookup may run with id 0; the item is then
            // discarded by the check below.
            item.text = texts.Text(f[1].toInt(&ok1));
            if (!ok1)
                return fail(i + 1, QStringLiteral("bad text id"));
            stack.back()->push_back(std::move(item));
            // Later lines go into the children of the popup just added, up to its "end".
            stack.push_back(&stack.back()->back().children);
        } else if (word == QLatin1String("item")) {
            if (f.size() != 3)
                return fail(i + 1, QStringLiteral("item needs a command id and a text id"));
            LangMenuItem item;
            item.commandId = f[1].toInt(&ok1);
            item.text = texts.Text(f[2].toInt(&ok2));
            if (!ok1 || !ok2)
                return fail(i + 1, QStringLiteral("bad number"));
            stack.back()->push_back(std::move(item));
        } else if (word == QLatin1String("separator")) {
            LangMenuItem item;
            item.kind = LangMenuItem::Separator;
            stack.back()->push_back(std::move(item));
        } else if (word == QLatin1String("end")) {
            stack.pop_back();
            // Popping the last list closes the menu itself. A menu with an id already in the set
            // replaces the older one.
            if (stack.empty())
                m_menus[current.id] = std::move(current);
        } else {
            return fail(i + 1, QStringLiteral("unknown word '%1'").arg(word));
        }
    }
    if (!stack.empty())
        return fail(static_cast<int>(lines.size()), QStringLiteral("missing 'end'"));
    return true;
}

bool LangMenuSet::AddFile(const QString& path, const TextTable& texts, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    return AddText(QString::fromUtf8(f.readAll()), texts, error);
}

// Counts the files parsed without an error. A failing file is not counted, though its finished
// menus stay; with name order, a later file wins for a repeated menu id.
int LangMenuSet::AddFolder(const QString& dir, const TextTable& texts)
{
    const QStringList files = QDir(dir).entryList({QStringLiteral("menus-*.txt")}, QDir::Files, QDir::Name);
    int n = 0;
    for (const QString& name : files)
        n += AddFile(QDir(dir).filePath(name), texts) ? 1 : 0;
    return n;
}

const LangMenu* LangMenuSet::Find(int id) const
{
    const auto it = m_menus.find(id);
    return it == m_menus.end() ? nullptr : &it->second;
}
