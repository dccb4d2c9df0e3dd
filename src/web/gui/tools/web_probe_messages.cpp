#include "web/gui/tools/web_probe_messages.h"

#include "app/config/config.h"
#include "data/server_clock.h"
#include "platform/window_message.h"
#include "trade/hub/trading_module.h"
#include "trade/hub/url_downloader.h"
#include "trade/store/trade_data.h"
#include "web/gui/html_view.h"
#include "web/gui/message_centre_window.h"
#include "web/gui/report_views.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/gui/tools/web_probe_click.h"
#include "web/message_centre_model.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

using web_probe::Print;

// Stands in for the centre's window: starts what the model asks for and
// hands each finished download back to it.
class ProbeCentre : public platform::MessageWindow<QObject> {
public:
    explicit ProbeCentre(msgcentre::MessageCentreModel& model) : m_model(model) {}

    void Apply(const msgcentre::MessageCentreUpdate& u)
    {
        if (u.sessionToStore)
            weblogin::StoreSession(*GetConfig(), *u.sessionToStore, QDateTime::currentSecsSinceEpoch());
        if (u.listHtml)
            ++lists;
        for (const msgcentre::MessageRequest& r : u.requests) {
            ++started;
            if (r.delayMs > 0)
                QTimer::singleShot(r.delayMs, this,
                                   [this, r] { m_downloader.StartHttp(r.url, r.file, r.type, 0, this); });
            else
                m_downloader.StartHttp(r.url, r.file, r.type, 0, this);
        }
        if (u.loginNeeded)
            Print(QStringLiteral("login needed"));
    }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message != platform::msg::DownloadDone)
            return 0;
        const int type = static_cast<int>(m.lParam);
        if (m.wParam == 0) {
            Print(QStringLiteral("download failed: type %1").arg(type));
            failed = true;
        }
        if (msgcentre::KindOfRequest(type) == msgcentre::RequestKind::NoticePage)
            answeredNotices = true;
        lastType = type;
        ++answered;
        Apply(m_model.OnDownloadDone(type, m.wParam != 0, QDateTime::currentMSecsSinceEpoch()));
        return 0;
    }

    int started = 0;
    int answered = 0;
    int lists = 0;
    int lastType = 0;  // the request answered last
    bool answeredNotices = false;
    bool failed = false;

private:
    msgcentre::MessageCentreModel& m_model;
    CUrlDownloader m_downloader;
};

}  // namespace

int RunMessagesProbe(const QString& account, const QString& password, int language)
{
    CConfig* config = GetConfig();
    msgcentre::MessageCentreContext ctx = msgcentre::ContextFromConfig(*config, language, GetDisplayTimeZone());
    // The tool's user is the account it logged in with.
    ctx.userName = account;
    msgcentre::MessageCentreModel model(ctx);
    model.LoadReadIds();
    ProbeCentre centre(model);

    weblogin::ClearSession(*config);
    weblogin::LoginInputs in =
        weblogin::LoginInputsFromConfig(*config, account, password, language, QDateTime::currentSecsSinceEpoch());
    centre.Apply(model.StartLogin(0, in, true));
    if (centre.started == 0) {
        Print(QStringLiteral("no login address"));
        return 1;
    }
    // Done when every request has answered: the model asks for the next one
    // as an answer comes, so nothing more will come.
    const bool settled = web_driver::WaitUntil([&] { return centre.answered == centre.started; }, 20000);
    if (!settled) {
        Print(QStringLiteral("timeout: %1 of %2 requests answered").arg(centre.answered).arg(centre.started));
        return 1;
    }
    if (centre.failed)
        return 1;
    // Complete when the notice page came, or the private list showed there is nothing to open.
    if (!centre.answeredNotices && !(centre.lists > 0 && model.PrivateRecords().empty())) {
        const msgcentre::RequestKind kind = msgcentre::KindOfRequest(centre.lastType);
        Print(QStringLiteral("refused: the %1 answer")
                  .arg(kind == msgcentre::RequestKind::Login         ? QStringLiteral("login")
                       : kind == msgcentre::RequestKind::PrivateList ? QStringLiteral("private list")
                                                                     : QStringLiteral("type %1").arg(centre.lastType)));
        return 1;
    }
    const int count = static_cast<int>(model.PrivateRecords().size() + model.NoticeRecords().size());
    Print(
        QStringLiteral("private: %1 notices: %2").arg(model.PrivateRecords().size()).arg(model.NoticeRecords().size()));
    for (int i = 1; i <= count; ++i) {
        const msgcentre::NoticeRecord* r = model.Entry(i);
        Print(QStringLiteral("%1 %2 %3 %4").arg(i).arg(r->unread ? 1 : 0).arg(r->title, r->timeText));
    }
    Print(QStringLiteral("detail: %1")
              .arg(model.LastDetailFile().isEmpty() ? QStringLiteral("none") : model.LastDetailFile()));
    return 0;
}

