/*
 * Numbered requests for branding texts, pictures, links and switches become reads of the client
 * ini or of the current server ini. The numbers are 1-based places in the key tables below.
 * Captions then pass through ResolveCaption, and picture names through ImagePath, which places
 * them under img/. The object keeps the link language, the CONFIGVALUE set, filled by the first
 * call that needs it, and the login background switch. One shared object is made by
 * GetClientConfig and dropped by DestroyClientConfig.
 */
#include "app/config/client_config.h"

#include "app/config/config.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"

namespace {
CClientConfig* g_clientConfig = nullptr;
constexpr int kMaxText = 260;
// The 1-based place of main-ico in kPicKeys; it has to change if that key moves.
constexpr int kPicMainIcon = 9;  // "main-ico"

// The order is part of the interface: GetText(1) reads about-tip and GetText(3) main-title. A key
// inserted in the middle would shift the number of every key after it, so new ones go at the end.
const char* const kTextKeys[] = {"about-tip", "statusbar-tip", "main-title", "wndclass-name", "realtime-title",
                                 "commission-name", "face-stylename", "face-name", "minidlg-title", "fenbilist-title"};
const char* const kPicKeys[] = {"login-bk", "mzsm-bk", "mzsm-bk-white", "main-logo", "main-logo-white",
                                "mini-logo", "mini-logo-white", "f11-logo", "main-ico", "login-min",
                                "login-close", "login-btn", "html-logo", "html-news-logo", "html-calendar-logo"};
// def is the value taken when the key is missing from the ini.
struct Switch { const char* key; int def; };
const Switch kSwitches[] = {{"cjvideo-enable", 1}, {"realtimeurl-busy", 1}, {"minilogo-show", 1}, {"uspread-float", 1},
                            {"endtime-show", 1}, {"orderlist-sequence", 1}, {"kline-8hour", 1}, {"uptrend-1day", 1},
                            {"reportviewsort", 1}, {"onlychsimple", 0}, {"audiomenu-show", 1}, {"grid-sort", 0},
                            {"deepreport-sort", 0}, {"holiday-gmt", 1}, {"add-zixuan", 0}, {"editcolumnoil-show", 1},
                            {"mn_living", 0}, {"mn_financevideo", 1}, {"mn_rm0item", 0}};
const char* const kUrlKeys[] = {"RegReal", "RegDemo", "ForgetPwd", "LoginLeftPic", "NewsInstant", "NewsSsjp",
                                "NewsCjrl", "NewsComment", "NewsVideo", "CommonQuestion", "LiveRoom", "OnlineService",
                                "QQService", "FrontIndex", "FrontCunkuan", "FrontQukuan", "FrontModifyPwd",
                                "FrontModifyInfo", "Report", "Friend", "DataCollect"};

// Gives the key at 1-based place n, or null for 0, a negative number or one past the end; callers
// turn the null into an empty text. N is deduced from the table, so a longer table needs no change
// here.
template <size_t N>
const char* KeyOf(const char* const (&table)[N], int n)
{
    return (n >= 1 && static_cast<size_t>(n) <= N) ? table[n - 1] : nullptr;
}

QString S(const char* text) { return QString::fromLatin1(text); }
}  // namespace

CClientConfig* GetClientConfig()
{
    if (!g_clientConfig)
        g_clientConfig = new CClientConfig();
    return g_clientConfig;
}

void DestroyClientConfig()
{
    // Pointers fetched earlier are invalid after this. With the pointer reset, the next
    // GetClientConfig builds a new object that has nothing cached and whose link language is 2
    // again.
    delete g_clientConfig;
    g_clientConfig = nullptr;
}

QString GetModuleDir() { return platform::InstallDir(); }

QString MainIconPath()
{
    // Only an empty setting leads to the fallback; whether the configured picture exists is not
    // checked.
    const QString icon = GetClientConfig()->GetPicPath(kPicMainIcon);
    return icon.isEmpty() ? platform::InstallPath(QStringLiteral("img/main.ico")) : icon;
}

QString CClientConfig::ClientIniPath() { return platform::InstallPath(QStringLiteral("config/ziver.ini")); }

QString CClientConfig::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return platform::ReadProfileString(section, key, def, ClientIniPath(), kMaxText);
}

int CClientConfig::ReadInt(const QString& section, const QString& key, int def) const
{
    return platform::ReadProfileInt(section, key, def, ClientIniPath());
}

