/*
 * The session's state (user, environment, colours, options) is kept here, together with the rules
 * for which ini file each setting comes from. Server file names carry the environment word, and
 * the platform layer turns the relative name into the path to read or write. A trade server list
 * of the user's own is preferred until the backup list is in use. At the end of a session Clear
 * saves first and then removes the backup server file. The process shares one object, made by the
 * first GetConfig call and dropped by DestroyConfig.
 */
#include "app/config/config.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/environment_trust.h"
#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {
CConfig* g_config = nullptr;
constexpr int kMaxText = 260;  // buffers of 260 characters: values cut at 259

// The key is read afresh instead of through the cached GetConfigInt(5), so an edited ini counts
// here without ReloadConfigValues.
QString CompanyIdText()
{
    return QString::number(GetClientConfig()->ReadInt(QStringLiteral("CONFIGVALUE"), QStringLiteral("login-companyid"), 1));
}
}  // namespace

const std::array<COLORREF, kChartColorCount>& DefaultChartColors()
{
    static const std::array<COLORREF, kChartColorCount> colors = [] {
        std::array<COLORREF, kChartColorCount> c{};
        const COLORREF head[] = {0x1A1A1A, 0xFF80FF, 0x0000FF, 0x0000FF, 0xD6D6D6, 0x00FFFF, 0x0000FF,
                                 0x38BC6C, 0x5543FF, 0x00FFFF, 0xFF00FF, 0x00FF00, 0xFFFFFF, 0xFF0000,
                                 0x0080FF, 0x00FFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF0000, 0x00FFFF,
                                 0x00FF00, 0xFFFFFF, 0x0000FF, 0xFF8000, 0xC080FF, 0x000000, 0xD6D6D6,
                                 0x000000, 0xD6D6D6, 0xFF00FF, 0x00FFFF,
                                 0xCDCDCD};  // 32: a colour, not 0xCDCDCDCD
        // The list has 33 colours, so kChartColorCount must be at least 33. Any entries beyond
        // them keep the 0 that the empty braces gave them.
        for (size_t i = 0; i < std::size(head); ++i)
            c[i] = head[i];
        return c;
    }();
    return colors;
}

CConfig::CConfig()
{
    m_colors = DefaultChartColors();
    for (const int i : {1, 6, 8, 11, 12, 16, 18, 20})
        m_options[static_cast<size_t>(i)] = 1;
    m_options[15] = 16;
    // These texts are fetched while the object is built, that is, inside the first GetConfig call.
    // Entry 1 gets no name here.
    m_indicatorNames[0] = LoadLangString(4662);
    m_indicatorNames[2] = LoadLangString(4663);
    m_indicatorNames[3] = QStringLiteral("MA");
    m_indicatorNames[4] = QStringLiteral("MACD");
    m_indicatorNames[5] = LoadLangString(4664);
    m_indicatorNames[6] = LoadLangString(4665);
}

CConfig::~CConfig() = default;

CConfig* GetConfig()
{
    if (!g_config)
        g_config = new CConfig();
    return g_config;
}

void DestroyConfig()
{
    // Nothing is saved on this path; Clear has to run first if the settings are to be kept.
    delete g_config;
    g_config = nullptr;
}

// Copies the accounts from LoadAccountList into the user ini once. When the account section is
// already there nothing is imported, so the user's present list is not overwritten.
bool CConfig::Init()
{
    const QString path = UserIniPath();
    // This stands before the early return, so the folder is ensured at every start and not only at
    // the first import.
    platform::MakeOwnerOnlyDir(platform::DataPath(QStringLiteral("UserData")));
    if (IniHasSection(path, QStringLiteral("account")))
        return true;
    std::vector<AccountRecord> list;
    LoadAccountList(list);
    int index = 0;
    for (const AccountRecord& r : list)
        WriteAccountEntry(r, QStringLiteral("account"), ++index);
    // The count is written even when the list is empty, which creates the section and keeps the
    // import from running again. Entries are numbered from 1, so after two records index is 2, the
    // count itself.
    platform::WriteProfileString(QStringLiteral("account"), QStringLiteral("count"), QString::number(index), path);
    return true;
}

