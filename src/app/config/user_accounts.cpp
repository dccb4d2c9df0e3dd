/*
 * Keeps the remembered accounts in UserData/User.ini, their passwords in the secret store, and
 * small per-user settings in ini files under the user's own folder. Accounts are read slot by slot
 * into a list of records sorted by last login, and passwords found in the file move to the store
 * on the way. LoadAccountList prefers the [account] section and falls back to the two older ones.
 * Saving a login updates a single slot, while deleting an account rewrites the whole section. The
 * per-user files depend on the name held by CConfig, so a valid user must be set before they can
 * be located.
 */
#include "app/config/user_accounts.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/secrets/secret_store.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace {
constexpr int kMaxText = 260;
const QString kAccount = QStringLiteral("account");

// Builds the store key for an account's password. Storing, loading and removing must all go
// through it, or a saved password would not be found again.
QString SecretKey(const QString& name) { return QStringLiteral("account/") + name; }

QString ReadText(const QString& section, const QString& key, const QString& path)
{
    return platform::ReadProfileString(section, key, QString(), path, kMaxText);
}

int64_t ParseTime(const QString& text)
{
    const std::string digits = text.trimmed().toStdString();
    if (const auto value = platform::ParseInt64(digits))
        return *value;
    // A time above 2^63 - 1 keeps its bits: the login window compares last
    // times as unsigned numbers.
    uint64_t value = 0;
    // The second attempt accepts the text only if it is a number to its last character. For
    // example, 18446744073709551615 fits 64 unsigned bits and comes back as -1; text that fails
    // both attempts gives 0.
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return error == std::errc() && stop == end ? static_cast<int64_t>(value) : 0;
}

// Moves a password found in the file into the secret store and clears the key.
QString MigrateFilePassword(const QString& name, const QString& section, const QString& key,
                            const QString& value, const QString& path)
{
    if (value.isEmpty())
        return QString();
    ISecretStore* store = GetSecretStore();
    if (store && store->IsAvailable())
        store->Store(SecretKey(name), value);
    platform::WriteProfileString(section, key, QString(""), path);
    // The value still goes back to the caller, so the record being read has its password without a
    // second look in the store.
    return value;
}

void SortByLastTime(std::vector<AccountRecord>& list)
{
    // Newest first. The sort is stable, so accounts with equal times keep the order in which they
    // were read.
    std::stable_sort(list.begin(), list.end(),
                     [](const AccountRecord& a, const AccountRecord& b) { return a.lastTime > b.lastTime; });
}

void FillPasswords(std::vector<AccountRecord>& list)
{
    // Runs after the ini was read. A password just moved out of the file is already in the record
    // and is kept; the store is asked only for accounts marked to be remembered.
    for (AccountRecord& r : list)
        if (r.check && r.encrypt.isEmpty())
            r.encrypt = LoadAccountPassword(r.name);
}

QString CurrentUserFile(const QString& file)
{
    // Gives an empty path when there is no valid user name. It does not create the folder, so it
    // suits readers; writers go through EnsureUserDir.
    const QString dir = GetConfig()->UserDir();
    return dir.isEmpty() ? QString() : dir + file;
}
}  // namespace

QString UserIniPath() { return platform::DataPath(QStringLiteral("UserData/User.ini")); }

namespace {
// Writers of User.ini create UserData/ first.
QString UserIniForWrite()
{
    platform::MakeOwnerOnlyDir(platform::DataPath(QStringLiteral("UserData")));
    return UserIniPath();
}
}  // namespace

bool IsValidUserName(const QString& name, QString* error)
{
    // The store applies the same rule to the same name.
    return platform::IsValidAccountName(name, error);
}

bool IniHasSection(const QString& path, const QString& section)
{
    return platform::ReadProfileSectionNames(path).contains(section, Qt::CaseSensitive);
}

