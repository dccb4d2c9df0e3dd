/*
 * Hands out the registered dialogs, held without ownership, or a static placeholder before that.
 */
#include "shell/shell_dialogs.h"

namespace {
IShellDialogs* g_dialogs = nullptr;
}

IShellDialogs* GetShellDialogs()
{
    static PlaceholderShellDialogs placeholder;
    return g_dialogs ? g_dialogs : &placeholder;
}

void SetShellDialogs(IShellDialogs* dialogs)
{
    g_dialogs = dialogs;
}
