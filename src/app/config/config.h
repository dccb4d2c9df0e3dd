#pragma once
// CConfig: the client's configuration while it runs. Environment and server
// lists (config/), the logged-in user and the remembered accounts
// (UserData/User.ini), per-user settings kept as store blobs, product session
// tables and the dealer's web links. UI thread only.
//
// The blob steps of LoadUserSettings and Clear (fonts, options, indicator
// names, hot keys, colour schemes, period order, catalogues, favourites,
// settings version) are done by the local-store code, which registers an
// IConfigStoreSteps with SetStoreSteps and works on the public members below.

#include "platform/colorref.h"
#include "platform/observer_base.h"
#include "platform/notice_codes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CConfig;

// One hot key; also the 124-byte record of store blob 101.
#pragma pack(push, 1)
struct HotKeyItem {
    int32_t function = 0;    // 1..58
    char16_t name[20] = {};  // UTF-16, zero-terminated
    char16_t key[40] = {};   // "CTRL+Q", "F5", "3+ENTER"; empty: no key
};
#pragma pack(pop)
static_assert(sizeof(HotKeyItem) == 124);

// A LOGFONTW as stored in blob 3 (92 bytes).
#pragma pack(push, 1)
struct LogFontRecord {
    int32_t lfHeight = -12;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 600;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 134;  // GB2312
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(LogFontRecord) == 92);

// One chart period of the period-cycle order (blob 106 keeps code and enabled).
struct PeriodOrderItem {
    int32_t code = 0;
    int32_t enabled = 0;
    QString name;
};

constexpr int kChartColorCount = 60;
constexpr int kFontCount = 10;
constexpr int kOptionCount = 50;
constexpr int kIndicatorNameCount = 20;

// A user colour scheme (named blob of type 2) or a default one.
struct ColorScheme {
    QString name;
    std::array<COLORREF, kChartColorCount> colors{};
    int32_t skin = 0;  // user schemes: first integer of the layout info
    int32_t flag = 0;  // user schemes: second integer, stored back unchanged
    int32_t id = 0;    // default schemes: first integer
};

// One weekday entry of a product session table (13 unsigned bytes).
#pragma pack(push, 1)
struct SessionRecord {
    uint8_t dayStart[3] = {};  // hour, minute, second
    uint8_t dayEnd[3] = {};
    uint8_t week = 0;
    uint8_t open[3] = {};
    uint8_t close[3] = {};
};
#pragma pack(pop)
static_assert(sizeof(SessionRecord) == 13);

// One server of the latest finished speed test of the trade servers,
// filled by the session hub.
struct SpeedTestResult {
    QString host;
    uint16_t port = 0;
    uint32_t roundTripMs = 0;
    uint32_t failedProbes = 0;
    uint32_t probesSent = 0;
    int32_t flag = 0;  // non-zero: the server may be chosen
};

// Who the current login is, for SaveCurrentAccount: the login service provides
// it once it exists; without one the user name and password text of CConfig
// are used.
class ILoginCredentials {
public:
    virtual ~ILoginCredentials() = default;
    virtual QString CurrentLoginName() const = 0;
    virtual QString CurrentPassword() const = 0;  // the form passed to the trade session
};

// The store-blob steps, implemented by the local-store code.
class IConfigStoreSteps {
public:
    virtual ~IConfigStoreSteps() = default;
    // Everything of LoadUserSettings after the hot-key table was cleared:
    // catalogue pairs, hot keys, period order, item names, colour schemes,
    // fonts, options, indicator names, favourite blocks.
    virtual void LoadUserSettings(CConfig& config) = 0;
    // The blob saves of Clear while the application is logged in: colour
    // schemes, fonts, options, indicator names, catalogue pairs, hot keys,
    // period order, then empty the hot-key table, then the settings version.
    virtual void SaveUserSettings(CConfig& config) = 0;
};

class CConfig : public CDataBase {
public:
    CConfig();
    ~CConfig() override;

    bool Init() override;   // migrates User.ini to the [account] layout
    void Clear() override;  // saves the session's settings
    // The saving part of Clear: the session's settings blobs and the user's
    // files; before a logout.
    void SaveUserConfig();

    void LoadUserSettings();
    void NotifyObservers16() { NotifyObservers(platform::notice::ConfigChanged, 0); }
    void NotifyObservers17() { NotifyObservers(platform::notice::ListConfigChanged, 0); }
    void NotifyObservers24() { NotifyObservers(platform::notice::FormulasChanged, 0); }

