/*
 * Fills a report window in two ways. For a page kind, ShowReport sends the view to a configured
 * address. For kind 0 it starts a chain: StartWebLogin fetches a login answer, OnFirstAnswer
 * stores the session and fetches a ticket, and OnTicketAnswer opens an account page or the trade
 * record. Downloads report back through OnWindowMessage, where the code they carry tells which
 * step has ended. The steps share the answer files, m_nReportKind and the session in the config.
 */
#include "web/gui/report_window.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/desktop/link_opener.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "app/stats/behavior_stats.h"
#include "data/server_clock.h"
#include "dialogs/settings/settings_window_rules.h"
#include "libs/langtext/text_res.h"
#include "login/explorer.h"
#include "login/real_demo_logic.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "web/busy_page.h"
#include "web/gui/html_view.h"
#include "web/gui/web_login_inputs.h"
#include "web/gui/web_report_window.h"
#include "web/web_login.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>

#include <utility>

namespace {

constexpr int kTextTradeReport = 15003;
constexpr int kTextViewTitle = 33348;
constexpr int kTextNews = 46282;
constexpr int kTextCommentary = 46285;
constexpr int kTextVideo = 46288;
constexpr int kTextCalendar = 62100;
constexpr int kPicLogo = 13;
constexpr int kPicCalendarLogo = 15;
constexpr int kLinkNews = 6, kLinkCalendar = 7, kLinkCommentary = 8, kLinkVideo = 9;
constexpr int kSwitchVideo = 1;

// The page kinds: title, link, whether the video switch gates them, whether
// ShowReport puts the busy page first and loads only a non-empty address.
struct KindPage {
    int kind, text, link;
    bool needsVideo, busyFirst, skipsEmpty;
};
constexpr KindPage kPages[] = {{3, kTextNews, kLinkNews, true, true, true},
                               {4, kTextCalendar, kLinkCalendar, false, true, false},
                               {5, kTextCommentary, kLinkCommentary, false, false, false},
                               {6, kTextVideo, kLinkVideo, true, true, true}};

// Null for a kind without a table entry, such as 0 (the trade record) and -1 (nothing shown yet).
const KindPage* PageOfKind(int kind)
{
    for (const KindPage& p : kPages)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

// Codes that begin a login: 0 and the whole hundreds from 100 to 600. So 300 passes, while 301 and
// 700 do not.
bool IsFirstStep(int code)
{
    return code == 0 || (code >= 100 && code <= 600 && code % 100 == 0);
}

// A first-step code plus one. No code passes both tests, so the code alone tells which answer file
// to read.
bool IsTicketStep(int code)
{
    return code == 1 || (code >= 101 && code <= 601 && code % 100 == 1);
}

int UiLanguage()
{
    return CTextRes::GetInstance()->GetLangType();
}

}  // namespace

CDlgReportHtml::CDlgReportHtml(QWidget* parent) : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent)
{
    static int windows = 0;
    // Answers a former run left (a download that ended after its window):
    // once a process, so no live window's answer is taken away.
    if (windows == 0)
        platform::RemoveDataFiles(QStringLiteral("config"), QStringLiteral("weblogin-*.txt"));
    // Counted up and not reused within the process, so two windows cannot share answer files: the
    // first has weblogin-1-1.txt and weblogin-1-2.txt.
    m_number = ++windows;
    setMinimumSize(300, 200);

    m_services.openLink = [](const QString& link) { return ::OpenLink(link); };
    m_services.openAccountPage = [](int code) {
        if (AccountWebPages* pages = AccountPages())
            pages->OpenAccountWebPage(code);
    };
    m_services.runTradeRecord = [](const QString& url) {
        CDlgWkeReport report;
        report.m_strUrl = url;
        report.exec();
    };
    // Captures this window to reach its own downloader. The function is kept in m_services, a
    // member of the same window.
    m_services.fetch = [this](const QString& url, const QString& file, int code, QObject* window) {
        m_downloader.StartHttp(url, file, code, 0, window);
    };

    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QString::number(kViewPlaceholderId));
    auto* view = new CReportHtmlView;
    // On failure the view is deleted here and m_view stays null, so code that uses it has to test
    // it first.
    if (view->CreateFromControl(placeholder)) {
        m_view = view;
        m_view->m_strTitle = LoadTextRes(kTextViewTitle);
    } else {
        delete view;
    }
    setWindowTitle(LoadTextRes(kTextViewTitle));
    const QString logo = GetClientConfig()->GetPicPath(kPicLogo);
    m_mainIcon = QIcon(!logo.isEmpty() ? logo : platform::InstallPath(QStringLiteral("img/html-logo.ico")));
    const QString calendarLogo = GetClientConfig()->GetPicPath(kPicCalendarLogo);
    // Without a configured picture the calendar icon stays null, and ShowReport then leaves the
    // window's icon alone.
    if (!calendarLogo.isEmpty())
        m_calendarIcon = QIcon(calendarLogo);
    setWindowIcon(m_mainIcon);
    resize(900, 320);
    CentreOverOwner(this);
    if (m_view)
        m_view->NavigateNoCache(BusyPage());
}