namespace {
// Key names of one layout without the slot number, which is appended later: "name" and 2 give
// "name2". Both callers fill the fields by position, so their order here must match those lists.
struct AccountKeys {
    const char* name;
    const char* check;
    const char* lang;
    const char* style;
    const char* time;
    const char* encrypt;
};

// One reader for both layouts; they differ only in key names.
void ReadAccounts(const QString& section, const AccountKeys& k, std::vector<AccountRecord>& list)
{
    const QString path = UserIniPath();
    const auto key = [](const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); };
    const int count = platform::ReadProfileCount(section, QStringLiteral("count"), 0, path);
    // Slots are numbered from 1. One without a name is skipped rather than ending the loop, so a
    // gap does not hide later accounts, and a position in the list need not equal the slot number.
    for (int i = 1; i <= count; ++i) {
        AccountRecord r;
        r.name = ReadText(section, key(k.name, i), path);
        if (r.name.isEmpty())
            continue;
        r.check = platform::ReadProfileInt(section, key(k.check, i), 0, path) != 0 ? 1 : 0;
        r.lang = platform::ReadProfileInt(section, key(k.lang, i), 0, path);
        r.style = platform::ReadProfileInt(section, key(k.style, i), 0, path);
        r.lastTime = ParseTime(ReadText(section, key(k.time, i), path));
        const QString encryptKey = key(k.encrypt, i);
        // Reading can therefore change User.ini: a password present in this slot is cleared from
        // the file here.
        r.encrypt = MigrateFilePassword(r.name, section, encryptKey, ReadText(section, encryptKey, path), path);
        list.push_back(r);
    }
    // Sorts the whole list, including records that were in it before this call, so reading two
    // sections one after the other yields one merged order.
    SortByLastTime(list);
}
}  // namespace

void ReadAccountSection(std::vector<AccountRecord>& list)
{
    ReadAccounts(kAccount, {"name", "check", "lang", "style", "lasttime", "encrypt"}, list);
}

void ReadOldAccountSection(int kind, std::vector<AccountRecord>& list)
{
    ReadAccounts(kind == 0 ? QStringLiteral("Real") : QStringLiteral("Demo"),
                 {"name", "nCheck", "nLang", "nStyle", "LastTime", "Encrypt"}, list);
}

namespace {
// Writes one slot under the [account] key names, which ReadAccountSection reads back. The count is
// left to the caller.
void WriteEntryTo(const QString& path, const QString& section, int index, const AccountRecord& r)
{
    const auto put = [&](const char* key, const QString& value) {
        platform::WriteProfileString(section, QString::fromLatin1(key) + QString::number(index), value, path);
    };
    put("name", r.name);
    put("lasttime", QString::number(r.lastTime));
    put("lang", QString::number(r.lang));
    put("style", QString::number(r.style));
    put("check", r.check ? QStringLiteral("1") : QStringLiteral("0"));
    put("encrypt", QString(""));  // the password lives in the secret store
}
}  // namespace

void WriteAccountEntry(const AccountRecord& r, const QString& section, int index)
{
    WriteEntryTo(UserIniForWrite(), section, index, r);
}

void WriteAccountSection(const QString& path, const QString& section, const std::vector<AccountRecord>& list)
{
    const int count = static_cast<int>(list.size());
    // An empty list removes the section instead of leaving a count of 0, and IniHasSection then no
    // longer finds it.
    if (count < 1) {
        platform::DeleteProfileSection(section, path);
        return;
    }
    platform::WriteProfileString(section, QStringLiteral("count"), QString::number(count), path);
    int index = 0;
    for (const AccountRecord& r : list)
        if (!r.name.isEmpty())
            WriteEntryTo(path, section, ++index, r);
}

