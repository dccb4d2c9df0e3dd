#pragma once
// The dealer's account pages (deposit, withdrawal, password, personal data,
// client centre, recommending friends): their token login addresses, the
// account menu captions that lead there, and the report views behind them.
// Addresses are built with QUrl/QUrlQuery so a token or link holding '&' or
// '+' stays one value; only http and https bases are opened.

#include <QString>

#include <cstdint>
#include <functional>

// The report views and web dialogs (the web views implement this).
class IAccountReportViews {
public:
    virtual ~IAccountReportViews() = default;
    virtual void StartWebLogin(int view, int page) = 0;  // view 0, 1 or 2
    virtual void MarkView(int view) = 0;
    virtual void ShowReport(int view, int report) = 0;
    virtual bool ViewExists(int view) const = 0;
    // Hides the message centre and asks the notice dialog for the latest
    // notices, when both dialogs exist.
    virtual void RefreshWebDialogs() = 0;
    // The open windows' titles and pages again, after a change of language.
    virtual void ReloadReports() {}
    // The message centre shown, logged in to the web and opened on a
    // message (0: none), when the web dialogs exist.
    virtual void ShowMessageCenter(int64_t messageId) { (void)messageId; }
    // The visible web dialogs' texts again, after a change of language.
    virtual void RefreshMessageCenter() {}
};

struct AccountWebSources {
    std::function<QString()> token;                     // web data token; empty: none
    std::function<QString()> reportBase;                // report base address
    std::function<int()> language;                      // module language code (2 simplified Chinese)
    std::function<QString(const QString&)> webLink;     // client configuration's web link by key
    std::function<QString()> accountSessionId;          // trade store's account session id
    std::function<bool(const QString&)> open;           // the desktop open (http and https only)
    std::function<void(const QString&, const QString&, const QString&, const QString&)> reportEvent;
};

// The token login address of a page; empty when the base is not http or https.
QString BuildAccountPageUrl(const QString& base, const QString& languageWord, const QString& token, int pageCode,
                            const QString& webLink, const QString& accountSessionHash);

class AccountWebPages {
public:
    AccountWebPages(AccountWebSources sources, IAccountReportViews* views, QString cacheDir);

    void OpenAccountWebPage(int pageCode);
    void OpenAccountMenuLink(const QString& caption);
    void ShowInfoPage(int code);
    void ClearWebMessageCache();

private:
    bool Open(const QString& address);

    AccountWebSources m_sources;
    IAccountReportViews* m_views;
    QString m_cacheDir;  // where the message centre's and the notice dialog's answers are kept
};
