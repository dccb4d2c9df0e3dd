/*
 * Takes one notice from end to end against a dealer on this machine. A web login stores a session
 * in the configuration, the hub logs in to the message server, a notice is posted through the
 * dealer's admin interface, and the popup that appears is read back and printed. The order
 * matters, because the hub's token source reads the configuration that the web login fills. A
 * stage that fails prints one line and ends the run with 1; 0 means a visible popup was read.
 */
#include "web/gui/tools/web_probe_popup.h"

#include "app/config/config.h"
#include "app/http/http_client.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "ui/tools/gallery_skin_language.h"
#include "web/gui/notice_popup_host.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/gui/tools/web_probe_click.h"
#include "web/web_login.h"

#include <QDateTime>
#include <QJsonObject>

#include <string>

namespace {

using web_probe::Print;

// The web login's token for the message server, stored as the terminal stores it.
bool WebLogin(const QString& account, const QString& password, int language, QString& error)
{
    CConfig* config = GetConfig();
    // One clock reading serves both the login address and the stored session, so the two cannot
    // disagree about when this login took place.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const QString url =
        weblogin::BuildLoginUrl(weblogin::LoginInputsFromConfig(*config, account, password, language, now));
    if (url.isEmpty()) {
        error = QStringLiteral("no web login address");
        return false;
    }
    std::string answer;
    int length = 0;
    if (GetHttpClient()->HttpRequest({}, url.toStdString(), {}, answer, length, false, false, false) != 0) {
        error = QStringLiteral("the web login failed");
        return false;
    }
    const std::optional<weblogin::LoginAnswer> login = weblogin::ParseLoginAnswer(answer);
    // StoreSession runs only on an answer that parsed; a failure of either step is reported as the
    // same refusal.
    if (!login || !weblogin::StoreSession(*config, *login, now)) {
        error = QStringLiteral("the web login was refused");
        return false;
    }
    return true;
}

}  // namespace

int RunPopupProbe(const QString& dealerDir, const QString& account, const QString& password, int language,
                  NoticePopupHost& popups, const QString& shot)
{
    CPelmoraDlg* hub = TradingModule().hub.get();
    QString error;
    const int message = DealerPort(dealerDir, QStringLiteral("message"), error);
    // The tests stop at the first failure, so the web login is tried only with a hub and a message
    // port. The error text then comes from the port lookup or from the login, while a missing hub
    // gets its own text.
    if (!hub || message == 0 || !WebLogin(account, password, language, error)) {
        Print(QStringLiteral("error: %1").arg(hub ? error : QStringLiteral("no hub")));
        return 1;
    }
    // The terminal's link to the message server: the dealer's, with the web login's token.
    hub->SetWebTokenSource(weblogin::WebLoginTokenFromConfig);
    hub->SetMessageHosts({{QStringLiteral("127.0.0.1"), static_cast<quint16>(message)}});
    hub->ConnectMessageServer();
    if (!web_driver::WaitUntil([&] { return hub->sessionState(1) == LoggedIn; }, 20000)) {
        Print(QStringLiteral("timeout: no message server login"));
        return 1;
    }
    // A language index outside the table falls back to entry 0, so -1 or kGalleryLangCount never
    // reads past the names.
    const QJsonObject notice{
        {QStringLiteral("lang"),
         QString::fromLatin1(kGalleryLangNames[language >= 0 && language < kGalleryLangCount ? language : 0])},
        {QStringLiteral("subcolumn"), 2},
        {QStringLiteral("title"), QStringLiteral("周五黄金白银提前收市")},
        {QStringLiteral("description"),
         QStringLiteral("<p>尊敬的客户：受节假日影响，黄金、白银于周五提前一小时收市。<br/>"
                        "下周一恢复正常交易时间，请提前做好持仓安排。</p>"
                        "<p>如有疑问，请联系客服 Service desk is open until 22:00 every day.</p>")},
        {QStringLiteral("url"), QStringLiteral("https://127.0.0.1/notices/1")}};
    if (!PostDealerAdminAction(dealerDir, QStringLiteral("notice"), notice, error)) {
        Print(QStringLiteral("error: %1").arg(error));
        return 1;
    }
    // The empty test comes first because front() needs an element. A popup that exists but is
    // still hidden does not end the wait.
    if (!web_driver::WaitUntil([&] { return !popups.Popups().empty() && popups.Popups().front()->isVisible(); },
                               20000)) {
        Print(QStringLiteral("timeout: no popup"));
        return 1;
    }
    // Borrowed from the host, which keeps ownership of the popup.
    CNewPopDlg* popup = popups.Popups().front().get();
    Print(QStringLiteral("caption: %1").arg(popup->windowTitle()));
    Print(QStringLiteral("title: %1").arg(popup->Title()));
    for (const QString& line : popup->TextLines())
        Print(QStringLiteral("line: %1").arg(line));
    Print(QStringLiteral("button: %1").arg(popup->ButtonText()));
    // Where the window's frame stands, and its client area's size.
    const QRect frame = popup->frameGeometry();
    Print(QStringLiteral("at: %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(popup->width()).arg(popup->height()));
    // A failed save is printed but does not change the result, which stays 0 once the popup has
    // been read.
    if (!shot.isEmpty())
        Print(popup->grab().save(shot) ? QStringLiteral("shot: %1").arg(shot) : QStringLiteral("shot: failed"));
    return 0;
}
