#pragma once
// The whole terminal's commands as data: every command a shipped menu, the
// tool bar, the top strip, a hot key or a context menu of the quote list,
// chart or trade panel offers, with what must follow when a user gives it.
// The loader reads the command ids from the shipped resources, so a command
// added there without a row here fails the table's test.
#include <QString>

#include <vector>

namespace terminal_commands {

// Where an id lives: WM_COMMAND ids (menus, tool bar, context menus), hot-key
// function numbers, and the top strip's button ids.
enum class Source { Command, HotKey, TopStrip };

enum class Follows {
    Window,   // a window of the class named in `what` shows
    Page,     // the active pane becomes the view class named in `what`
    File,     // a file appears in the data folder named in `what`
    Dealer,   // a request goes to the dealer (`what` says which)
    Link,     // a link goes to the desktop's opener
    State,    // the workspace state named in `what` changes
    SameAs,   // a hot key: what its command (`sameAs`) does
    Nothing,  // nothing on this platform; `what` says why
};

struct CommandRow {
    Source source;
    int id;
    Follows follows;
    const char* what;
    // The English caption every menu item of the command shows (texts of
    // other languages are checked through the item's text id); null where
    // the item has no caption of its own in the resources.
    const char* caption = nullptr;
    int sameAs = 0;
    // A known fault that another change mends: the row states what must
    // follow; the walk reports the fault instead of passing over it.
    const char* knownFault = nullptr;
    // A row for the ids id..rangeEnd that menus add at run time (saved
    // layouts, indicators); 0: the one id.
    int rangeEnd = 0;
    // Why the command walk does not give this command (another test does, or
    // nothing on the walk's screen offers it); null: the walk must reach it.
    const char* notWalked = nullptr;
};

const std::vector<CommandRow>& CommandRows();
// The row of the id, else of the run-time range that holds it; null when none.
const CommandRow* FindRow(Source source, int id);

// One command as a resource offers it.
struct ShippedCommand {
    Source source;
    int id;
    int textId = 0;  // the caption's text id; 0: the caption is set at run time
    QString where;   // "menu 129 > 61110", "tool bar button 3 of ruriddemo.ini", ...
};

// Menus of the menu files the walk does not cover, with why; any other menu
// is read.
struct SkippedMenu {
    int id;
    const char* reason;
};
const std::vector<SkippedMenu>& SkippedMenus();

// Every command the installation's resources offer: the menus of
// res/lang/menus-*.txt, the tool-bar buttons of the shipped server files
// (config/rurid{demo,real}.ini), the default hot keys, the top strip's
// buttons and the trade panel's row menus. *errors gets what could not be
// read (a missing file, a menu file with a syntax fault).
std::vector<ShippedCommand> LoadShippedCommands(const QString& installDir, QStringList* errors);

// Popup titles of the menu files with their text ids, in order of the file.
struct ShippedPopup {
    int menuId;
    int textId;
    bool topLevel;  // a title of the menu bar (menu 129 and the analysis popup of 178)
};
std::vector<ShippedPopup> LoadShippedPopups(const QString& installDir, QStringList* errors);

// A caption as the user reads it: the accelerator marks and the hot-key
// column after a tab removed, blanks trimmed.
QString PlainCaption(const QString& text);

const char* FollowsName(Follows follows);

}  // namespace terminal_commands
