/*
 * Runs the message centre window as a shell around m_model, which decides what to show and what to
 * fetch. Clicks, finished downloads and logins are given to the model, and the update it returns
 * goes through Apply, which stores a session, replaces page elements, starts requests and, if
 * asked, logs in again. Finished downloads come back as window messages and enter the same loop.
 * RefreshContext must run before the model builds pages or read marks for a new language, skin,
 * time zone or user. Opening links, fetching and showing the centre go through replaceable
 * functions in m_services.
 */
#include "web/gui/message_centre_window.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/desktop/link_opener.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/langtext/text_res.h"
#include "platform/notice_codes.h"
#include "trade/store/trade_data.h"
#include "web/gui/html_view.h"
#include "web/gui/web_login_inputs.h"
#include "web/message_centre_html.h"
#include "web/page_commands.h"
#include "web/web_login.h"

#include <QDateTime>

#include <utility>

namespace {

// The element ids whose clicks the window listens to. List entries count from 1, as OnElementClick
// expects when it reads the number back.
QStringList CentreClickIds()
{
    QStringList ids{QStringLiteral("ButtonOK"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonType1"),
                    QStringLiteral("ButtonType2"), QStringLiteral("ButtonType3")};
    for (int n = 1; n <= CWebPageDlg1::kListEntries; ++n)
        ids << QStringLiteral("ButtonList%1").arg(n);
    return ids;
}

int64_t NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

CWebPageDlg1::CWebPageDlg1(QWidget* owner, QWidget* parent) : CPageDialog(owner, CentreClickIds(), parent)
{
    m_services.openLink = [](const QString& link) { return ::OpenLink(link); };
    // The default fetch names this window as the target, so the result returns to OnWindowMessage.
    m_services.fetch = [this](const QString& url, const QString& file, int type, QObject* window) {
        m_downloader.StartHttp(url, file, type, 0, window);
    };

    setWindowTitle(LoadTextRes(kCaptionText));
    resize(kWidth, kHeight);
    if (CData* data = GetData())
        data->AddObserver(this);
    GetUserUsageHabit()->AddObserver(this);
    GetConfig()->AddObserver(this);
    GetLangPublic()->AddObserver(this);

    // Sets the model's context too, so it comes before the read ids and the placeholder list,
    // which are built from the model.
    LoadSkinPage();
    m_model.LoadReadIds();
    SetElementHtml(QStringLiteral("content-i3"), m_model.PlaceholderListHtml(NowMs()));
}

// An empty function leaves the current one in place, so a caller can replace a single service.
// showMessageCenter gets no default in the constructor, hence the test in ShowAgain.
void CWebPageDlg1::SetServices(Services services)
{
    if (services.openLink)
        m_services.openLink = std::move(services.openLink);
    if (services.fetch)
        m_services.fetch = std::move(services.fetch);
    if (services.showMessageCenter)
        m_services.showMessageCenter = std::move(services.showMessageCenter);
}

void CWebPageDlg1::LoadSkinPage()
{
    RefreshContext();
    // The page about to load starts with a fresh detail frame, so the address remembered for the
    // old one no longer holds.
    m_model.ForgetFrameAddress();
    LoadPage(m_model.Context().whiteSkin ? QStringLiteral("webdlg/WebPageDlg1_white.htm")
                                         : QStringLiteral("webdlg/WebPageDlg1.htm"));
}

// Without a configuration the model keeps the context it had.
void CWebPageDlg1::RefreshContext()
{
    const CConfig* config = GetConfig();
    if (!config)
        return;
    msgcentre::MessageCentreContext ctx =
        msgcentre::ContextFromConfig(*config, GetLangPublic()->GetLanguage(), GetDisplayTimeZone());
    // Before the configuration knows its user, the read marks go under the logged-in account.
    if (ctx.userName.isEmpty())
        if (const CTradeData* trade = GetTradeData())
            ctx.userName = trade->GetLoginAccount();
    m_model.SetContext(ctx);
}

void CWebPageDlg1::LoadReadIds()
{
    RefreshContext();
    m_model.LoadReadIds();
}

void CWebPageDlg1::LoginWeb(int64_t messageId, bool listAfterLogin)
{
    CConfig* config = GetConfig();
    if (!config)
        return;
    // The token and the report window's ticket go; the session id stays until a login replaces it.
    config->m_strWebToken.clear();
    config->m_strWebData.clear();
    weblogin::LoginInputs in = CurrentWebLoginInputs(*config, GetLangPublic()->GetLanguage());
    const msgcentre::MessageCentreUpdate update = m_model.StartLogin(messageId, in, listAfterLogin);
    // The password is wiped as soon as the model has built its login from it, before Apply starts
    // any request.
    WipeLoginPassword(in);
    Apply(update);
}

// Carries out one model update. Parts that are not set leave their pane as it is.
void CWebPageDlg1::Apply(const msgcentre::MessageCentreUpdate& update)
{
    if (update.sessionToStore)
        if (CConfig* config = GetConfig())
            weblogin::StoreSession(*config, *update.sessionToStore, QDateTime::currentSecsSinceEpoch());
    if (update.listHtml)
        SetElementHtml(QStringLiteral("content-i3"), *update.listHtml);
    if (update.detailHtml) {
        SetElementHtml(QStringLiteral("qv_right"), *update.detailHtml);
        RunScript(msgcentre::ReloadScript());
    }
    for (const msgcentre::MessageRequest& r : update.requests)
        StartRequest(r);
    // Must stay last: LoginWeb clears the web token and calls Apply again with an update of its
    // own, so this update has to be finished by then.
    if (update.loginNeeded)
        LoginWeb(0);
}

void CWebPageDlg1::StartRequest(const msgcentre::MessageRequest& request)
{
    if (request.url.isEmpty())
        return;
    if (request.delayMs > 0) {
        // Delayed requests share one timer and leave together when it fires, so one queued later
        // goes out with those already waiting.
        m_delayed.push_back(request);
        m_timers.Set(kNoticePageTimer, request.delayMs);
        return;
    }
    m_services.fetch(request.url, request.file, request.type, this);
}

void CWebPageDlg1::OnTimer(int id)
{
    if (id != kNoticePageTimer)
        return;
    // Makes the timer fire once per queued batch.
    m_timers.Kill(kNoticePageTimer);
    std::vector<msgcentre::MessageRequest> due;
    // Empties the queue before anything is started, because StartRequest may append to m_delayed
    // and would upset a loop running over it.
    due.swap(m_delayed);
    for (msgcentre::MessageRequest& r : due) {
        // With the delay still set, StartRequest would put the request back in the queue on each
        // tick.
        r.delayMs = 0;
        StartRequest(r);
    }
}

void CWebPageDlg1::RefreshLanguage()
{
    // The centre's own language notice opens it anew when shown.
    RefreshContext();
    setWindowTitle(LoadTextRes(kCaptionText));
}

void CWebPageDlg1::ShowAgain()
{
    if (m_services.showMessageCenter)
        m_services.showMessageCenter(0);
}

// Takes two messages, a finished download and the program's notices. Notices that are not handled
// here are ignored, and the result is 0 in every case.
platform::LRESULT CWebPageDlg1::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::DownloadDone) {
        Apply(m_model.OnDownloadDone(static_cast<int>(m.lParam), m.wParam != 0, NowMs()));
        return 0;
    }
    if (m.message != platform::msg::Notify)
        return 0;
    switch (static_cast<int>(m.wParam)) {
    case platform::notice::LanguageChanged:
        if (isVisible())
            ShowAgain();
        break;
    case platform::notice::TimesRedraw:
        // Also posted for every dropped tick block: only a new display zone is the centre's.
        if (isVisible() && GetDisplayTimeZone() != m_model.Context().timeZoneHours)
            ShowAgain();
        break;
    case platform::notice::ThemeChanged:
        // The skin is chosen by page file, so the page is reloaded even while hidden; otherwise
        // the next showing would have the old skin.
        LoadSkinPage();
        if (isVisible())
            ShowAgain();
        break;
    default: break;
    }
    return 0;
}