void CConfig::LoadUserSettings()
{
    // Emptied before the store steps run, and also when there are none, so that the former user's
    // keys do not carry over.
    m_hotKeys.clear();
    if (m_storeSteps)
        m_storeSteps->LoadUserSettings(*this);
}

void CConfig::Clear()
{
    SaveUserConfig();
    DeleteBackupServerIni();
}

void CConfig::SaveUserConfig()
{
    // The two login flags are independent: the first guards the usage settings and the second the
    // account data, so either part can be saved without the other.
    if (m_appLoggedIn) {
        GetUserUsageHabit()->SaveRiskNoticeNoShowAgain();
        if (m_storeSteps)
            m_storeSteps->SaveUserSettings(*this);
        else
            m_hotKeys.clear();
        SaveIndentExpand(m_nTradePanelExpanded != 0);
    }
    if (m_bLoggedIn) {
        SaveUserDataInfo();
        SaveCurrentAccount();
    }
}

bool CConfig::SetCurrentUser(const QString& userName, const QString& password, int remember, QString* error)
{
    // The check comes before any assignment, so a rejected name leaves the former user, password
    // and links as they were. The name matters beyond display: GetUserServerIniPath uses it as a
    // folder name.
    if (!IsValidUserName(userName, error))
        return false;
    m_strUserName = userName;
    m_strPassword = password;
    m_nRemember = remember;
    // The links are copied from the server file in force at this moment. SetEnvironment does not
    // refresh them, so the environment has to be chosen before the user is set.
    const QString server = GetServerIniPath();
    m_strWebApiUrl = platform::ReadProfileString(QStringLiteral("NEWS"), QStringLiteral("redirect"), QString(), server, kMaxText);
    m_strReportPagesUrl =
        platform::ReadProfileString(QStringLiteral("NEWS"), QStringLiteral("redirectReport"), QString(), server, kMaxText);
    m_strCompanyId = CompanyIdText();
    return true;
}

void CConfig::SetWebSession(const QString& sessionId, int64_t time)
{
    m_strWebSessionId = sessionId;
    m_nWebSessionTime = time;
}

void CConfig::LoadProductTypeSettings()
{
    m_nPrdTypeAct = GetClientConfig()->ReadInt(QStringLiteral("PrdSettings"), QStringLiteral("PrdTypeAct"), 0);
    m_nPrdTypeNonAct = GetClientConfig()->ReadInt(QStringLiteral("PrdSettings"), QStringLiteral("PrdTypeNonAct"), 0);
}

void CConfig::ToggleNameDisplay()
{
    // Toggles between 2 and a state that depends on the language: 0 and 1 go to 2, and 2 goes back
    // to 1 under language 1, otherwise to 0. A language object that does not exist yet counts as
    // another language, and an unexpected value restarts at 0.
    if (m_nNameDisplay == 0 || m_nNameDisplay == 1) {
        m_nNameDisplay = 2;
    } else if (m_nNameDisplay == 2) {
        const CLangPublic* lang = PeekLangPublic();
        m_nNameDisplay = (lang && lang->GetLanguage() == 1) ? 1 : 0;
    } else {
        m_nNameDisplay = 0;
    }
}

QString GetImageDir(int kind)
{
    switch (kind) {
    case 1: return platform::InstallPath(QStringLiteral("img/white/"));
    case 2: return platform::InstallPath(QStringLiteral("img/black/"));
    default: return platform::InstallPath(QStringLiteral("img/"));
    }
}

QString CConfig::GetSkinImageDir() const { return GetImageDir(m_nSkin == 1 ? 1 : 2); }

COLORREF CConfig::GetSignColor(float value) const
{
    // The band of one millionth on both sides keeps float remainders such as 0.0000003 from being
    // coloured as positive or negative; they get option 24, like 0 itself.
    if (value > 0.000001f)
        return OptionColor(23);
    if (value < -0.000001f)
        return OptionColor(25);
    return OptionColor(24);
}

