#pragma once
// Remembered accounts (UserData/User.ini) and the per-user files CConfig
// reads and writes (UserData/<user>/UserDataInfo.ini, OrderInfo.ini,
// setting.ini [DefaultIndent]). Everything lives under the data directory.
//
// Passwords never go to User.ini: they are kept in the secret store
// (app/secrets/secret_store.h) under the account's name; `encrypt<i>` stays
// empty. An older file's non-empty `encrypt<i>` is moved to the store once.

#include <QString>

#include <cstdint>
#include <vector>

struct AccountRecord {
    QString name;
    int check = 0;        // remember password
    int lang = 0;
    int style = 0;
    int64_t lastTime = 0; // seconds since 1970 (UTC)
    QString encrypt;      // password form from the secret store (never from User.ini)
};

// "UserData/User.ini" under the data directory.
QString UserIniPath();

// A login name may name a folder under UserData/, the account's store and a
// value in User.ini: platform::IsValidAccountName decides.
bool IsValidUserName(const QString& name, QString* error = nullptr);

// True when the file's section names contain `section` exactly (case-sensitive).
bool IniHasSection(const QString& path, const QString& section);

void ReadAccountSection(std::vector<AccountRecord>& list);
void ReadOldAccountSection(int kind, std::vector<AccountRecord>& list);  // 0 Real, 1 Demo
void WriteAccountEntry(const AccountRecord& record, const QString& section, int index);
void WriteAccountSection(const QString& path, const QString& section,
                         const std::vector<AccountRecord>& list);
// Removes the first account named `name` (case-insensitive) and its stored
// password. Always true.
bool DeleteAccount(const QString& name);

// Stores or forgets an account's password in the secret store. Returns false
// when no secret store is available (the account is then remembered without
// its password and the login says so).
bool RememberAccountPassword(const QString& name, const QString& password, bool remember);
// The remembered password of an account, "" when none.
QString LoadAccountPassword(const QString& name);

// OrderInfo.ini of the current user.
bool LoadOrderInfo(const QString& productSection, int& band, double& lots, int& pips);
// setting.ini [DefaultIndent] btnExpand of the current user.
bool SaveIndentExpand(bool expanded);
bool LoadIndentExpand();
bool IsIndentSectionMissing();