    void SetStoreSteps(IConfigStoreSteps* steps) { m_storeSteps = steps; }  // not owned
    void SetLoginCredentials(ILoginCredentials* source) { m_credentials = source; }  // not owned
    // The application's "main window shown after a login" flag, read by Clear.
    void SetAppLoggedIn(bool on) { m_appLoggedIn = on; }
    bool IsAppLoggedIn() const { return m_appLoggedIn; }

    // --- user and session ---
    QString GetUserName() const { return m_strUserName; }
    // Refuses (false, message in *error) a name that cannot name a folder
    // under UserData/ or an ini key; nothing is changed then.
    bool SetCurrentUser(const QString& userName, const QString& password, int remember,
                        QString* error = nullptr);
    QString GetSavedTradeHost() const { return m_strSavedTradeHost; }
    void SetWebSession(const QString& sessionId, int64_t time);
    QString GetWebApiUrl() const { return m_strWebApiUrl; }
    QString GetReportUrl() const { return m_strReportPagesUrl; }
    QString GetCompanyId() const { return m_strCompanyId; }
    void LoadProductTypeSettings();
    void ToggleNameDisplay();
    bool IsWhiteSkin() const { return m_nSkin == 1; }
    QString GetSkinImageDir() const;

    // Display options by number, as the windows name them: [0..47] chart
    // colours 12..59, [48..277] the font table as 32-bit words (font k
    // starts at 48 + 23k), [278..327] m_options, [354] the skin. Any other
    // number reads 0 (colour 0, no font) and writes a log line.
    static constexpr int kOptionFirst = 278;
    static constexpr int kOptionFontFirst = 48;
    static constexpr int kOptionFontWords = static_cast<int>(sizeof(LogFontRecord) / 4);
    static constexpr int kOptionSkin = 354;
    int DisplayOption(int n) const;
    // False (nothing changed) for a number DisplayOption does not know.
    bool SetDisplayOption(int n, int value);
    COLORREF OptionColor(int n) const;  // [0..47]
    const LogFontRecord* OptionFont(int n) const;  // [48 + 23k], k = 0..9

    // Chart colour helpers.
    COLORREF GetSignColor(float value) const;
    COLORREF GetPriceCompareColor(float digits, float value, float reference) const;
    COLORREF GetPriceCompareColorOrFlat(float digits, float value, float reference) const;

    // --- environments and server lists ---
    QString GetEnvConfigDir() const;  // config/<env>/ for reading
    QString ServerIniName() const;    // "config/rurid<env>.ini", relative
    QString GetServerIniPath() const; // ServerIniName() for reading
    // An integer of the environment's server file; 0 when absent.
    int ReadServerIniInt(const QString& section, const QString& key) const;
    // The per-user server list "config/<user>/rurid.ini" the login dialog
    // writes; empty without a valid user name.
    QString GetUserServerIniPath() const;
    // The trade server list: the environment's file while the backup list is
    // in use or no per-user list exists, else the per-user list.
    QString GetTradeServerListPath() const;
    // [TLS] cafile of the environment's server file: the certificate the
    // trade and message links trust; empty: the system's store.
    QString GetTrustedCaFile() const;
    // Picks the real or the demo environment: its server files, and the
    // certificate the terminal's HTTPS calls trust from now on.
    void SetEnvironment(bool demo);
    // The environment's certificate to the HTTP client (at start-up and
    // whenever the environment is picked).
    void ApplyTrustedCaFile() const;
    QString EnvironmentWord() const { return m_bDemo ? QStringLiteral("demo") : QStringLiteral("real"); }
    void LoadTradeServers();
    void LoadKDataLogLevel();
    static void SetAutorun(bool on);
    static void SetTrayMode(bool on);
    static bool GetAutorun();
    static bool GetTrayMode();
    static QString GetAutorunName();

    // --- remembered accounts and per-user files ---
    bool LoadUserListInfo();
    // The last real and demo accounts and their remember flags, User.ini
    // [REAL] and [DEMO] name and nCheck (read back by LoadUserListInfo).
    QString GetLastRealAccount() const { return m_strRealName; }
    QString GetLastDemoAccount() const { return m_strDemoName; }
    int GetRememberReal() const { return m_nRealCheck; }
    int GetRememberDemo() const { return m_nDemoCheck; }
    void SetLastRealAccount(const QString& name);
    void SetLastDemoAccount(const QString& name);
    void SetRememberReal(int check);
    void SetRememberDemo(int check);
    bool LoadAccountList(std::vector<struct AccountRecord>& list) const;
    int SaveCurrentAccount();
    void LoadUserDataInfo();
    bool SaveUserDataInfo() const;
    // The user's folder "UserData/<user>/" under the data directory; empty
    // without a valid user name.
    QString UserDir() const;
    // UserDir(), created owner-only when missing; empty when there is no
    // valid user name or the folder cannot be made.
    QString EnsureUserDir() const;