// Both steps' files are removed whether or not a login is under way; for an absent file the call
// merely returns false.
CDlgReportHtml::~CDlgReportHtml()
{
    QFile::remove(AnswerFile(1));
    QFile::remove(AnswerFile(2));
}

// Replaces only the functions that are set, so a caller can override one service and keep the
// defaults of the others.
void CDlgReportHtml::SetServices(Services services)
{
    if (services.openLink)
        m_services.openLink = std::move(services.openLink);
    if (services.openAccountPage)
        m_services.openAccountPage = std::move(services.openAccountPage);
    if (services.runTradeRecord)
        m_services.runTradeRecord = std::move(services.runTradeRecord);
    if (services.fetch)
        m_services.fetch = std::move(services.fetch);
}

QString CDlgReportHtml::AnswerFile(int step) const
{
    return platform::DataPath(QStringLiteral("config/weblogin-%1-%2.txt").arg(m_number).arg(step));
}

QString CDlgReportHtml::BusyPage() const
{
    const CConfig* config = GetConfig();
    return CExplorer::PageUrl(BusyPageName(config && config->IsWhiteSkin(), CTextRes::GetInstance()->GetLangType()));
}

bool CDlgReportHtml::VideoEnabled() const
{
    return GetClientConfig()->ReadFeatureSwitch(kSwitchVideo);
}

// The real address follows the busy page at once, without waiting for that page to load.
void CDlgReportHtml::Load(const QString& address, bool busyFirst)
{
    if (!m_view)
        return;
    if (busyFirst)
        m_view->NavigateNoCache(BusyPage());
    m_lastAddress = address;
    m_view->NavigateNoCache(address);
}

// Only the calendar, kind 4, is narrow: 770 wide against 1210, both 628 high.
void CDlgReportHtml::ShowSized(int kind)
{
    resize(kind == 4 ? kNarrowWidth : kWideWidth, kPageHeight);
    ShowCentredOverOwner(this);
}