void CWebPageDlg1::OnElementClick(const QString& id)
{
    if (id == QLatin1String("ButtonOK") || id == QLatin1String("ButtonCancel")) {
        OnClose();
        return;
    }
    if (!id.startsWith(QLatin1String("ButtonList")))
        return;  // the type buttons do nothing
    bool ok = false;
    // "ButtonList" is 10 characters, so ButtonList3 yields 3. A tail that is not a number, or one
    // outside 1 to kListEntries, is ignored.
    const int entry = id.mid(10).toInt(&ok);
    if (!ok || entry < 1 || entry > kListEntries)
        return;
    // Entries fill from 1, so a missing first entry means an empty list.
    if (!m_model.Entry(1)) {
        // Nothing listed: the pane says there is no news.
        msgcentre::MessageCentreUpdate u;
        u.detailHtml = m_model.DetailPane(nullptr, true);
        Apply(u);
        return;
    }
    // Only the clicked entry's element is redrawn, and only when the model returns new markup for
    // it.
    if (const std::optional<msgcentre::ElementHtml> read = m_model.MarkAsRead(entry))
        SetElementHtml(read->elementId, read->html);
    Apply(m_model.RequestDetail(entry, NowMs()));
}

bool CWebPageDlg1::IsShareWidget(const QString& address) const
{
    const QString widget =
        GetClientConfig()->ReadServerString(QStringLiteral("URL"), QStringLiteral("ShareWidget")).trimmed();
    // Every string contains the empty string, so without the first test a missing setting would
    // match, and thus block, every address.
    return !widget.isEmpty() && address.contains(widget, Qt::CaseInsensitive);
}