QString CClientConfig::ReadServerString(const QString& section, const QString& key) const
{
    return platform::ReadProfileString(section, key, QString(), GetConfig()->GetServerIniPath(), kMaxText);
}

int CClientConfig::ReadServerInt(const QString& section, const QString& key) const
{
    return GetConfig()->ReadServerIniInt(section, key);
}

QString CClientConfig::ReadWebUrl(const QString& key) const
{
    // There is no fallback between the sections: a link missing from URL2 comes back empty even
    // when URL has it.
    const QString section = m_nLinkLang == 3 ? QStringLiteral("URL2") : m_nLinkLang == 1 ? QStringLiteral("URL3") : QStringLiteral("URL");
    return ReadServerString(section, key);
}

void CClientConfig::SetLinkLanguageFromUi(int langIndex)
{
    // Any index other than 1 and 2, negative ones too, ends at 2.
    m_nLinkLang = langIndex == 1 ? 3 : langIndex == 2 ? 1 : 2;
}

QString CClientConfig::ResolveCaption(const QString& value)
{
    if (!value.startsWith(QLatin1Char('#')))
        return value;
    bool ok = false;
    // The whole rest must be a number: "#1200" loads text 1200, while "#12a", "#" and "#0" fail
    // the test and are shown with their hash sign.
    const int id = QStringView(value).mid(1).toInt(&ok);
    return ok && id > 0 ? CTextRes::GetInstance()->LoadStringW(id, 1) : value;
}

// With a language type other than 0, "main-title" is read as "main-titlew". The plain key is not
// tried when the suffixed one is missing, so the ini needs both.
QString CClientConfig::LangKey(const QString& key) const
{
    return CTextRes::GetInstance()->GetLangType() != 0 ? key + QLatin1Char('w') : key;
}

QString CClientConfig::ImagePath(const QString& fileName) const
{
    // Without the empty check an unset key would give the path of the img folder itself, and
    // MainIconPath would take that for a configured picture.
    return fileName.isEmpty() ? QString() : platform::InstallPath(QStringLiteral("img/") + fileName);
}

QString CClientConfig::GetWebUrl(int n) const
{
    const char* key = KeyOf(kUrlKeys, n);
    return key ? ReadWebUrl(S(key)) : QString();
}

QString CClientConfig::GetText(int n) const
{
    const char* key = KeyOf(kTextKeys, n);
    if (!key)
        return QString();
    // Text 4, the window class name, is an identifier and not a caption. It is read without the
    // language suffix and without the "#" lookup, so it stays the same in every language.
    return n == 4 ? ReadString(QStringLiteral("TEXT"), S(key))
                  : ResolveCaption(ReadString(QStringLiteral("TEXT"), LangKey(S(key))));
}

QString CClientConfig::GetWindowClassName() const
{
    const QString name = GetText(4);
    return name.isEmpty() ? S(DefaultWindowClassName()) : name;
}

QString CClientConfig::GetPicPath(int n) const
{
    const char* key = KeyOf(kPicKeys, n);
    return key ? ImagePath(ReadString(QStringLiteral("PIC"), S(key))) : QString();
}

bool CClientConfig::ReadFeatureSwitch(int n) const
{
    // An unknown number counts as switched on. Within the table any value but 0 is on, and a
    // missing key takes its default: switch 10, onlychsimple, is off until the ini sets it.
    if (n < 1 || static_cast<size_t>(n) > std::size(kSwitches))
        return true;
    const Switch& s = kSwitches[n - 1];
    return ReadInt(QStringLiteral("FUNCCTL"), S(s.key), s.def) != 0;
}

bool CClientConfig::IsNewLoginBackground()
{
    // The ini is read on the first call only, and the answer is stored as 0 or 1.
    // ReloadConfigValues does not reset it, so an edited ini shows only in a new object.
    if (m_nNewLoginBk < 0)
        m_nNewLoginBk = ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("newloginbk"), 0) != 0 ? 1 : 0;
    return m_nNewLoginBk == 1;
}

// Gives the number itself, not just on or off, and 0 when the key is missing.
int CClientConfig::GetSpreadFloat() const { return ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("uspread-float"), 0); }

// The reference points into the object, and a reload overwrites it in place, so callers take what
// they need at once.
const CClientConfig::ConfigValues& CClientConfig::Values()
{
    if (!m_valuesLoaded)
        ReloadConfigValues();
    return m_values;
}

