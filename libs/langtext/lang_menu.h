#pragma once
// Menus of a language, read from "menus-*.txt" files under res/lang/. One
// structure serves every language: item captions are module text ids, so the
// menu shows the texts of the language it was loaded for.
//
//   menu <menu id>            starts a menu (top level)
//   popup <text id>           starts a sub-menu inside the current one
//   item <command id> <text id>
//   separator
//   end                       closes the innermost menu or popup
//
// Fields are separated by blanks or tabs; '#' starts a comment line.

#include "libs/langtext/text_table.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

struct LangMenuItem {
    enum Kind { Command, Separator, Popup } kind = Command;
    int commandId = 0;
    QString text;
    std::vector<LangMenuItem> children;  // Popup only
};

struct LangMenu {
    int id = 0;
    std::vector<LangMenuItem> items;
};

class LangMenuSet {
public:
    // Parses one file; texts are looked up in `texts`. False on a syntax
    // error (the menus parsed before it stay); *error says where.
    bool AddText(const QString& content, const TextTable& texts, QString* error = nullptr);
    bool AddFile(const QString& path, const TextTable& texts, QString* error = nullptr);
    int AddFolder(const QString& dir, const TextTable& texts);

    const LangMenu* Find(int id) const;
    int Size() const { return static_cast<int>(m_menus.size()); }

private:
    std::map<int, LangMenu> m_menus;
};
