/*
 * Keeps one unowned pointer to the registered dialog; a later registration replaces it.
 */
#include "login/network_settings_dialog.h"

namespace {
INetworkSettingsDialog* g_dialog = nullptr;
}

INetworkSettingsDialog* NetworkSettingsDialog() { return g_dialog; }

void SetNetworkSettingsDialog(INetworkSettingsDialog* dialog) { g_dialog = dialog; }
