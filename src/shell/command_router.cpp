/*
 * Maps command ids to callbacks and asks two tables in a fixed order, for running a command as
 * well as for its menu state. A bound menu pulls its state from the tables each time it opens and
 * sends a choice back as a posted message, so the handler does not run inside the menu's signal.
 */
#include "shell/command_router.h"

#include "app/gui/keyboard_dispatch.h"
#include "platform/window_message.h"

#include <QMenu>
#include <QPointer>

void CommandTable::Add(int id, Handler handler, Updater update)
{
    // Adding an id again replaces both of its callbacks.
    m_entries[id] = Entry{std::move(handler), std::move(update)};
}

void CommandTable::AddRange(int first, int last, const Handler& handler, const Updater& update)
{
    for (int id = first; id <= last; ++id)
        Add(id, handler, update);
}

bool CommandTable::Run(int id) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    // An entry without a handler still counts as found, so the search ends here and the view's
    // table is not asked.
    if (it->second.handler)
        it->second.handler(id);
    return true;
}

bool CommandTable::Update(int id, CommandState& state) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    if (it->second.update)
        it->second.update(id, state);
    return true;
}

bool CommandRouter::Route(int id) const { return m_frame.Run(id) || m_view.Run(id); }

CommandState CommandRouter::State(int id) const
{
    CommandState state;
    if (!m_frame.Update(id, state) && !m_view.Update(id, state))
        state.enabled = false;
    return state;
}

void CommandRouter::BindMenu(QMenu* menu, QObject* target) const
{
    // The lambda keeps a plain pointer to this router, so the router must outlive the menu.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        for (QAction* action : menu->actions()) {
            bool ok = false;
            const int id = action->data().toInt(&ok);
            // Separators and other actions without a number, and actions that open a submenu, keep
            // their own state.
            if (!ok || action->menu())
                continue;
            const CommandState state = State(id);
            action->setEnabled(state.enabled);
            if (action->isCheckable())
                action->setChecked(state.checked);
        }
    });
    QObject::connect(menu, &QMenu::triggered, menu, [target = QPointer<QObject>(target)](QAction* action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && target)
            platform::PostWindowMessage(target, appmsg::WM_COMMAND, platform::WPARAM(id));
    });
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu())
            BindMenu(sub, target);
}