bool DeleteAccount(const QString& name)
{
    std::vector<AccountRecord> list;
    GetConfig()->LoadAccountList(list);
    // Names are compared without regard to case, and an account that is not found counts as
    // already deleted.
    const auto it = std::find_if(list.begin(), list.end(), [&](const AccountRecord& r) {
        return r.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == list.end())
        return true;
    // Must come before the erase, which invalidates the iterator. It uses the name as stored in
    // the list, since the caller's may differ in case and would then form another secret key.
    RememberAccountPassword(it->name, QString(), false);
    list.erase(it);
    // The account was found by reading this file, so its folder exists and need not be created
    // first.
    const QString path = UserIniPath();
    // Removing the section first clears slots the shorter list no longer fills: when three
    // accounts become two, the keys of slot 3 would otherwise stay. Accounts that came from the
    // old sections are written in the [account] layout, which LoadAccountList prefers from then
    // on.
    platform::DeleteProfileSection(kAccount, path);
    WriteAccountSection(path, kAccount, list);
    return true;
}

// Stores the password or removes the stored one: remember off and an empty password both end in
// removal. False also stands for a store that is absent or not available.
bool RememberAccountPassword(const QString& name, const QString& password, bool remember)
{
    ISecretStore* store = GetSecretStore();
    if (!store || !store->IsAvailable())
        return false;
    if (remember && !password.isEmpty())
        return store->Store(SecretKey(name), password);
    return store->Remove(SecretKey(name));
}

// Empty means either that no store is available or that it holds nothing under this name; callers
// cannot tell the two apart.
QString LoadAccountPassword(const QString& name)
{
    ISecretStore* store = GetSecretStore();
    if (!store || !store->IsAvailable())
        return QString();
    return store->Load(SecretKey(name)).value_or(QString());
}

// ---------------- CConfig: accounts and per-user files ----------------

bool CConfig::LoadUserListInfo()
{
    const QString path = UserIniPath();
    m_strRealName = ReadText(QStringLiteral("REAL"), QStringLiteral("name"), path);
    m_strDemoName = ReadText(QStringLiteral("DEMO"), QStringLiteral("name"), path);
    m_nRealCheck = platform::ReadProfileInt(QStringLiteral("REAL"), QStringLiteral("nCheck"), 0, path);
    m_nDemoCheck = platform::ReadProfileInt(QStringLiteral("DEMO"), QStringLiteral("nCheck"), 0, path);
    const unsigned style = static_cast<unsigned>(platform::ReadProfileInt(QStringLiteral("INFO"), QStringLiteral("nStyle"), 0, path));
    // The cast to unsigned lets one comparison cover both ends of the range: 0 and 1 stay, 2
    // becomes 1, and so does -1, which turns into a very large number.
    m_nSkin = style > 1 ? 1 : static_cast<int>(style);
    return true;
}

void CConfig::SetLastRealAccount(const QString& name)
{
    m_strRealName = name;
    // An empty name keeps the key, as a forgotten account.
    platform::WriteProfileString(QStringLiteral("REAL"), QStringLiteral("name"), name.isNull() ? QString("") : name,
                                 UserIniForWrite());
}

void CConfig::SetLastDemoAccount(const QString& name)
{
    m_strDemoName = name;
    platform::WriteProfileString(QStringLiteral("DEMO"), QStringLiteral("name"), name.isNull() ? QString("") : name,
                                 UserIniForWrite());
}

void CConfig::SetRememberReal(int check)
{
    // Any non-zero value becomes 1, so the member and the file hold the same 0 or 1.
    m_nRealCheck = check ? 1 : 0;
    platform::WriteProfileString(QStringLiteral("REAL"), QStringLiteral("nCheck"), QString::number(m_nRealCheck),
                                 UserIniForWrite());
}

void CConfig::SetRememberDemo(int check)
{
    m_nDemoCheck = check ? 1 : 0;
    platform::WriteProfileString(QStringLiteral("DEMO"), QStringLiteral("nCheck"), QString::number(m_nDemoCheck),
                                 UserIniForWrite());
}

bool CConfig::LoadAccountList(std::vector<AccountRecord>& list) const
{
    list.clear();
    // The old sections are read only while [account] is absent; mixing both layouts could list an
    // account twice.
    if (IniHasSection(UserIniPath(), kAccount)) {
        ReadAccountSection(list);
    } else {
        // Demo goes first, so when a demo and a real account have the same last time, the stable
        // sort keeps the demo one ahead.
        ReadOldAccountSection(1, list);
        ReadOldAccountSection(0, list);
    }
    FillPasswords(list);
    return true;
}

int CConfig::SaveCurrentAccount()
{
    // The configuration's own user name must be set even when a credentials source supplies the
    // name that is saved.
    if (m_strUserName.isEmpty())
        return 0;
    const QString name = m_credentials ? m_credentials->CurrentLoginName() : m_strUserName;
    const QString password = m_credentials ? m_credentials->CurrentPassword() : m_strPassword;
    if (!IsValidUserName(name))
        return 0;
    const QString path = UserIniForWrite();
    const int count = platform::ReadProfileCount(kAccount, QStringLiteral("count"), 0, path);
    int index = 0;
    int firstFree = 0;
    for (int i = 1; i <= count; ++i) {
        const QString entry = ReadText(kAccount, QStringLiteral("name%1").arg(i), path);
        // Looks for the exact name in all slots before a free one is used. With slots A, empty, C
        // and a count of 3, saving C updates slot 3, saving D fills slot 2, and if slot 2 held B,
        // D would go to slot 4.
        if (entry == name) {
            index = i;
            break;
        }
        if (entry.isEmpty() && firstFree == 0)
            firstFree = i;
    }
    // A hand-edited count beyond the entries present: the first empty slot
    // serves, so the entry never lands past what the next read reaches.
    if (index == 0 && firstFree != 0)
        index = firstFree;
    // Neither the name nor a free slot was found, so the list grows by one. The count must grow
    // with it, because readers stop at the count.
    if (index == 0) {
        index = count + 1;
        platform::WriteProfileString(kAccount, QStringLiteral("count"), QString::number(index), path);
    }
    AccountRecord r;
    r.name = name;
    r.lastTime = QDateTime::currentSecsSinceEpoch();
    // Peeks at the language object, which may not exist yet; kUnset is saved in that case.
    const CLangPublic* lang = PeekLangPublic();
    r.lang = lang ? lang->GetLanguage() : CLangPublic::kUnset;
    r.style = m_nSkin;
    r.check = m_nRemember ? 1 : 0;
    WriteAccountEntry(r, kAccount, index);
    // Also runs when remembering is off, so that a password stored by an earlier login is removed.
    RememberAccountPassword(name, password, m_nRemember != 0);
    return 1;
}

QString CConfig::UserDir() const
{
    // The name becomes part of a path, so it is checked here each time, whichever way the member
    // was set.
    if (!IsValidUserName(m_strUserName))
        return QString();
    return platform::DataPath(QStringLiteral("UserData/%1/").arg(m_strUserName));
}

QString CConfig::EnsureUserDir() const
{
    const QString dir = UserDir();
    // The folder is created only when missing. Callers check for an empty result before they
    // append a file name, as the file would otherwise land outside the user's folder.
    return !dir.isEmpty() && (QFileInfo(dir).isDir() || platform::MakeOwnerOnlyDir(dir)) ? dir : QString();
}

void CConfig::LoadUserDataInfo()
{
    // Loading does not create the user's folder; absent ports read as 0.
    const QString path = CurrentUserFile(QStringLiteral("UserDataInfo.ini"));
    m_strDefaultMarketIp = ReadText(QStringLiteral("DefaultMarket"), QStringLiteral("Ip"), path);
    m_nDefaultMarketPort = static_cast<uint16_t>(platform::ReadProfileInt(QStringLiteral("DefaultMarket"), QStringLiteral("Port"), 0, path));
    m_strDefaultTradeIp = ReadText(QStringLiteral("DefaultTrade"), QStringLiteral("Ip"), path);
    m_nDefaultTradePort = static_cast<uint16_t>(platform::ReadProfileInt(QStringLiteral("DefaultTrade"), QStringLiteral("Port"), 0, path));
}

bool CConfig::SaveUserDataInfo() const
{
    const QString dir = EnsureUserDir();
    if (dir.isEmpty())
        return false;
    const QString path = dir + QStringLiteral("UserDataInfo.ini");
    platform::WriteProfileString(QStringLiteral("DefaultMarket"), QStringLiteral("Ip"), m_strDefaultMarketIp, path);
    platform::WriteProfileString(QStringLiteral("DefaultMarket"), QStringLiteral("Port"), QString::number(m_nDefaultMarketPort), path);
    platform::WriteProfileString(QStringLiteral("DefaultTrade"), QStringLiteral("Ip"), m_strDefaultTradeIp, path);
    return platform::WriteProfileString(QStringLiteral("DefaultTrade"), QStringLiteral("Port"), QString::number(m_nDefaultTradePort), path);
}

bool LoadOrderInfo(const QString& productSection, int& band, double& lots, int& pips)
{
    const QString path = CurrentUserFile(QStringLiteral("OrderInfo.ini"));
    band = platform::LeadingInt(platform::ReadProfileString(productSection, QStringLiteral("Band"), QStringLiteral("0"), path, kMaxText));
    lots = platform::LeadingDouble(platform::ReadProfileString(productSection, QStringLiteral("Hands"), QStringLiteral("0"), path, kMaxText));
    // A missing Hands entry reads as 0 and is raised to 0.01, so the caller gets at least that lot
    // size; band and pips have no such lower limit.
    if (lots < 0.01)
        lots = 0.01;
    pips = platform::ReadProfileInt(productSection, QStringLiteral("nPips"), 0, path);
    return true;
}

bool SaveIndentExpand(bool expanded)
{
    const QString dir = GetConfig()->EnsureUserDir();
    if (dir.isEmpty())
        return false;
    return platform::WriteProfileString(QStringLiteral("DefaultIndent"), QStringLiteral("btnExpand"),
                                        expanded ? QStringLiteral("1") : QStringLiteral("0"), dir + QStringLiteral("setting.ini"));
}

bool LoadIndentExpand()
{
    // A missing key reads as collapsed. IsIndentSectionMissing tells a user who never saved the
    // state from one who saved it as collapsed.
    return platform::ReadProfileInt(QStringLiteral("DefaultIndent"), QStringLiteral("btnExpand"), 0,
                                    CurrentUserFile(QStringLiteral("setting.ini"))) != 0;
}

bool IsIndentSectionMissing()
{
    return !platform::ReadProfileSectionNames(CurrentUserFile(QStringLiteral("setting.ini")))
                .contains(QStringLiteral("DefaultIndent"), Qt::CaseInsensitive);
}
