/*
 * Builds the encrypted login address of the configuration centre, fetches an address on a detached
 * worker thread and posts the outcome to a window as a ConfigCentreReply. The address is made from
 * the stored configuration plus the caller's account, and an empty string means it could not be
 * built. Each download works on copies and a shared counter, never on the object itself, so it can
 * outlive the object. The bind, new-account and dialog calls do no work of their own beyond
 * appending to public vectors and, for a bind, setting the process-wide switch flags.
 */
#include "login/real_demo_logic_standin.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/crypto/digest.h"
#include "app/crypto/rsa.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/thread_signal_stack.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>

#include <thread>

namespace {

// Answered means that some HTTP status arrived, not that it was a good one: a 404 also gives 200
// here.
constexpr int kResultAnswered = 200;
constexpr int kResultFailed = 1;

// False for empty text, for an address without a scheme and for schemes such as ftp or file. Both
// the login address and the download depend on it.
bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Posts on the UI thread, where the window cannot go away meanwhile.
void PostReply(QPointer<QObject> window, uint32_t message, int queryType, std::unique_ptr<ConfigCentreReply> reply)
{
    // Without an application object there is no UI thread to post on; the reply is then freed here
    // unsent.
    QObject* context = QCoreApplication::instance();
    if (!context)
        return;
    // A lambda holding the move-only unique_ptr itself could not be copied. The shared_ptr around
    // it lets copies of the lambda share the one reply, which is moved out when the window message
    // is posted.
    auto shared = std::make_shared<std::unique_ptr<ConfigCentreReply>>(std::move(reply));
    QMetaObject::invokeMethod(
        context,
        [window, message, queryType, shared] {
            // The QPointer turns null if the window is destroyed while the call waits in the
            // queue; the reply is then freed with the last copy of `shared`.
            if (window)
                platform::PostWindowMessage(window.data(), message, static_cast<platform::WPARAM>(queryType), 0,
                                            std::move(*shared));
        },
        Qt::QueuedConnection);
}

}  // namespace

