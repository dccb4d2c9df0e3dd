#pragma once
// The web login inputs of the logged-in trade account, shared by the message
// centre and the report window. UI thread only.

#include "web/web_login.h"

class CConfig;

// The account of the trade store, the password the trading module's login
// window keeps (the trade store wipes its own after the login) and the rest
// from the configuration. The caller wipes the password once used.
weblogin::LoginInputs CurrentWebLoginInputs(const CConfig& config, int languageIndex);
// Overwrites the password's characters, then empties it.
void WipeLoginPassword(weblogin::LoginInputs& in);
