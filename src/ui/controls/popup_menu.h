#pragma once
// CPopupMenu: the one menu model of the program. A tree of items (commands,
// separators, sub-menus) with check, grey and item data, edited by position
// or by command id the way the windows' menus are, built empty or from a
// language menu, and shown as a QMenu (or filled into the title bar's
// QMenuBar). A chosen item posts WM_COMMAND with its id to the owner.
// UI thread only.

#include "libs/langtext/lang_menu.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QObject;

// A name (a formula, product, block, layout or dealer's caption) as a menu
// shows it: "&" doubled, so it is no mnemonic, and a control character a
// blank, so a tab opens no shortcut column.
QString MenuTextOfName(const QString& name);

class CPopupMenu {
public:
    static constexpr uint32_t kWmCommand = 0x0111;

    // An item text that is a name, shown as it stands (MenuTextOfName); the
    // model keeps the name itself.
    struct Name {
        QString text;
    };

    struct Item {
        enum Kind { Command, Separator, Popup } kind = Command;
        int id = 0;
        QString text;
        bool isName = false;  // text is a name, never read for a mnemonic
        bool checked = false;
        bool enabled = true;
        intptr_t data = 0;
        QImage bitmap;  // shown beside the text, checked or not; null: none
        std::unique_ptr<CPopupMenu> sub;  // Popup only
    };

    CPopupMenu() = default;
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;
    // A deep copy (the analysis menu keeps the loaded one aside).
    std::unique_ptr<CPopupMenu> Clone() const;
    // The language menu's items (their texts already in its language).
    static std::unique_ptr<CPopupMenu> FromLangMenu(const LangMenu& menu);
    static std::unique_ptr<CPopupMenu> FromLangItems(const std::vector<LangMenuItem>& items);

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const Item* ItemAt(int pos) const;
    Item* ItemAt(int pos);

    void AppendItem(int id, const QString& text, intptr_t data = 0);
    void AppendItem(int id, const Name& name, intptr_t data = 0);
    void AppendSeparator();
    CPopupMenu* AppendPopup(const QString& text, std::unique_ptr<CPopupMenu> sub = {});
    CPopupMenu* AppendPopup(const Name& name, std::unique_ptr<CPopupMenu> sub = {});
    // pos past the end appends. False for a negative pos.
    bool InsertItem(int pos, int id, const QString& text);
    CPopupMenu* InsertPopup(int pos, const QString& text, std::unique_ptr<CPopupMenu> sub);
    CPopupMenu* InsertPopup(int pos, const Name& name, std::unique_ptr<CPopupMenu> sub);
    // Removes the item; a sub-menu there is deleted. False when out of range.
    bool RemoveAt(int pos);
    // Takes the sub-menu at pos out with its item; null when that is none.
    std::unique_ptr<CPopupMenu> DetachAt(int pos);
    // Removes every item of that id here and in the sub-menus; the count.
    int RemoveCommand(int id);
    // Replaces the item at pos by a popup with the title (sub empty: a new
    // empty one); the popup.
    CPopupMenu* ReplaceWithPopup(int pos, const QString& text, std::unique_ptr<CPopupMenu> sub = {});
    void Clear() { m_items.clear(); }

    CPopupMenu* SubMenu(int pos) const;
    int CommandAt(int pos) const;  // 0 for a separator, a popup or out of range
    QString TextAt(int pos) const;
    bool SetTextAt(int pos, const QString& text);
    bool SetCommandAt(int pos, int id);
    bool CheckAt(int pos, bool on);
    bool EnableAt(int pos, bool on);
    bool IsCheckedAt(int pos) const;
    bool IsEnabledAt(int pos) const;

    // The first item of the id here or in a sub-menu (depth first).
    struct Found {
        CPopupMenu* menu = nullptr;
        int pos = -1;
        explicit operator bool() const { return menu != nullptr; }
    };
    Found FindCommand(int id) const;
    bool HasCommand(int id) const { return bool(FindCommand(id)); }
    // On every item of the id; false when none has it.
    bool CheckCommand(int id, bool on);
    bool EnableCommand(int id, bool on);
    bool SetCommandText(int id, const QString& text);
    bool SetCommandData(int id, intptr_t data);
    intptr_t CommandData(int id) const;
    bool SetCommandBitmap(int id, const QImage& bitmap);
    bool IsCommandChecked(int id) const;
    bool IsCommandEnabled(int id) const;

    // Every item of the tree, sub-menus after their own item.
    void ForEachItem(const std::function<void(Item&)>& fn);
    int TotalItemCount() const;

    // Before a menu opens each command asks this for its state (enabled and
    // checked start at the model's own values).
    using StateQuery = std::function<void(int id, bool& enabled, bool& checked)>;
    // Fills the Qt menu (emptied first); chosen items post WM_COMMAND to the
    // owner.
    void FillQMenu(QMenu* menu, QObject* owner, const StateQuery& state = {}) const;
    // The top-level popups as the bar's menus.
    void FillMenuBar(QMenuBar* bar, QObject* owner, const StateQuery& state = {}) const;

    // Shows the menu at the point and waits for a choice: with returnCommand
    // the chosen id comes back and nothing is posted; otherwise it is posted
    // to the owner as WM_COMMAND and returned too. 0 when nothing was chosen.
    int Track(const QPoint& globalPos, QObject* owner, bool returnCommand, const StateQuery& state = {}) const;
    // Tests: Track asks this instead of opening a menu; an empty function
    // restores the real menu.
    using TrackHook = std::function<int(const CPopupMenu& menu)>;
    static void SetTrackHookForTesting(TrackHook hook);

private:
    std::vector<Item> m_items;
};