// The parameter text is encrypted, then Base64 encoded, then percent-encoded as `param`; only
// `apiUser` travels outside the cipher. The clock value comes in as an argument, so the function
// reads no configuration or time itself.
QString BuildConfigCentreLoginUrl(const QString& webApiBase, const QString& apiUser, const QString& account,
                                  const QString& password, bool real, int companyId, int64_t utcSeconds)
{
    // The path is appended as plain text, so the base is expected without a trailing '/'.
    QUrl url(webApiBase + QStringLiteral("/loginApi"));
    if (!IsWebAddress(QUrl(webApiBase)))
        return {};
    // Values are percent-encoded: the centre decodes them, and a password may hold '&', '+' or '%'.
    auto value = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // The values are escaped before encryption, so a password "a&b" enters the cipher as "a%26b"
    // and cannot end its field early. The "000" turns seconds into milliseconds: 1700000000 is
    // sent as 1700000000000.
    const QString text = QStringLiteral("userId=") + value(account) + QStringLiteral("&password=") + value(password) +
                         QStringLiteral("&lang=zh_CN&userType=") +
                         (real ? QStringLiteral("REAL") : QStringLiteral("DEMO")) + QStringLiteral("&companyId=") +
                         QString::number(companyId) + QStringLiteral("&platTypeKey=zeva&timeStamp=") +
                         QString::number(utcSeconds) + QStringLiteral("000");
    const std::string cipher = RsaEncryptChunks(text.toStdString());
    if (cipher.empty())
        return {};
    const QByteArray param = QByteArray::fromStdString(Base64EncodeToString(cipher));
    // Escaped by hand so '+', '/' and '=' of the Base64 text stay themselves.
    const QByteArray query = "apiUser=" + QUrl::toPercentEncoding(apiUser) + "&param=" + QUrl::toPercentEncoding(param);
    // Strict mode takes the query as already encoded and does not try to repair stray '%' signs.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

RealDemoLogicStandIn::~RealDemoLogicStandIn() = default;

QString RealDemoLogicStandIn::generanalloginconfigcenterurl(const QString& account, const QString& password, bool real)
{
    WriteLogText(1, QStringLiteral("[realdemo] logic::generanalloginconfigcenterurl account=%1,breal=%2")
                        .arg(account)
                        .arg(real ? 1 : 0));
    CConfig* config = GetConfig();
    const QString apiUser = GetClientConfig()->ReadString(QStringLiteral("PhoneAccount"), QStringLiteral("LoginName"));
    // A company id that is not a number becomes 0 through toInt, and the address is still built.
    return BuildConfigCentreLoginUrl(config->GetWebApiUrl(), apiUser, account, password, real,
                                     config->GetCompanyId().toInt(), QDateTime::currentSecsSinceEpoch());
}

void RealDemoLogicStandIn::StartConfigCentreDownload(const ConfigCentreDownload& request)
{
    // The worker may run after the caller's request is gone, so it gets its own copy.
    const ConfigCentreDownload copy = request;
    const std::string address = copy.url.toStdString();
    const bool web = IsWebAddress(QUrl(copy.url));
    // The worker holds the counter itself and does not touch `this`: the destructor does not wait
    // for detached threads.
    auto running = m_running;
    // Counted before the thread starts, so Running() includes the download as soon as this method
    // returns.
    ++*running;
    std::thread([copy, address, web, running] {
        platform::EnsureThreadSignalStack();
        auto reply = std::make_unique<ConfigCentreReply>();
        reply->replyMessage = static_cast<int>(copy.replyMessage);
        reply->queryType = copy.queryType;
        std::string body;
        int length = 0;
        int32_t status = 0;
        // An address that is not http or https is never requested; status stays 0 and the failure
        // branch below reports it.
        const int code =
            web ? GetHttpClient()->HttpRequest({}, address, {}, body, length, false, false, false, &status) : -1;
        // The status decides, not the client's code. With status 404 and a nonzero code the reply
        // has result 200, the received body and the error text "HTTP 404".
        if (status != 0) {
            reply->result = kResultAnswered;
            reply->body = QByteArray::fromStdString(body);
            if (code != 0)
                reply->errorText = QByteArray("HTTP ") + QByteArray::number(status);
        } else {
            reply->result = kResultFailed;
            reply->errorText = web ? QByteArray("download failed (") + QByteArray::number(code) + ')'
                                   : QByteArray("not a web address");
        }
        PostReply(copy.replyWindow, copy.replyMessage, copy.queryType, std::move(reply));
        // Lowered after the reply is queued, so Running() at 0 does not mean that the window has
        // handled it yet.
        --*running;
    }).detach();
}

void RealDemoLogicStandIn::QueryBindAccount(const QString& phone, const QString& password, int queryType,
                                            QObject* replyWindow)
{
    (void)password, (void)replyWindow;
    // Nothing is posted to `replyWindow`, so the caller gets no answer from this call.
    bindQueries.push_back({phone, queryType});
}

void RealDemoLogicStandIn::RequestNewDemoAccount(const QString& uuid, const QString& account, const QString& phone)
{
    (void)account, (void)phone;
    newDemoUuids.push_back(uuid);
}

void RealDemoLogicStandIn::StartBindCustomer(const BindCustomerRequest& request)
{
    // The flags the next demo-switch message reads.
    GetRealDemoSwitchState().pendingNoRealAccount = request.pendingNoRealAccount;
    GetRealDemoSwitchState().skipQuestion = request.skipQuestion;
    // The request is const, so the password is cleared in a copy and the caller's own stays as it
    // was.
    BindCustomerRequest kept = request;
    kept.password.clear();
    bindCustomerRequests.push_back(kept);
}

QString RealDemoLogicStandIn::AccountPageParameters(int companyId, const QString& login, const QString& phone,
                                                    const QString& prefix, const QString& uuid)
{
    (void)companyId, (void)login, (void)phone, (void)prefix, (void)uuid;
    return {};
}

QString RealDemoLogicStandIn::FormatRealDemoError(const QString& code, const QString& message) const
{
    // Matched anywhere in the code, so longer codes containing 1026 also get this text, followed
    // by the full code in brackets.
    if (code.contains(QLatin1String("1026")))
        return QStringLiteral("%1(%2)").arg(LoadTextRes(64648), code);
    if (code.contains(QLatin1String("NOT JSON FORMAT DATA")))
        return QStringLiteral("%1(-1001)").arg(LoadTextRes(26057));
    // Both values go into one arg() call, so a "%2" inside the message is not replaced by the
    // code.
    return QStringLiteral("%1 %2").arg(message, code);
}

QString RealDemoLogicStandIn::FormatBindError(const QString& code, const QString& message) const
{
    static const struct {
        const char* marker;
        int text;
    } kMarkers[] = {{"RA0001", 64645}, {"RA0002", 64687}, {"RA0003", 64681},
                    {"RA0004", 64684}, {"RA0005", 64690}, {"RA0007", 64648}};
    // The first marker found in the code wins and `message` is ignored. A code with none of them,
    // such as "RA0006", falls through to the general text at the end.
    for (const auto& m : kMarkers)
        if (code.contains(QLatin1String(m.marker)))
            return QStringLiteral("%1(%2)").arg(LoadTextRes(m.text), code);
    // This test is exact, unlike the markers: only the code "0" lets the service's own message
    // through.
    if (code == QLatin1String("0") && !message.isEmpty())
        return message;
    return LoadTextRes(26057);
}

int RealDemoLogicStandIn::RunConfirmPassword(const ConfirmPasswordRequest& request)
{
    // Returns at once without a window, so `confirmAnswer` must be set before the call.
    confirmations.push_back(request);
    return confirmAnswer;
}

void RealDemoLogicStandIn::RunBindDemoAccount(const std::vector<CustomerAccountInfo>& entries,
                                              const QString& loginAccount, int resultCode)
{
    (void)loginAccount, (void)resultCode;
    // Both kinds of dialog share this list, which keeps their order; two entries are recorded as
    // "demo 2".
    dialogs.push_back(QStringLiteral("demo %1").arg(entries.size()));
}

void RealDemoLogicStandIn::RunBindRealAccount(const QString& account, const QString& password,
                                              const CustomerAccountInfo& firstEntry, const QString& loginAccount,
                                              int resultCode)
{
    (void)password, (void)firstEntry, (void)loginAccount, (void)resultCode;
    dialogs.push_back(QStringLiteral("real %1").arg(account));
}
