/*
 * Reports user actions to a statistics service as HTTP queries sent from a small thread pool. The
 * reporter is created and given its settings on first use; ReportEvent then builds the whole query
 * on the calling thread and queues a task that holds only copies, so workers never read the
 * settings. Category Main with action Start is special: it carries no account and goes through the
 * kept sends, while other events go straight to SendReport. At exit the global pointer is taken
 * away first, then the queue is given a bounded time to drain.
 */
#include "app/stats/behavior_stats.h"

#include "app/common/common_helpers.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/crypto/digest.h"
#include "app/http/http_client.h"
#include "app/http/kept_sends.h"
#include "app/log/log_writer.h"
#include "app/stats/stats_events.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/thread_signal_stack.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

#include <mutex>

namespace {

// Guards the pointer g_stats alone, not the settings or context of the reporter behind it.
std::mutex g_statsMutex;
CBehaviorStats* g_stats = nullptr;

// Percent-encodes a query value (RFC 3986 unreserved characters stay).
std::string Encode(const std::string& value)
{
    // Each byte becomes one character and is then encoded as UTF-8, so this fits ASCII values:
    // byte C4 would come out as %C3%84 here but as %C4 from EncodeBytes.
    return QUrl::toPercentEncoding(QString::fromLatin1(value.data(), int(value.size()))).toStdString();
}

// The bytes of an ANSI (GBK) value are encoded as they are.
std::string EncodeBytes(const std::string& bytes)
{
    return QByteArray(bytes.data(), int(bytes.size())).toPercentEncoding().toStdString();
}

std::string ReadIni(const QString& section, const QString& key, const QString& file)
{
    return CStringToString(platform::ReadProfileString(section, key, QString(), file).left(259));
}

}  // namespace

std::string MachineGuidFrom(const std::string& machineId)
{
    // Surrounding white space such as a line break at the file's end would change the hash; an id
    // with nothing else counts as missing.
    QByteArray id = QByteArray::fromStdString(machineId).trimmed();
    if (id.isEmpty())
        return {};
    // Keyed with the program's own tag, so the id cannot be matched with
    // what other programs report for the same machine.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayLiteral("trader-behaviour-stats/"));
    hash.addData(id);
    // SHA-256 gives 64 hex digits; the first 32 are kept.
    return hash.result().toHex().left(32).toStdString();
}

std::string GetMachineGuid()
{
    // The second path is tried when the first cannot be opened or yields no id.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const std::string guid = MachineGuidFrom(file.read(256).toStdString());
            if (!guid.empty())
                return guid;
        }
    }
    return {};
}

std::string GetPlatformVersionText()
{
    const QString ini = platform::ConfigPathForRead(QStringLiteral("config/rurid.ini"));
    const int major = platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("Major"), 1, ini);
    const int minor = platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("Minor"), 1, ini);
    const int third = platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("ThirdVer"), 1, ini);
    return QString::asprintf("%d.%d.%d", major, minor, third).toStdString();
}

CBehaviorStats::CBehaviorStats() : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(kMaxWorkers);
    m_context.isDemo = [] { return GetConfig()->m_bDemo != 0; };
}

CBehaviorStats::~CBehaviorStats()
{
    // Waits without a limit for the queued tasks; DestroyBehaviorStats therefore deletes the
    // reporter only once its bounded wait has succeeded.
    m_pool->waitForDone();
}

void CBehaviorStats::LoadSettings()
{
    const QString clientIni = CClientConfig::ClientIniPath();
    m_settings.baseAddress = ReadIni(QStringLiteral("risk"), QStringLiteral("host"), clientIni);
    m_settings.deviceId = GetMachineGuid();
    const std::string channel = ReadIni(QStringLiteral("packet"), QStringLiteral("channel"),
                                        platform::InstallPath(QStringLiteral("config/custom.ini")));
    // An empty entry keeps the default from the settings record, unlike the base address above,
    // where empty means that nothing is reported.
    if (!channel.empty())
        m_settings.channel = channel;
    const std::string business = ReadIni(QStringLiteral("risk"), QStringLiteral("BusinessPlatform"), clientIni);
    if (!business.empty())
        m_settings.businessPlatform = business;
    m_settings.platformVersion = GetPlatformVersionText();
}

void CBehaviorStats::SetAccountSession(const std::string& sessionText)
{
    m_settings.sessionText = sessionText;
    m_settings.accountSessionId = Md5Hex(sessionText.data(), sessionText.size());
}