void CClientConfig::ReloadConfigValues()
{
    const QString sec = QStringLiteral("CONFIGVALUE");
    // The set is filled in a local and moved into place at the end. The number defaults here match
    // the initialisers in ConfigValues; change both together.
    ConfigValues v;
    v.companyMode = ReadInt(sec, QStringLiteral("company-mode"), 1);
    v.symbolDigits = ReadInt(sec, QStringLiteral("symbolparam-ndigits"), 5);
    v.loginCompanyId = ReadInt(sec, QStringLiteral("login-companyid"), 1);
    v.foreignTimeSpan = ReadInt(sec, QStringLiteral("timespan-foreign"), 21600);
    v.firstQueryId = ReadInt(sec, QStringLiteral("firstqueryid"), 3223601);
    v.calendarShellOpen = ReadInt(sec, QStringLiteral("calendar-shellopen"), 0);
    v.videoLiveShellOpen = ReadInt(sec, QStringLiteral("videolive-shellopen"), 2);
    v.gmtTimeZone = ReadInt(sec, QStringLiteral("gmt-timezone"), 0);
    v.listVersion = ReadInt(sec, QStringLiteral("list-ver"), 0);
    v.goldCode = ReadString(sec, QStringLiteral("code-xauusd"));
    v.silverCode = ReadString(sec, QStringLiteral("code-xagusd"));
    v.helpPdf = ReadString(sec, QStringLiteral("help-pdf"), QStringLiteral("QMR7-help.pdf"));
    v.wsPlatform = ReadString(sec, QStringLiteral("ws-platform"), QStringLiteral("zeva"));
    m_values = std::move(v);
    m_valuesLoaded = true;
}

int CClientConfig::GetConfigInt(int n)
{
    // Numbers and texts share one numbering: 2, 3, 10 and 13 are texts and give 0 here, just as
    // unknown numbers do. GetConfigString answers those four and gives an empty text for the
    // others.
    const ConfigValues& v = Values();
    switch (n) {
    case 1: return v.companyMode;
    case 4: return v.symbolDigits;
    case 5: return v.loginCompanyId;
    case 6: return v.foreignTimeSpan;
    case 7: return v.firstQueryId;
    case 8: return v.calendarShellOpen;
    case 9: return v.videoLiveShellOpen;
    case 11: return v.gmtTimeZone;
    case 12: return v.listVersion;
    default: return 0;
    }
}

QString CClientConfig::GetConfigString(int n)
{
    const ConfigValues& v = Values();
    switch (n) {
    case 2: return v.goldCode;
    case 3: return v.silverCode;
    case 10: return v.helpPdf;
    case 13: return v.wsPlatform;
    default: return QString();
    }
}

QString CClientConfig::GetBlockName(int index) const
{
    // The language suffix comes before the number: index 2 reads blockname2 or blocknamew2.
    return ResolveCaption(ReadString(QStringLiteral("BLOCK"), LangKey(QStringLiteral("blockname")) + QString::number(index)));
}

QString CClientConfig::GetBlockNameById(int id) const
{
    // Entries have to be numbered without gaps, because the first missing or zero id ends the
    // search: with only blockid1 and blockid3 set, the third is never reached. When an id occurs
    // twice the lower number wins.
    for (int i = 1; i <= 9; ++i) {
        const int value = ReadInt(QStringLiteral("BLOCK"), QStringLiteral("blockid%1").arg(i), 0);
        if (value == 0)
            return QString();
        if (value == id)
            return GetBlockName(i);
    }
    return QString();
}

QString CClientConfig::GetSelectBlockName(int index) const
{
    return ResolveCaption(
        ReadString(QStringLiteral("SELECTBLOCK"), LangKey(QStringLiteral("blockname")) + QString::number(index)));
}

std::vector<CClientConfig::SelectBlock> CClientConfig::GetSelectBlocks() const
{
    const QString section = QStringLiteral("SELECTBLOCK");
    std::vector<SelectBlock> out;
    for (int n = 1; n <= kMaxSelectBlocks; ++n) {
        const int id = ReadInt(section, QStringLiteral("blockid%1").arg(n), 0);
        if (id == 0)
            break;
        if (id < 0)
            continue;
        // n is the number in the ini, not the place in the vector: ids 4, -1, 6 give entries with
        // n 1 and 3. GetSelectBlockName has to be asked with that n.
        out.push_back({n, id, ReadInt(section, QStringLiteral("blockshow%1").arg(n), 1) != 0});
    }
    return out;
}

