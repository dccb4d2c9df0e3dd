#pragma once
// The settings gallery against a running dealer: the market-data store bound
// to the dealer whose folder holds ports.json, the trading module logged in
// when an account is given, and the renderers of the dealer pages run over
// that one session. UI thread only.

#include "data/headless_store_session.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ToolTradeSession;

struct SettingsDealerOptions {
    QString dealerDir;
    QString account;
    QString password;
    QString outDir;
};

// --dealer, --account, --password and --out of the command line; false
// without --dealer.
bool ParseSettingsDealerOptions(SettingsDealerOptions& options);

class SettingsDealerSession {
public:
    SettingsDealerSession();
    ~SettingsDealerSession();
    SettingsDealerSession(const SettingsDealerSession&) = delete;
    SettingsDealerSession& operator=(const SettingsDealerSession&) = delete;

    // Binds the store and waits for the dictionary; logs in when the options
    // name an account. False with error set.
    bool Open(const SettingsDealerOptions& options, QString& error);
    bool LoggedIn() const { return m_trade != nullptr; }

private:
    // Declared in this order so the module logs out before the store's
    // callbacks stop.
    headless::StoreSession m_store;
    std::unique_ptr<ToolTradeSession> m_trade;
};

// Writes a renderer's pictures under outDir and prints what a person checks;
// 0 on success.
using SettingsDealerRenderer = std::function<int(SettingsDealerSession& session, const QString& outDir)>;

// Opens one session and runs every renderer over it; the first failure's code.
int RunSettingsDealerPages(const SettingsDealerOptions& options, const std::vector<SettingsDealerRenderer>& renderers);
