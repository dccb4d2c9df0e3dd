#pragma once
// The hub's side of linking real and demo accounts through the dealer's
// configuration centre: the commands that start a switch, a real-account
// registration or a new demo account, the handlers of the answers the
// real/demo logic posts, the password confirmation and the offer of the
// account-opening page. An answer that settles the account ends in the
// account switch, reached through a seam the hub fills.
// UI thread only.
#include "trade/hub/real_demo_logic.h"

#include "platform/window_message.h"

#include <QString>

#include <functional>

class CPelmoraDlg;
class CTradeData;
class IHubLoginView;

// The windows the linking drives; the trading module's GUI implements it.
class IAccountLinkingUi {
public:
    virtual ~IAccountLinkingUi() = default;
    // Shows or hides the waiting box with its animation.
    virtual void ShowWaitingBox(bool show) = 0;
    virtual void ShowMessage(const QString& text) = 0;
    // OK and Cancel (with a caption when given); true for OK.
    virtual bool AskOkCancel(const QString& text, const QString& caption) = 0;
    // Through the application's one desktop-open function (http and https only).
    virtual void OpenLink(const QString& url) = 0;
};

struct AccountLinkingSources {
    std::function<int()> companyId;              // the configuration's company id
    std::function<void()> saveUserConfig;        // while a session exists, before returning to the login window
    std::function<void(bool demo)> setDemoFlag;  // the configuration's demo flag
    std::function<QString()> registrationUrl;    // the client configuration's web link 1
    std::function<QString()> accountOpeningUrl;  // none configured in this build
    std::function<QString(int)> text;            // the text library
    // The account switch (bReal, account, password).
    std::function<void(bool, const QString&, const QString&)> switchLoginEx;
    // Ends the session and shows the login window for another account.
    std::function<void()> returnToLogin;
};

class HubAccountLinking {
public:
    static constexpr int kTextNoAnswer = 26057;
    static constexpr int kTextOpenRealCaption = 64669;
    static constexpr int kTextOpenRealQuestion = 64672;
    static constexpr int kTextBoundOtherDemo = 64675;
    static constexpr int kTextConfirmDemoPassword = 64693;
    static constexpr int kTextConfirmRealPassword = 64696;
    static constexpr int kTextNewDemoRefused = 64702;

    HubAccountLinking(QObject* hubWindow, CTradeData* tradeData, IHubLoginView* loginView, IAccountLinkingUi* ui,
                      AccountLinkingSources sources);

    // Commands.
    void toolbarClickRegisterRealAccount();
    void switchdemo2real();
    void switchreal2demo();
    void querybindaccount(QString phone, const QString& password, int queryType, QObject* replyWindow);
    void _HandlerNoRealAccount(QString phone, const QString& uuid, int skipQuestion);

    // Handlers; each takes a record the message owned (null when missing).
    void _handlerloginconfigcenterresult(const ConfigCentreReply* reply, uint32_t message, int queryType);
    void handlerbindcustomer(const BindingAnswer* answer);
    void handlerswitchdemo2real(const BindingAnswer* answer);
    void handlerswitchreal2demo(const BindingAnswer* answer);
    void handlernewdemo(const NewDemoAnswer* answer);

    // The hub's window procedure hands over every message; true when it was one of these.
    bool OnMessage(const platform::WindowMessage& m);

private:
    IRealDemoLogic* Logic() const;
    void StartCentreRequest(uint32_t message, int queryType, bool real);
    void Waiting(bool show) { m_ui->ShowWaitingBox(show); }
    QString ErrorMessageOf(const BindingAnswer& answer) const;
    void ConfirmPassword(const QString& realAccount, const QString& demoAccount, int resultCode, int direction,
                         int promptText, const QString& promptAccount);
    QString LoginAccount() const;
    QString LoginPassword() const;
    QString RecordPhone() const;
    QString RecordAccount() const;
    QString Text(int id) const;

    QObject* m_hub;
    CTradeData* m_tradeData;
    IHubLoginView* m_loginView;
    IAccountLinkingUi* m_ui;
    AccountLinkingSources m_sources;
};
