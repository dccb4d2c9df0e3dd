/*
 * Turns page codes and menu captions into web addresses or report views. OpenAccountWebPage
 * gathers token, base, language and link from the injected sources, has BuildAccountPageUrl
 * assemble the login address and hands it to Open, which refuses an empty one. Menu captions go
 * through ShowInfoPage to the report views instead, except for online service, which opens a
 * configured link.
 */
#include "trade/hub/account_web_pages.h"

#include "app/crypto/digest.h"
#include "app/log/log_writer.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

namespace {

struct PageOfCode {
    int code;
    const char* page;
    const char* linkKey;
};
constexpr PageOfCode kPages[] = {
    {101, "fundDepositOnline.do", "FrontCunkuan"}, {201, "fundDrawings.do", "FrontQukuan"},
    {301, "updatePassWord.do", "FrontModifyPwd"},  {401, "personaInfo.do", "FrontModifyInfo"},
    {601, "recommendActivity.do", "Friend"},
};
// Kept out of the table because it is also PageOf's answer for an unknown code.
constexpr PageOfCode kIndexPage{501, "index.do", "FrontIndex"};
constexpr int kDepositPage = 101;

const PageOfCode& PageOf(int code)
{
    for (const PageOfCode& p : kPages)
        if (p.code == code)
            return p;
    return kIndexPage;
}

bool IsWebBase(const QString& base)
{
    const QUrl url(base);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

QString BuildAccountPageUrl(const QString& base, const QString& languageWord, const QString& token, int pageCode,
                            const QString& webLink, const QString& accountSessionHash)
{
    if (!IsWebBase(base))
        return {};
    QString link = webLink;
    // Only the deposit page carries the session hash. A non-empty web link is taken to hold its
    // '?' already: "?a=1" becomes "?a=1&AccountSessionID=...", while an empty link starts the
    // query itself.
    if (pageCode == kDepositPage && !accountSessionHash.isEmpty())
        link += (webLink.isEmpty() ? QStringLiteral("?AccountSessionID=") : QStringLiteral("&AccountSessionID=")) +
                accountSessionHash;
    QUrl url(base + QStringLiteral("/rgsLogin.rgs"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lang"), languageWord);
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("QMR7"));
    query.addQueryItem(QStringLiteral("pageType"), QStringLiteral("normal"));
    // '%' has to be replaced first, because the other two replacements insert '%' themselves. A
    // token "a&b+c" becomes "a%26b%2Bc"; in the wrong order its '&' would end as "%2526".
    query.addQueryItem(QStringLiteral("token"), QString(token).replace(QLatin1Char('%'), QLatin1String("%25"))
                                                    .replace(QLatin1Char('&'), QLatin1String("%26"))
                                                    .replace(QLatin1Char('+'), QLatin1String("%2B")));
    // The target page is a whole address inside one query value, so its own '&' must be escaped or
    // its parameters would become parameters of the login address.
    query.addQueryItem(QStringLiteral("service"),
                       QString(base + QLatin1Char('/') + QLatin1String(PageOf(pageCode).page) + link)
                           .replace(QLatin1Char('%'), QLatin1String("%25"))
                           .replace(QLatin1Char('&'), QLatin1String("%26"))
                           .replace(QLatin1Char('+'), QLatin1String("%2B")));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

AccountWebPages::AccountWebPages(AccountWebSources sources, IAccountReportViews* views, QString cacheDir)
    : m_sources(std::move(sources)), m_views(views), m_cacheDir(std::move(cacheDir))
{
}

bool AccountWebPages::Open(const QString& address)
{
    if (address.isEmpty()) {
        WriteLog(2, "Account page: no usable address, nothing opened");
        return false;
    }
    return m_sources.open(address);
}

void AccountWebPages::OpenAccountWebPage(int pageCode)
{
    const QString token = m_sources.token();
    const QString base = m_sources.reportBase();
    // Without a token there is nothing to log in with, so the plain base is opened, whatever page
    // was asked for.
    if (token.isEmpty()) {
        Open(IsWebBase(base) ? base : QString());
        return;
    }
    const QString word = m_sources.language() == 2 ? QStringLiteral("zh_CN") : QStringLiteral("zh_TW");
    const QString link = m_sources.webLink(QLatin1String(PageOf(pageCode).linkKey));
    QString hash;
    if (pageCode == kDepositPage) {
        const QString session = m_sources.accountSessionId();
        // The MD5 of an empty text is still a full 32-digit string, so hashing without this check
        // would add a session parameter for a session that does not exist.
        if (!session.isEmpty())
            hash = Md5HexString(session);
    }
    Open(BuildAccountPageUrl(base, word, token, pageCode, link, hash));
}

void AccountWebPages::OpenAccountMenuLink(const QString& caption)
{
    static const struct {
        // These codes end in 00 and go to the report views, unlike the 01 codes of kPages. The two
        // sets do not mix: PageOf(100) would find no entry and give the index page.
        const char16_t* caption;
        int page;
    } kMenu[] = {{u"存款", 100}, {u"取款", 200}, {u"更改密码", 300}, {u"更改个人资料", 400}, {u"客户中心", 500}, {u"推荐好友", 600}};
    for (const auto& m : kMenu) {
        if (caption == QString::fromUtf16(m.caption)) {
            ShowInfoPage(m.page);
            return;
        }
    }
    if (caption == QStringLiteral("在线客服")) {
        const QString link = m_sources.webLink(QStringLiteral("OnlineService"));
        Open(IsWebBase(link) ? link : QString());
        // Reported even when the link was refused and nothing opened.
        m_sources.reportEvent(QStringLiteral("Advisory"), QStringLiteral("Begin"), QStringLiteral("Live800"), {});
    }
}

void AccountWebPages::ShowInfoPage(int code)
{
    if (!m_views)
        return;
    if (code == -2) {
        m_views->StartWebLogin(0, 0);
    } else if (code == -1) {
        m_views->MarkView(2);
        m_views->StartWebLogin(2, 0);
    } else if (code == 4) {
        // Report 4 belongs to view 1 and must be tested before the 0 to 99 range, which would send
        // it to view 2. Codes below -2 match no branch and do nothing.
        m_views->ShowReport(1, 4);
    } else if (code >= 0 && code <= 99) {
        m_views->ShowReport(2, code);
    } else if (code >= 100) {
        if (code == 100)
            m_sources.reportEvent(QStringLiteral("RiskControl"), QStringLiteral("ClickIncomeMoney"), QStringLiteral("1"), {});
        m_views->StartWebLogin(0, code);
    }
}

void AccountWebPages::ClearWebMessageCache()
{
    if (m_views && m_views->ViewExists(0))
        m_views->StartWebLogin(0, 0);
    const QDir dir(m_cacheDir);
    // A file that does not exist only makes remove return false, which is ignored. The files go
    // before RefreshWebDialogs asks for the latest notices, and they go even when there are no
    // views.
    QFile::remove(dir.filePath(QStringLiteral("webmsg.txt")));
    QFile::remove(dir.filePath(QStringLiteral("webmsgD.txt")));
    QFile::remove(dir.filePath(QStringLiteral("webmsgN.txt")));
    QFile::remove(dir.filePath(QStringLiteral("webmsgL.txt")));
    QFile::remove(dir.filePath(QStringLiteral("webmsgLD.txt")));
    if (m_views)
        m_views->RefreshWebDialogs();
}