namespace {
COLORREF CompareColor(float digits, float value, float reference, bool flat)
{
    // A tenth of the last decimal shown: 2 digits give 0.001, so 1.235 against 1.23 counts as up
    // and 1.2305 does not.
    const double tolerance = std::pow(10.0, -(static_cast<double>(digits) + 1.0));
    // A zero, negative or tiny reference offers nothing to compare with, so the answer is grey
    // whatever the value is.
    if (reference < tolerance)
        return 0x7F7F7F;
    const CColorManager* colors = GetColorManager();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const double diff = static_cast<double>(value) - static_cast<double>(reference);
    if (diff > tolerance)
        return colors->GetUpColor(mode);
    if (diff < -tolerance)
        return colors->GetDownColor(mode);
    // An unchanged price gets the table's flat colour or, through GetPriceCompareColor, plain 0,
    // which as a COLORREF is also black.
    return flat ? colors->GetColor(CLR_FLAT) : 0;
}
}  // namespace

COLORREF CConfig::GetPriceCompareColor(float digits, float value, float reference) const
{
    return CompareColor(digits, value, reference, false);
}

COLORREF CConfig::GetPriceCompareColorOrFlat(float digits, float value, float reference) const
{
    return CompareColor(digits, value, reference, true);
}

// ---------------- environments and server lists ----------------

QString CConfig::GetEnvConfigDir() const
{
    return platform::InstallPath(QStringLiteral("config/%1/").arg(EnvironmentWord()));
}

QString CConfig::ServerIniName() const { return QStringLiteral("config/rurid%1.ini").arg(EnvironmentWord()); }

QString CConfig::GetServerIniPath() const { return platform::ConfigPathForRead(ServerIniName()); }

int CConfig::ReadServerIniInt(const QString& section, const QString& key) const
{
    return platform::ReadProfileInt(section, key, 0, GetServerIniPath());
}

QString CConfig::GetUserServerIniPath() const
{
    // The name becomes part of a path, so it is checked again here. A name that fails gives an
    // empty path, which callers have to test before use.
    if (!IsValidUserName(m_strUserName, nullptr))
        return {};
    // Written by the login into the data directory (never shipped).
    return platform::ConfigPathForRead(QStringLiteral("config/%1/rurid.ini").arg(m_strUserName));
}

QString CConfig::GetTradeServerListPath() const
{
    if (!m_bBackupListInUse) {
        // An empty path means there is no usable user name; the exists test covers a user whose
        // login has not written a list. Both cases fall through to the environment's server file.
        const QString user = GetUserServerIniPath();
        if (!user.isEmpty() && QFile::exists(user))
            return user;
    }
    return GetServerIniPath();
}

QString CConfig::GetTrustedCaFile() const { return TrustedCaFileOf(m_bDemo != 0); }

void CConfig::SetEnvironment(bool demo)
{
    // The flag has to be set first, because the certificate file is chosen by it. Without the
    // second step the HTTP client would go on using the former environment's file.
    m_bDemo = demo ? 1 : 0;
    ApplyTrustedCaFile();
}

void CConfig::ApplyTrustedCaFile() const { GetHttpClient()->SetTrustedCaFile(GetTrustedCaFile()); }

QString InstallIniForWrite(const QString& relative)
{
    const QString target = platform::ConfigPathForWrite(relative);
    const QString shipped = platform::InstallPath(relative);
    // The shipped file is copied before the first write so that setting one key does not leave a
    // file holding that key alone. An existing target is kept as it is. A failed copy is only
    // logged, and the path is still returned.
    if (!QFile::exists(target) && QFile::exists(shipped) && !QFile::copy(shipped, target))
        WriteLogText(1, QStringLiteral("config: the installed file could not be copied to ") + target);
    return target;
}

namespace {
const QString kInstallIni = QStringLiteral("config/rurid.ini");

QString InstallIniForRead() { return platform::ConfigPathForRead(kInstallIni); }
}  // namespace