QString CClientConfig::GetSkinDir() const { return ReadString(QStringLiteral("skin"), QStringLiteral("dir"), QStringLiteral(".")); }

int CClientConfig::GetSkinEntry(int n, QString& displayName, QString& fileName, QString& iniName) const
{
    const QString sec = QStringLiteral("skin");
    displayName = ResolveCaption(ReadString(sec, QStringLiteral("skin-%1-displayname").arg(n)));
    fileName = ReadString(sec, QStringLiteral("skin-%1-filename").arg(n));
    iniName = ReadString(sec, QStringLiteral("skin-%1-ini").arg(n));
    // The result is 1 whether or not the entry exists; a missing skin shows only in the three
    // empty texts.
    return 1;
}

void CClientConfig::GetDefaultFavourites(std::vector<int>& codes) const
{
    // Found codes are appended to what the caller's vector already holds, duplicates included.
    // "12|abc|7" adds 12 and 7, since abc reads as 0 and is dropped.
    const QString value = ReadString(QStringLiteral("default"), QStringLiteral("zixuan"));
    if (value.isEmpty())
        return;
    for (const QString& token : value.split(QLatin1Char('|'))) {
        // atoi rules: leading blanks, sign, leading digits; 0 for none.
        const int code = platform::LeadingInt(token);
        if (code != 0)
            codes.push_back(code);
    }
}

void CClientConfig::ReadRegTexts(const char* key, int textId, QString& first, QString& second) const
{
    // One library text is the default for both keys, so an ini with neither gives the same text
    // twice. For "reg-demo" the second key is "reg-demo2". The default goes through ResolveCaption
    // as well.
    const QString def = CTextRes::GetInstance()->LoadStringW(textId, 1);
    first = ResolveCaption(ReadString(QStringLiteral("login-text"), S(key), def));
    second = ResolveCaption(ReadString(QStringLiteral("login-text"), S(key) + QLatin1Char('2'), def));
}

void CClientConfig::GetRegDemoText(QString& first, QString& second) const { ReadRegTexts("reg-demo", 60736, first, second); }
void CClientConfig::GetRegRealText(QString& first, QString& second) const { ReadRegTexts("reg-real", 60739, first, second); }
void CClientConfig::GetRegPwdText(QString& first, QString& second) const { ReadRegTexts("reg-pwd", 60742, first, second); }

int CClientConfig::GetPhoneAccountEnvType() const { return ReadInt(QStringLiteral("PhoneAccount"), QStringLiteral("EnvType"), 0); }

// Here the caller chooses the spelling, by calling this or GetToolButtonNameW; the language type
// is not consulted as it is for block names.
QString CClientConfig::GetToolButtonName(int n) const
{
    return ResolveCaption(ReadString(QStringLiteral("COMMONTOOLBAR"), QStringLiteral("buttonname%1").arg(n)));
}

QString CClientConfig::GetToolButtonNameW(int n) const
{
    return ResolveCaption(ReadString(QStringLiteral("COMMONTOOLBAR"), QStringLiteral("buttonnamew%1").arg(n)));
}

QString CClientConfig::GetToolButtonImageBlack(int n) const
{
    return ImagePath(ReadString(QStringLiteral("COMMONTOOLBAR"), QStringLiteral("buttonimage_black%1").arg(n)));
}

QString CClientConfig::GetToolButtonImageWhite(int n) const
{
    return ImagePath(ReadString(QStringLiteral("COMMONTOOLBAR"), QStringLiteral("buttonimage_white%1").arg(n)));
}

int CClientConfig::FindDepositButton() const
{
    // Gaps do not end this search: a missing id reads as 0, matches nothing, and the next number
    // is tried. The lowest match wins. The ids come from the server file, so the answer can differ
    // between environments.
    for (int n = 1; n <= 30; ++n)
        if (ReadServerInt(QStringLiteral("COMMONTOOLBAR"), QStringLiteral("buttonid%1").arg(n)) == 51056)
            return n;
    return -1;
}

QString CClientConfig::GetGoFrontImageBlack() const
{
    // The server file only names the picture; the picture itself is looked for in the
    // installation's img folder.
    return ImagePath(ReadServerString(QStringLiteral("INDENT"), QStringLiteral("gofrontimage_black")));
}

QString CClientConfig::GetGoFrontImageWhite() const
{
    return ImagePath(ReadServerString(QStringLiteral("INDENT"), QStringLiteral("gofrontimage_white")));
}