void CDlgReportHtml::ShowReport(int kind)
{
    // Kept before any early return, because OnTicketAnswer, ReloadReport, accept and reject act on
    // it later.
    m_nReportKind = kind;
    // The trade record does not appear in this view: it runs through its own service when the
    // login chain ends, so this window is hidden meanwhile.
    if (kind == 0) {
        setWindowTitle(LoadTextRes(kTextTradeReport));
        StartWebLogin(0);
        GetBehaviorStats()->ReportEvent("RiskControl", "ClickTradeReport", "1", "");
        hide();
        return;
    }
    const KindPage* page = PageOfKind(kind);
    if (!page)
        return;
    if (kind == 4) {
        // 0, also the default, hands the calendar to the desktop; 1 goes on to load it here;
        // another value shows the window without loading an address.
        const int mode =
            GetClientConfig()->ReadInt(QStringLiteral("CONFIGVALUE"), QStringLiteral("calendar-shellopen"), 0);
        if (mode == 0) {
            m_services.openLink(GetClientConfig()->GetWebUrl(kLinkCalendar));
            return;
        }
        if (mode != 1) {
            ShowSized(kind);
            return;
        }
        if (!m_calendarIcon.isNull())
            setWindowIcon(m_calendarIcon);
    }
    setWindowTitle(LoadTextRes(page->text));
    if (page->needsVideo && !VideoEnabled())
        return;
    const QString address = GetClientConfig()->GetWebUrl(page->link);
    // News and video, kinds 3 and 6, keep the current page when no address is configured. Calendar
    // and commentary navigate even to an empty one.
    if (!page->skipsEmpty || !address.isEmpty())
        Load(address, page->busyFirst);
    ShowSized(kind);
}

// Takes the title and address of the current kind afresh without showing or resizing the window or
// putting up the busy page. Kind 0 logs in again from the start; -1 matches no page, so only the
// view's title is renewed.
void CDlgReportHtml::ReloadReport()
{
    if (m_view)
        m_view->m_strTitle = LoadTextRes(kTextViewTitle);
    if (m_nReportKind == 0) {
        setWindowTitle(LoadTextRes(kTextTradeReport));
        StartWebLogin(0);
    } else if (const KindPage* page = PageOfKind(m_nReportKind)) {
        setWindowTitle(LoadTextRes(page->text));
        if (page->needsVideo && !VideoEnabled())
            return;
        Load(GetClientConfig()->GetWebUrl(page->link), false);
    }
    update();
}

void CDlgReportHtml::StartWebLogin(int code)
{
    CConfig* config = GetConfig();
    if (!config)
        return;
    weblogin::ClearSession(*config);
    weblogin::LoginInputs in = CurrentWebLoginInputs(*config, UiLanguage());
    const QString url = weblogin::BuildLoginUrl(in);
    // Done before the check for an empty address, so the early return does not leave the password
    // in the inputs either.
    WipeLoginPassword(in);
    if (url.isEmpty())
        return;
    // An earlier answer has to go before the download starts, or it could be taken for the new
    // one.
    QFile::remove(AnswerFile(1));
    m_services.fetch(url, AnswerFile(1), code, this);
}

// A missing file and an answer that cannot be parsed end alike: a log line, and no ticket is asked
// for.
void CDlgReportHtml::OnFirstAnswer(int code)
{
    const std::optional<std::string> bytes = weblogin::TakeAnswerFile(AnswerFile(1));
    const std::optional<weblogin::LoginAnswer> answer = bytes ? weblogin::ParseLoginAnswer(*bytes) : std::nullopt;
    CConfig* config = GetConfig();
    if (!answer || !config) {
        WriteLogText(1, QStringLiteral("Web login: no usable login answer"));
        return;
    }
    if (answer->hasCustomerId)
        CRealDemoLogic::Instance().SetCustomerNumber(config->m_bDemo, answer->customerId);
    if (!weblogin::StoreSession(*config, *answer, QDateTime::currentSecsSinceEpoch()))
        return;
    const QString url =
        weblogin::BuildSsoRegisterUrl(config->GetWebApiUrl(), answer->sid, answer->customerId, config->GetReportUrl());
    QFile::remove(AnswerFile(2));
    // The added one marks the ticket step: a login for account page 300 comes back as 301, one for
    // the trade record as 1.
    m_services.fetch(url, AnswerFile(2), code + 1, this);
}