void CConfig::LoadTradeServers()
{
    // This is the rurid.ini inside the environment's folder, a different file from the one
    // GetServerIniPath gives, which has the environment word in its own name.
    const QString path = platform::ConfigPathForRead(QStringLiteral("config/%1/rurid.ini").arg(EnvironmentWord()));
    const QString sec = QStringLiteral("QVTRADESVR");
    m_nTradeServerCount = platform::ReadProfileInt(sec, QStringLiteral("count"), 1, path);
    m_vecTradeHosts.clear();
    // The count is not checked against the keys present; a hand-edited huge
    // count is bounded so it cannot exhaust memory.
    const int count = std::clamp(m_nTradeServerCount, 0, platform::kMaxProfileCount);
    // host1 lands at index 0, and a missing host keeps its place as 0.0.0.0. m_nTradeServerCount
    // holds the unbounded number from the file, so loops over the hosts should go by the vector's
    // size.
    for (int i = 1; i <= count; ++i)
        m_vecTradeHosts.push_back(platform::ReadProfileString(sec, QStringLiteral("host%1").arg(i),
                                                               QStringLiteral("0.0.0.0"), path, kMaxText));
    m_nTradePort = platform::ReadProfileInt(sec, QStringLiteral("port"), 0, path);
    m_strReportUrl = platform::ReadProfileString(QStringLiteral("REPORT"), QStringLiteral("URL"), QString(), path, kMaxText);

    const QString install = InstallIniForRead();
    const uint32_t major = static_cast<uint32_t>(platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("Major"), 0, install));
    const uint32_t minor = static_cast<uint32_t>(platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("Minor"), 0, install));
    const uint32_t third = static_cast<uint32_t>(platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("ThirdVer"), 0, install));
    // Major and minor take 16 bits each, and the factor 100 leaves two decimal digits for the
    // third part: 1.2.3 gives (65536 + 2) * 100 + 3 = 6553803. A third part above 99 would run
    // into the minor. The sum is unsigned, so a large major wraps round instead of overflowing a
    // signed int.
    m_nVersion = static_cast<int>(((major % 65536u) * 65536u + (minor % 65536u)) * 100u + third);
}

void CConfig::LoadKDataLogLevel()
{
    const QString path = platform::ConfigPathForRead(QStringLiteral("config/%1/kdatadown.ini").arg(EnvironmentWord()));
    m_nKDataLogLevel = platform::ReadProfileInt(QStringLiteral("log"), QStringLiteral("client_loglevel"), 0, path);
}

void ReadRealNewsLink(QString& link, QString& companyId)
{
    // The path is built here because the link is wanted from the Real environment even while
    // another one is current; GetServerIniPath would follow the current one.
    const QString path =
        platform::ConfigPathForRead(QStringLiteral("config/rurid%1.ini").arg(platform::EnvironmentFolderName(QStringLiteral("Real"))));
    link = platform::ReadProfileString(QStringLiteral("NEWS"), QStringLiteral("redirect"), QString(), path, kMaxText);
    companyId = CompanyIdText();
}

void DeleteBackupServerIni()
{
    // Only the copy in the data directory is removed. A file that is not there is no error, so
    // this can be called at any time.
    QFile::remove(platform::DataPath(QStringLiteral("config/qvsvrback.ini")));
}

void CConfig::SetAutorun(bool on)
{
    // This only records the choice in the ini; nothing is registered with the system here.
    platform::WriteProfileString(QStringLiteral("system"), QStringLiteral("autorun"), on ? QStringLiteral("1") : QStringLiteral("0"),
                                 InstallIniForWrite(kInstallIni));
}

void CConfig::SetTrayMode(bool on)
{
    platform::WriteProfileString(QStringLiteral("system"), QStringLiteral("tray"), on ? QStringLiteral("1") : QStringLiteral("0"),
                                 InstallIniForWrite(kInstallIni));
}

bool CConfig::GetAutorun()
{
    return platform::ReadProfileInt(QStringLiteral("system"), QStringLiteral("autorun"), 0, InstallIniForRead()) != 0;
}

bool CConfig::GetTrayMode()
{
    return platform::ReadProfileInt(QStringLiteral("system"), QStringLiteral("tray"), 0, InstallIniForRead()) != 0;
}

// Gives the stored number itself, unlike the two readers above, which reduce theirs to on or off.
int GetLockMode()
{
    return platform::ReadProfileInt(QStringLiteral("system"), QStringLiteral("lock"), 0, InstallIniForRead());
}

QString CConfig::GetAutorunName()
{
    QString name = platform::ReadProfileString(QStringLiteral("system"), QStringLiteral("autorun_name"), QString(),
                                               InstallIniForRead(), kMaxText);
    // The title is read by its plain key, without the language suffix GetText(3) may add. A "#id"
    // title is still looked up in the text library.
    if (name.isEmpty())
        name = CClientConfig::ResolveCaption(GetClientConfig()->ReadString(QStringLiteral("TEXT"), QStringLiteral("main-title")));
    return name;
}