bool CWebPageDlg1::OpenLinkOutside(const QUrl& url)
{
    // Full encoding keeps spaces and non-ASCII characters percent-escaped in the address handed
    // on.
    return m_services.openLink && m_services.openLink(url.toString(QUrl::FullyEncoded));
}

// Decides each navigation; false cancels it. Page commands come first, as they are signals to the
// window and not addresses to load, then frames, then the main page.
bool CWebPageDlg1::OnBeforeNavigate(const QUrl& url, bool mainFrame, bool userLink)
{
    if (pagecmd::Is(url, pagecmd::kCloseAddress)) {
        OnClose();
        return false;
    }
    if (pagecmd::IsCommand(url) || IsShareWidget(url.toString()))
        return false;
    if (!mainFrame) {
        // A link in the detail frame: a web one leaves for the browser,
        // anything else stays unopened. The frame's own loads (its address,
        // redirects, refreshes) stay on the web or the view's local pages.
        if (!userLink)
            return CQVHtmlView::IsAllowedPage(url);
        if (CQVHtmlView::IsWebAddress(url))
            OpenLinkOutside(url);
        return false;
    }
    if (CQVHtmlView::IsWebAddress(url)) {
        // Only a link the user clicked opens the browser; a page's own
        // navigation to the web just stops.
        if (userLink)
            OpenLinkOutside(url);
        return false;
    }
    // A local file linked from the page is neither shown nor opened (an
    // in-page link never gets here).
    if (userLink && url.isLocalFile())
        return false;
    // Reached by the window's own page when LoadPage loads it from disk, which is not a user's
    // link.
    return true;
}

// Both the OK and Cancel buttons and the page's close command end here, so the model is closed
// before the window on each of these ways.
void CWebPageDlg1::OnClose()
{
    m_model.Close();
    CloseToOwner();
}
