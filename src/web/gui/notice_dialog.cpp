/*
 * Runs a two-step download behind a page with one checkbox. RequestLatestNotices asks for the
 * list, OnWindowMessage passes each finished download to OnDownloadDone, and a list that parses
 * starts the detail request for its first record. The request type ties the steps together: it
 * picks the answer file and tells list from detail. LoadUserSettings sets the section that a
 * checkbox click later writes to, so it has to run again after a change of user.
 */
#include "web/gui/notice_dialog.h"

#include "app/config/config.h"
#include "app/desktop/link_opener.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "libs/langtext/text_res.h"
#include "web/dealer_answer.h"
#include "web/gui/html_view.h"
#include "web/page_commands.h"

namespace {

constexpr int kTextNoticeCaption = 96201;
constexpr int kTextSkipOldMsg = 97301;
const QStringList kNoticeClickIds{QStringLiteral("ButtonOK"), QStringLiteral("ButtonCancel"),
                                  QStringLiteral("qv_chk1")};

int NoticeUiLanguage()
{
    return CTextRes::GetInstance()->GetLangType();
}

}  // namespace

CWebPageDlg::CWebPageDlg(QWidget* owner) : CPageDialog(owner, kNoticeClickIds)
{
    m_openLink = [](const QString& link) { return ::OpenLink(link); };
    // The function holds this dialog's pointer, so a copy of it must not outlive the dialog.
    m_fetch = [this](const msgcentre::MessageRequest& r) {
        m_downloader.StartHttp(r.url, r.file, r.type, 0, this);
    };
    resize(kWidth, kHeight);
    setWindowTitle(LoadLangString(kTextNoticeCaption));
    View()->m_strTitle = windowTitle();
    // The checkbox is drawn before any page exists: SetElementHtml keeps the markup and gives it
    // to each document that finishes loading.
    LoadUserSettings();
    LoadPage(QStringLiteral("webdlg/WebPageDlg.htm"));
}

CWebPageDlg::~CWebPageDlg() = default;

msgcentre::MessageCentreContext CWebPageDlg::Context() const
{
    const CConfig* config = GetConfig();
    return config ? msgcentre::ContextFromConfig(*config, NoticeUiLanguage(), 0) : msgcentre::MessageCentreContext{};
}

void CWebPageDlg::LoadUserSettings()
{
    const CConfig* config = GetConfig();
    m_section = config ? config->GetUserName() : QString();
    m_skipOldMsg = msgcentre::ReadSkipOldMsg(m_section);
    DrawCheckbox();
}

void CWebPageDlg::DrawCheckbox()
{
    SetElementHtml(QStringLiteral("qv_text1"), msgcentre::SkipOldMsgCheckboxHtml(LoadTextRes(kTextSkipOldMsg), m_skipOldMsg));
}

void CWebPageDlg::RefreshLanguage()
{
    setWindowTitle(LoadLangString(kTextNoticeCaption));
    View()->m_strTitle = windowTitle();
    DrawCheckbox();
}

void CWebPageDlg::RequestLatestNotices()
{
    // The user may have changed since the last request.
    LoadUserSettings();
    hide();
    const msgcentre::MessageCentreContext context = Context();
    if (context.webApiBase.isEmpty()) {
        WriteLogText(1, QStringLiteral("Latest notices: no web API address"));
        return;
    }
    m_fetch(msgcentre::LatestNoticesRequest(context));
}

void CWebPageDlg::OnDownloadDone(int type, bool written)
{
    const QString file = msgcentre::LatestNoticesAnswerFile(type);
    if (file.isEmpty())
        return;
    const std::optional<QByteArray> bytes = dealeranswer::TakeAnswerFile(file, written, msgcentre::kMaxAnswerBytes);
    if (!bytes)
        return;
    const std::string_view answer(bytes->constData(), static_cast<size_t>(bytes->size()));
    // Of the detail answer only the success mark is checked; its content is not kept.
    if (msgcentre::KindOfRequest(type) == msgcentre::RequestKind::Detail) {
        if (!dealeranswer::BeginsWithSuccess(answer))
            WriteLogText(1, QStringLiteral("Latest notices: the detail was refused"));
        return;
    }
    std::optional<std::vector<msgcentre::NoticeRecord>> records = msgcentre::ParseLatestNotices(answer);
    if (!records) {
        WriteLogText(1, QStringLiteral("Latest notices: the list was refused"));
        return;
    }
    // Replaced only here, so a failed or refused download leaves the earlier records in place. An
    // empty list is a valid answer: it clears the records and starts no detail request.
    m_records = std::move(*records);
    if (!m_records.empty())
        m_fetch(msgcentre::LatestNoticeDetailRequest(Context(), m_records.front().dataId));
}

platform::LRESULT CWebPageDlg::OnWindowMessage(const platform::WindowMessage& m)
{
    // lParam carries the request type, and a wParam other than zero means the answer file was
    // written.
    if (m.message == platform::msg::DownloadDone)
        OnDownloadDone(static_cast<int>(m.lParam), m.wParam != 0);
    return 0;
}

void CWebPageDlg::OnElementClick(const QString& id)
{
    if (id == QLatin1String("ButtonOK")) {
        // Both buttons end in OnClose, because the base class overrides accept and reject; the
        // dialog is hidden and no result code is set.
        accept();
    } else if (id == QLatin1String("ButtonCancel")) {
        reject();
    } else if (id == QLatin1String("qv_chk1")) {
        // Flips 0 to 1 and 1 to 0. A failed write is only logged, and the next LoadUserSettings
        // takes the stored value again.
        m_skipOldMsg = 1 - m_skipOldMsg;
        if (!msgcentre::WriteSkipOldMsg(m_section, m_skipOldMsg))
            WriteLogText(1, QStringLiteral("Latest notices: SkipOldMsg could not be written"));
    }
}

bool CWebPageDlg::OnBeforeNavigate(const QUrl& url, bool, bool userLink)
{
    // These two addresses are tested first because they also close the dialog; the later branches
    // only allow or stop the navigation.
    if (pagecmd::Is(url, pagecmd::kCloseAddress) || pagecmd::Is(url, pagecmd::kInternalAddress)) {
        OnClose();
        return false;
    }
    if (pagecmd::IsCommand(url))
        return false;
    if (CQVHtmlView::IsWebAddress(url)) {
        // Only a link the user clicked opens the browser; a page's own
        // navigation to the web just stops.
        if (userLink)
            m_openLink(url.toString());
        return false;
    }
    // Else only the installation's own pages.
    return url.isLocalFile();
}

void CWebPageDlg::OnDocumentComplete(bool)
{
    // The base class marks the page loaded before it calls this, so the script runs at once. It
    // runs after a failed load too, hence the test for a body.
    RunScript(QStringLiteral("if (document.body) document.body.style.overflow = 'auto';"));
}
