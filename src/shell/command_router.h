#pragma once
// One route for every command id (the wParam of WM_COMMAND): menus, the tool
// bar, the drawing-tool palette, the floating tool bar and hot keys all post
// WM_COMMAND to the frame, which asks this router. The frame's table is asked
// first, then the main view's; the first that holds the id handles it.
// Menus ask the update callbacks before they open.
#include <functional>
#include <unordered_map>

class QMenu;
class QObject;

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CommandTable {
public:
    using Handler = std::function<void(int id)>;
    using Updater = std::function<void(int id, CommandState& state)>;

    void Add(int id, Handler handler, Updater update = {});
    void AddRange(int first, int last, const Handler& handler, const Updater& update = {});
    void Remove(int id) { m_entries.erase(id); }
    bool Has(int id) const { return m_entries.count(id) != 0; }
    // False when the id is not in the table.
    bool Run(int id) const;
    bool Update(int id, CommandState& state) const;

private:
    struct Entry {
        Handler handler;
        Updater update;
    };
    std::unordered_map<int, Entry> m_entries;
};

class CommandRouter {
public:
    CommandTable& FrameTable() { return m_frame; }
    CommandTable& ViewTable() { return m_view; }
    // False when neither table knows the id.
    bool Route(int id) const;
    // Enabled and unchecked for an id without an update callback; disabled for
    // an id no table knows, so a menu never offers a dead command.
    CommandState State(int id) const;

    // A menu whose actions carry their command id (QAction::data): before it
    // opens each action takes its state; a chosen one posts WM_COMMAND to the
    // target. Submenus are bound as they are added before this call.
    void BindMenu(QMenu* menu, QObject* target) const;

private:
    CommandTable m_frame;
    CommandTable m_view;
};