void CDlgReportHtml::OnTicketAnswer(int code)
{
    const std::optional<std::string> bytes = weblogin::TakeAnswerFile(AnswerFile(2));
    const std::optional<QString> ticket = bytes ? weblogin::ParseTicketAnswer(*bytes) : std::nullopt;
    CConfig* config = GetConfig();
    if (!ticket || !config) {
        WriteLogText(1, QStringLiteral("Web login: no usable ticket answer"));
        return;
    }
    config->m_strWebData = *ticket;
    // The trade record's ticket arrives with code 1 and the account pages' with 101 to 601, so 100
    // separates them.
    if (code > 100) {
        m_services.openAccountPage(code);
        return;
    }
    // The kind may have changed while the downloads ran. If another page was asked for meanwhile,
    // the ticket is kept but no trade record opens.
    if (m_nReportKind == 0 && m_view) {
        // Not inside the answer: the downloader's worker waits until it is handled.
        QMetaObject::invokeMethod(
            this, [this] { OpenTradeRecord(); }, Qt::QueuedConnection);
    }
}

// Runs later from the event loop, so the config and the ticket are tested again: either may have
// gone since OnTicketAnswer queued the call.
void CDlgReportHtml::OpenTradeRecord()
{
    const CConfig* config = GetConfig();
    if (!config || config->m_strWebData.isEmpty())
        return;
    weblogin::TradeRecordInputs in;
    in.reportBase = config->GetReportUrl();
    if (!CQVHtmlView::IsWebAddress(in.reportBase)) {
        WriteLogText(1, QStringLiteral("Trade report: the report base is not a web address"));
        return;
    }
    in.ticket = config->m_strWebData;
    in.languageIndex = UiLanguage();
    in.timeZoneHours = GetDisplayTimeZone();
    if (const CTradeData* trade = GetTradeData())
        in.accountSessionId = trade->GetAccountSessionId();
    const QString url = weblogin::BuildTradeRecordUrl(in);
    if (url.isEmpty()) {
        WriteLogText(1, QStringLiteral("Trade report: the report base is not https"));
        return;
    }
    // The address carries the ticket, so it is logged only in its masked form.
    WriteLogText(1, QStringLiteral("Trade report: %1").arg(weblogin::MaskTicket(url)));
    m_bReportOpened = true;
    m_services.runTradeRecord(url);
    // The default service returns only when the modal report is closed. Until then the kind stays
    // 0 and accept and reject do nothing; from here on ReloadReport no longer starts a login.
    m_nReportKind = -1;
}

platform::LRESULT CDlgReportHtml::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message != platform::msg::DownloadDone)
        return 0;
    const int code = static_cast<int>(m.lParam);
    // A zero wParam means the download failed: whatever it left in that step's file is removed and
    // the chain stops. lParam holds the code that was given to fetch.
    if (m.wParam == 0) {
        QFile::remove(AnswerFile(IsFirstStep(code) ? 1 : 2));
        return 0;
    }
    if (IsFirstStep(code))
        OnFirstAnswer(code);
    else if (IsTicketStep(code))
        OnTicketAnswer(code);
    return 0;
}

// The view's height is held at zero or more for a window lower than its caption strip.
void CDlgReportHtml::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    // The caption strip stays uncovered: the window is dragged and closed there.
    if (m_view)
        m_view->setGeometry(0, kCaptionHeight, width(), std::max(0, height() - kCaptionHeight));
    update();
}

// Closing only hides: the event is ignored so the window can be shown again. The view is stopped
// and sent to the busy page so that the old page does not go on behind the hidden window.
void CDlgReportHtml::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_view) {
        m_view->Stop();
        m_view->NavigateNoCache(BusyPage());
    }
    hide();
}

// Hides without calling the base class, so the dialog is not finished with a result. At kind 0 the
// request is ignored.
void CDlgReportHtml::accept()
{
    if (m_nReportKind != 0)
        hide();
}

// Follows the same rule as accept, so dismissing the window during kind 0 has no effect.
void CDlgReportHtml::reject()
{
    if (m_nReportKind != 0)
        hide();
}