std::string CBehaviorStats::BuildQuery(const std::string& category, const std::string& action,
                                       const std::string& value, const std::string& label) const
{
    std::string userType = "1";
    std::string account;
    // The start event comes before login, so it has user type 1 and no account. Other events have
    // 2 for demo and 3 otherwise, also when isDemo is not set.
    if (!(category == stats::kCategoryMain && action == stats::kActionStart)) {
        userType = (m_context.isDemo && m_context.isDemo()) ? "2" : "3";
        if (m_context.loginAccount)
            account = CStringToString(m_context.loginAccount());
    }
    // A size of 1920 by 1080 gives "1920*1080", which is sent as 1920%2A1080.
    const std::string resolution = QString::asprintf("%d*%d", m_context.screenWidth, m_context.screenHeight).toStdString();
    const BehaviorStatsSettings& s = m_settings;
    std::string q;
    q += "logType=" + Encode(s.logType);
    q += "&deviceId=" + Encode(s.deviceId);
    q += "&deviceType=" + Encode(s.deviceType);
    q += "&userType=" + userType;
    q += "&platformType=" + Encode(s.platformType);
    q += "&platformName=" + Encode(s.platformName);
    q += "&accountType=1";
    q += "&account=" + EncodeBytes(account);
    q += "&channel=" + EncodeBytes(s.channel);
    q += "&businessPlatform=" + EncodeBytes(s.businessPlatform);
    q += "&platformVersion=" + Encode(s.platformVersion);
    q += "&deviceResolution=" + Encode(resolution);
    q += "&eventCategory=" + EncodeBytes(category);
    q += "&eventAction=" + EncodeBytes(action);
    q += "&eventValue=" + EncodeBytes(value);
    q += "&eventLabel=" + EncodeBytes(label);
    q += "&AccountSessionID=" + Encode(s.accountSessionId);
    return q;
}

void CBehaviorStats::ReportEvent(const std::string& category, const std::string& action, const std::string& value,
                                 const std::string& label)
{
    if (m_settings.baseAddress.empty())
        return;
    // A machine id that could not be read at load time is tried again with each event; without one
    // the event is dropped.
    if (m_settings.deviceId.empty()) {
        m_settings.deviceId = GetMachineGuid();
        if (m_settings.deviceId.empty())
            return;
    }
    const std::string query = BuildQuery(category, action, value, label);
    const std::string base = m_settings.baseAddress;
    const bool start = category == stats::kCategoryMain && action == stats::kActionStart;
    m_pool->start([base, query, start] {
        platform::EnsureThreadSignalStack();
        // The code that SendReport returns is handed on to the kept sends, with 0 standing for
        // delivered.
        if (start)
            keptsends::SendKeptUntilDelivered("start statistics", [base, query] { return SendReport(base, query); });
        else
            SendReport(base, query);
    });
}

int CBehaviorStats::SendReport(const std::string& baseAddress, const std::string& query)
{
    std::string response;
    int length = 0;
    // The sink's answer means nothing to the terminal: none of it is kept.
    const int rc = GetHttpClient()->HttpRequest(std::string(), baseAddress + "?" + query, std::string(), response,
                                                length, false, true, false, nullptr, false);
    // Just the code is logged here, not the query, which holds the account and the device id.
    if (rc != 0)
        WriteLog(1, "CBehaviorStats curl error(%d)", rc);
    return rc;
}

bool CBehaviorStats::WaitForReports(int timeoutMs)
{
    return m_pool->waitForDone(timeoutMs);
}

CBehaviorStats* GetBehaviorStats()
{
    std::lock_guard<std::mutex> lock(g_statsMutex);
    if (!g_stats) {
        g_stats = new CBehaviorStats;
        // Loaded while the lock is held, so no other thread gets a reporter with settings half
        // read.
        g_stats->LoadSettings();
    }
    return g_stats;
}

void DestroyBehaviorStats(int waitMs)
{
    CBehaviorStats* stats = nullptr;
    {
        // The pointer is cleared inside the lock but the wait happens outside it, so other threads
        // are not held up; a GetBehaviorStats call from then on creates a new reporter.
        std::lock_guard<std::mutex> lock(g_statsMutex);
        stats = g_stats;
        g_stats = nullptr;
    }
    if (!stats)
        return;
    if (!stats->WaitForReports(waitMs)) {
        // A report still hanging in the network: leave the reporter to the
        // process's end rather than block the exit on it.
        WriteLog(1, "CBehaviorStats: reports still pending at exit");
        return;
    }
    delete stats;
}
