#include "shell/command_router.h"

void CommandTable::Add(int id, Handler handler, Updater update)
{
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