    // ---------------- fields ----------------
    int m_nTradePanelExpanded = 0;
    int m_nAccountKind[3] = {0, 0, 0};  // real, demo, current login
    // How the current login was made, and the values of a login by account
    // and by phone (set by the login dialog; an account switch picks one).
    int m_nLoginType = 0;
    int m_nAccountLoginType = 0;
    int m_nPhoneLoginType = 0;
    // Product type of the current account (features are enabled by it), and
    // its values for activated and not activated accounts ([PrdSettings]).
    int m_nProductType = 0;
    int m_nPrdTypeAct = 0;
    int m_nPrdTypeNonAct = 0;
    int m_nNameDisplay = 0;             // 0 simplified name, 1 traditional name, 2 code
    int m_nLoginState[4] = {0, 0, 0, 0};
    QString m_strUserName;
    int m_nSavedTradePort = 0;
    QString m_strSavedTradeHost;
    QString m_strPassword;              // form passed to the trade session; never written to a file
    int m_nRemember = 0;

    // Product session tables: [season 0 summer, 1 winter][group FX..NQ].
    static constexpr int kSessionGroups = 13;
    std::array<std::array<std::vector<SessionRecord>, kSessionGroups>, 2> m_sessions;
    std::array<std::array<QString, 5>, 2> m_sessionCodes;  // FX, Gold, CNH, USDX, GoldX
    uint32_t m_nHistoryCutover = 0;

    int m_nCustomMinutes = 8;   // period code 16
    int m_nCustomDays = 5;      // period code 15
    int m_nCustomHours = 2;     // period code 17
    int m_nAdjustMode = 0;      // 0 none, 1 forward, 2 backward

    int m_nTradeServerCount = 0;
    bool m_bBackupListAllowed = true;  // the environment's list may replace the per-user one once
    bool m_bBackupListInUse = false;
    bool m_bAllServersFailed = false;  // every trade host of a pass failed
    std::vector<QString> m_vecTradeHosts;
    int m_nTradePort = 0;
    int m_nVersion = 0;
    int m_nKDataLogLevel = 0;
    QString m_strReportUrl;

    std::vector<HotKeyItem> m_hotKeys;
    std::vector<ColorScheme> m_userSchemes;
    std::vector<ColorScheme> m_defaultSchemes;
    std::array<COLORREF, kChartColorCount> m_colors{};
    std::array<LogFontRecord, kFontCount> m_fonts{};
    std::array<int32_t, kOptionCount> m_options{};
    std::array<QString, kIndicatorNameCount> m_indicatorNames;

    QString m_strRealName;
    QString m_strDemoName;
    int m_nRealCheck = 0;
    int m_nDemoCheck = 0;
    int m_nSkin = 0;            // 0 dark, 1 light
    uint8_t m_bDemo = 0;        // environment of the current or pending login
    int m_nEdition = 0;         // deployment edition: filters the order dialog's product list (2-5; other values none)
    int m_nSettingsVersion = 0;
    int m_nStoredSettingsVersion = 0;
    uint8_t m_bLoggedIn = 0;
    std::vector<PeriodOrderItem> m_periodOrder;

    QString m_strDefaultMarketIp;
    uint16_t m_nDefaultMarketPort = 0;
    QString m_strDefaultTradeIp;
    uint16_t m_nDefaultTradePort = 0;

    QString m_strWebApiUrl;
    QString m_strReportPagesUrl;
    QString m_strWebSessionId;
    QString m_strWebToken;
    QString m_strWebData;
    int64_t m_nWebSessionTime = 0;
    QString m_strCompanyId = QStringLiteral("1");
    std::vector<SpeedTestResult> m_speedResults;

private:
    IConfigStoreSteps* m_storeSteps = nullptr;
    ILoginCredentials* m_credentials = nullptr;
    bool m_appLoggedIn = false;
};

// The singleton, created on first use; DestroyConfig deletes it (exit, tests).
CConfig* GetConfig();
void DestroyConfig();

// Default chart colours (60 entries).
const std::array<COLORREF, kChartColorCount>& DefaultChartColors();

// "%sconfig/rurid%s.ini" of the real environment: web API link and company id.
void ReadRealNewsLink(QString& link, QString& companyId);
void DeleteBackupServerIni();
// The data copy of an installed file (relative, e.g. "config/rurid.ini") for
// writing; its first write starts from the installation's copy, so the rest
// of the file is kept.
QString InstallIniForWrite(const QString& relative);
int GetLockMode();
// "img/", "img/white/", "img/black/" under the installation, for kind 0, 1, 2.
QString GetImageDir(int kind);