namespace {

// The <title> of a local page, unescaped; empty for anything else.
QString LocalPageTitle(const QUrl& address)
{
    if (!address.isLocalFile())
        return {};
    QFile file(address.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = title.match(QString::fromUtf8(file.read(1024 * 1024)));
    if (!m.hasMatch())
        return {};
    QTextDocument doc;
    doc.setHtml(m.captured(1));
    return doc.toPlainText().trimmed();
}

// Waits until the centre has nothing outstanding, its page is loaded (the
// list reaches a page still loading only when it is) and its frame settled.
bool WaitForCentre(CWebPageDlg1* centre)
{
    const bool idle = web_driver::WaitUntil(
        [&] {
            return !centre->Busy() && centre->PageReady() &&
                   !centre->FrameAddress().path().contains(QLatin1String("busy"));
        },
        20000);
    web_driver::Pump(500);
    return idle;
}

void PrintCentre(CWebPageDlg1* centre)
{
    const std::optional<QVariant> entries = web_driver::RunJs(
        centre->View(), QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#content-i3 "
                                       "[id^=ButtonList]'),function(e){return e.id+' '+(e.querySelector('img')?"
                                       "'new ':'')+e.innerText.replace(/\\s+/g,' ');})"));
    const QStringList lines = entries ? entries->toStringList() : QStringList();
    Print(QStringLiteral("entries: %1").arg(lines.size()));
    for (const QString& line : lines)
        Print(QStringLiteral("entry: %1").arg(line));
    const QUrl frame = centre->FrameAddress();
    Print(QStringLiteral("frame: %1").arg(frame.toString(QUrl::RemoveQuery)));
    Print(QStringLiteral("detail title: %1").arg(LocalPageTitle(frame)));
}

}  // namespace

int RunMessageCentreProbe(const QString& account, const QString& password, const QString& clickId, const QString& shot)
{
    // The centre logs in with what the module's login window keeps.
    std::unique_ptr<IHubLoginView> savedLogin = std::move(TradingModule().loginWindow);
    TradingModule().loginWindow = std::make_unique<TradeLoginWindow>();
    TradingModule().loginWindow->SetLoginFields(account, password);
    if (GetTradeData()->GetLoginAccount().isEmpty())
        GetTradeData()->SetLoginAccount(account);

    int status = 0;
    {
        ReportViews views;
        views.CreateWebDialogs();
        CWebPageDlg1* centre = views.WebDialogs()->MessageCentre();
        CWebPageDlg1::Services services;
        services.openLink = [](const QString& link) {
            Print(QStringLiteral("open in browser: %1").arg(link));
            return true;
        };
        centre->SetServices(std::move(services));
        views.ShowMessageCenter(0);
        Print(QStringLiteral("window: %1 %2 %3x%4")
                  .arg(centre->windowTitle(), centre->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                  .arg(centre->width())
                  .arg(centre->height()));
        if (!WaitForCentre(centre)) {
            Print(QStringLiteral("timeout: the centre's requests did not end"));
            status = 1;
        }
        PrintCentre(centre);
        if (status == 0 && !clickId.isEmpty()) {
            const std::optional<QPoint> at = web_probe::SettledCentre(centre->View(), QStringLiteral("#") + clickId);
            if (!at) {
                Print(QStringLiteral("click: no element %1").arg(clickId));
                status = 1;
            } else {
                bool clicked = false;
                QObject scope;
                QObject::connect(centre, &CPageDialog::elementClicked, &scope,
                                 [&clicked](const QString&) { clicked = true; });
                Print(QStringLiteral("click: %1 at %2,%3").arg(clickId).arg(at->x()).arg(at->y()));
                web_driver::ClickAt(centre->View(), *at);
                if (!web_driver::WaitUntil([&] { return clicked; }, 10000)) {
                    Print(QStringLiteral("click: not reported"));
                    status = 1;
                }
                if (!WaitForCentre(centre))
                    status = 1;
                PrintCentre(centre);
            }
        }
        if (!shot.isEmpty()) {
            web_driver::Pump(300);
            Print(centre->grab().save(shot) ? QStringLiteral("shot: %1").arg(shot) : QStringLiteral("shot: failed"));
        }
    }
    TradingModule().loginWindow = std::move(savedLogin);
    return status;
}
