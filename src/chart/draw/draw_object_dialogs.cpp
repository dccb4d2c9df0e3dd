/*
 * Keeps one unowned pointer to the registered dialogs and forwards both requests to it, answering
 * false with the values untouched while it is null.
 */
#include "chart/draw/draw_object_dialogs.h"

namespace {

IDrawObjectDialogs* g_dialogs = nullptr;

}  // namespace

void RegisterDrawObjectDialogs(IDrawObjectDialogs* dialogs) { g_dialogs = dialogs; }

bool RunDrawTextDialog(QWidget* owner, DrawTextDialogValues& values)
{
    return g_dialogs && g_dialogs->InputText(owner, values);
}

bool RunDrawPropertiesDialog(QWidget* owner, DrawPropertiesDialogValues& values)
{
    return g_dialogs && g_dialogs->EditProperties(owner, values);
}
