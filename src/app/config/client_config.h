#pragma once
// CClientConfig: reader of config/ziver.ini (branding, pictures, blocks,
// skins, feature switches, constants) and of three sections of the current
// environment's server file (links, tool-bar buttons, go-front button).
// The CONFIGVALUE numbers and texts are read once and kept until
// ReloadConfigValues (environment switch), also when missing or 0: the trade
// rules ask for them at every price. The rest is read at each call.
// Never writes either file. UI thread only.

#include <QString>

#include <vector>

class CClientConfig {
public:
    CClientConfig() = default;
    virtual ~CClientConfig() = default;

    static QString ClientIniPath();  // config/ziver.ini of the installation

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    int ReadInt(const QString& section, const QString& key, int def) const;
    QString ReadServerString(const QString& section, const QString& key) const;
    int ReadServerInt(const QString& section, const QString& key) const;
    QString ReadWebUrl(const QString& key) const;
    // A caption value "#<id>" names a text of the text library, shown in the
    // current language; any other value is shown as it stands.
    static QString ResolveCaption(const QString& value);

    // Link language: 2 "URL", 3 "URL2", 1 "URL3".
    void SetLinkLanguage(int value) { m_nLinkLang = value; }
    int GetLinkLanguage() const { return m_nLinkLang; }
    // From a UI language index: 0 -> 2, 1 -> 3, 2 -> 1.
    void SetLinkLanguageFromUi(int langIndex);

    QString GetWebUrl(int n) const;
    QString GetText(int n) const;
    QString GetPicPath(int n) const;
    bool ReadFeatureSwitch(int n) const;
    bool IsNewLoginBackground();
    int GetSpreadFloat() const;
    int GetConfigInt(int n);
    QString GetConfigString(int n);
    // Reads the CONFIGVALUE section again.
    void ReloadConfigValues();

    QString GetBlockName(int index) const;
    QString GetBlockNameById(int id) const;
    QString GetSelectBlockName(int index) const;
    // The [SELECTBLOCK] entries: blockid<n> from 1 up to the first 0 (at most
    // kMaxSelectBlocks), negative ids left out (no classification has one).
    struct SelectBlock {
        int n = 0;
        int id = 0;
        bool show = true;  // blockshow<n>, 1 when missing
    };
    static constexpr int kMaxSelectBlocks = 1000;  // a runaway section stops here
    std::vector<SelectBlock> GetSelectBlocks() const;
    QString GetSkinDir() const;
    int GetSkinEntry(int n, QString& displayName, QString& fileName, QString& iniName) const;
    void GetDefaultFavourites(std::vector<int>& codes) const;
    void GetRegDemoText(QString& first, QString& second) const;
    void GetRegRealText(QString& first, QString& second) const;
    void GetRegPwdText(QString& first, QString& second) const;
    int GetPhoneAccountEnvType() const;

    QString GetToolButtonName(int n) const;
    QString GetToolButtonNameW(int n) const;
    QString GetToolButtonImageBlack(int n) const;
    QString GetToolButtonImageWhite(int n) const;
    int FindDepositButton() const;
    QString GetGoFrontImageBlack() const;
    QString GetGoFrontImageWhite() const;

    // The main window class name: [TEXT] wndclass-name or the built-in text.
    QString GetWindowClassName() const;
    static const char* DefaultWindowClassName() { return "B11A6AC2-8CCD-49ad-A021-CD18669B7685"; }

private:
    QString ImagePath(const QString& fileName) const;
    QString LangKey(const QString& key) const;  // key + "w" when the language type is not 0
    void ReadRegTexts(const char* key, int textId, QString& first, QString& second) const;

    struct ConfigValues {
        int companyMode = 1;
        int symbolDigits = 5;
        int loginCompanyId = 1;
        int foreignTimeSpan = 21600;
        int firstQueryId = 3223601;
        int calendarShellOpen = 0;
        int videoLiveShellOpen = 2;
        int gmtTimeZone = 0;
        int listVersion = 0;
        QString goldCode;
        QString silverCode;
        QString helpPdf;
        QString wsPlatform;
    };
    const ConfigValues& Values();

    int m_nLinkLang = 2;
    ConfigValues m_values;
    bool m_valuesLoaded = false;
    int m_nNewLoginBk = -1;  // -1 not read yet
};

CClientConfig* GetClientConfig();
void DestroyClientConfig();
// The executable's folder with a trailing '/' (the installation directory).
QString GetModuleDir();
// The windows' icon: the configured main-ico picture, else img/main.ico of
// the installation.
QString MainIconPath();
