/*
 * Turns the dealer's ini file into one DealerSettings value. ReadDealerSettings begins with the
 * built-in defaults, reads ports, scrypt cost, deposit, keys and user names itself, and leaves
 * limits and quotas to ReadLimits, which works through a table of keys and ranges. All values
 * gather in a local copy that is handed out after the last check, so a refused file leaves the
 * caller's struct as it was. A missing file is no error: the defaults are handed out.
 */
#include "server/dealer_settings.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/app_paths.h"

namespace dealer {
namespace {

// One whole-number setting with its range: false when out of it.
template <class T>
bool ReadLimit(QSettings& ini, const char* key, T* value, int64_t least, int64_t most)
{
    // Stays false when the stored text is not a whole number, so such a value is refused like one
    // out of range.
    bool ok = false;
    // The field's present value is the fallback: an absent key keeps the default, which then
    // passes the same range test.
    const qlonglong v = ini.value(QLatin1String(key), qlonglong(*value)).toLongLong(&ok);
    // Both bounds are allowed: with 0 to 64, the value 64 passes and 65 returns false with *value
    // unchanged. The cast below relies on this test, so a caller must give bounds that T can hold.
    if (!ok || v < least || v > most) return false;
    *value = static_cast<T>(v);
    return true;
}

// The table's initializer calls ReadLimit for each key in order, so all of them are read before
// the first result is looked at. On false, l and lock may already hold some of the new values; the
// caller must then drop them.
bool ReadLimits(QSettings& ini, DealerLimits* l, LoginLockout* lock, QString* bad)
{
    // 86,400,000 ms. It is 64-bit because 30 * kDay, the bound used for login_proved_ms, is
    // 2,592,000,000 and would overflow a 32-bit int.
    constexpr int64_t kDay = 24 * 3600 * 1000;
    const struct {
        const char* key;
        bool ok;
    } read[] = {
        {"limits/login_threads", ReadLimit(ini, "limits/login_threads", &l->logins.threads, 0, 64)},
        {"limits/logins_in_progress", ReadLimit(ini, "limits/logins_in_progress", &l->logins.inProgress, 1, 100000)},
        {"limits/logins_in_progress_per_peer",
         ReadLimit(ini, "limits/logins_in_progress_per_peer", &l->logins.inProgressPerPeer, 1, 100000)},
        {"limits/logins_running_per_peer",
         ReadLimit(ini, "limits/logins_running_per_peer", &l->logins.runningPerPeer, 0, 64)},
        {"limits/login_failures_per_peer",
         ReadLimit(ini, "limits/login_failures_per_peer", &l->logins.failuresPerPeer, 1, 1000000)},
        {"limits/logins_in_progress_per_prefix",
         ReadLimit(ini, "limits/logins_in_progress_per_prefix", &l->logins.inProgressPerPrefix, 1, 100000)},
        {"limits/login_failures_per_prefix",
         ReadLimit(ini, "limits/login_failures_per_prefix", &l->logins.failuresPerPrefix, 1, 1000000)},
        {"limits/logins_waiting", ReadLimit(ini, "limits/logins_waiting", &l->waitingLogins, 1, 100000)},
        {"limits/login_failures_total", ReadLimit(ini, "limits/login_failures_total", &l->logins.failuresGlobal, 1, 1000000)},
        {"limits/login_failure_window_ms",
         ReadLimit(ini, "limits/login_failure_window_ms", &l->logins.failureWindowMs, 1, kDay)},
        {"limits/login_proved_ms", ReadLimit(ini, "limits/login_proved_ms", &l->logins.provedMs, 0, 30 * kDay)},
        {"limits/lockout_failures", ReadLimit(ini, "limits/lockout_failures", &lock->failures, 1, 1000)},
        {"limits/lockout_window_ms", ReadLimit(ini, "limits/lockout_window_ms", &lock->windowMs, 1, kDay)},
        {"limits/lockout_spacing_ms", ReadLimit(ini, "limits/lockout_spacing_ms", &lock->spacingMs, 0, kDay)},
        {"limits/lockout_max_wait_ms", ReadLimit(ini, "limits/lockout_max_wait_ms", &lock->maxWaitMs, 0, kDay)},
        {"limits/connections_per_listener",
         ReadLimit(ini, "limits/connections_per_listener", &l->connectionsPerListener, 1, 100000)},
        {"limits/login_deadline_ms", ReadLimit(ini, "limits/login_deadline_ms", &l->loginDeadlineMs, 100, kDay)},
        {"limits/idle_ms", ReadLimit(ini, "limits/idle_ms", &l->idleMs, 100, kDay)},
        {"limits/market_connections_per_name",
         ReadLimit(ini, "limits/market_connections_per_name", &l->marketConnectionsPerName, 1, 100000)},
        {"limits/market_evict_quiet_ms",
         ReadLimit(ini, "limits/market_evict_quiet_ms", &l->marketEvictQuietMs, 0, kDay)},
        {"limits/market_connections_per_prefix",
         ReadLimit(ini, "limits/market_connections_per_prefix", &l->marketConnectionsPerPrefix, 1, 100000)},
        {"limits/history_in_flight", ReadLimit(ini, "limits/history_in_flight", &l->historyInFlight, 1, 1000)},
        {"limits/history_in_flight_per_prefix",
         ReadLimit(ini, "limits/history_in_flight_per_prefix", &l->historyInFlightPerPrefix, 1, 100000)},
        {"limits/history_queued", ReadLimit(ini, "limits/history_queued", &l->historyQueued, 1, 1000000)},
        {"limits/message_evict_quiet_ms",
         ReadLimit(ini, "limits/message_evict_quiet_ms", &l->messageEvictQuietMs, 0, kDay)},
        {"limits/history_running_per_connection",
         ReadLimit(ini, "limits/history_running_per_connection", &l->historyRunningPerConnection, 1, 64)},
        {"limits/history_minute_bytes",
         ReadLimit(ini, "limits/history_minute_bytes", &l->historyMinuteBytes, 0, int64_t{1} << 40)},
        {"limits/web_threads", ReadLimit(ini, "limits/web_threads", &l->web.threads, 1, 256)},
        {"limits/admin_threads", ReadLimit(ini, "limits/admin_threads", &l->web.adminThreads, 1, 64)},
        {"limits/head_deadline_ms", ReadLimit(ini, "limits/head_deadline_ms", &l->web.headDeadlineMs, 100, 600000)},
        {"limits/head_bytes", ReadLimit(ini, "limits/head_bytes", &l->web.maxHeadBytes, 1024, 16 << 20)},
        {"limits/header_count", ReadLimit(ini, "limits/header_count", &l->web.maxHeaderCount, 8, 10000)},
        {"limits/keep_alive_requests", ReadLimit(ini, "limits/keep_alive_requests", &l->web.keepAliveRequests, 1, 100000)},
        {"limits/web_connections_per_peer",
         ReadLimit(ini, "limits/web_connections_per_peer", &l->web.connectionsPerPeer, 1, 100000)},
        {"limits/web_connections", ReadLimit(ini, "limits/web_connections", &l->web.maxConnections, 1, 100000)},
        {"limits/admin_own_host_slots",
         ReadLimit(ini, "limits/admin_own_host_slots", &l->web.adminOwnHostSlots, 0, 100000)},
        {"quotas/upload_bytes", ReadLimit(ini, "quotas/upload_bytes", &l->web.uploadQuotaBytes, 0, INT64_MAX)},
        {"quotas/record_bytes", ReadLimit(ini, "quotas/record_bytes", &l->web.recordQuotaBytes, 0, INT64_MAX)},
        {"quotas/max_age_days", ReadLimit(ini, "quotas/max_age_days", &l->web.maxAgeDays, 1, 36500)},
    };
    // With several bad values, the first in table order is the one named in *bad.
    for (const auto& r : read)
        if (!r.ok) {
            *bad = QLatin1String(r.key);
            return false;
        }
    return true;
}

}  // namespace

bool ReadDealerSettings(const QString& dataDir, DealerSettings* out, QString* error)
{
    // Each read below takes its fallback from here, so a default is stated once, in the struct.
    DealerSettings s;
    const QString path = platform::JoinPath(dataDir, QStringLiteral("dealer.ini"));
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        // Ports are read as int, not quint16, so the range test sees the real number: 70000 would
        // wrap to 4464 in 16 bits and pass. 0 is allowed and lets the system choose the port.
        const int trade = ini.value(QStringLiteral("ports/trade"), s.ports.trade).toInt();
        const int message = ini.value(QStringLiteral("ports/message"), s.ports.message).toInt();
        const int quote = ini.value(QStringLiteral("ports/quote"), s.ports.quote).toInt();
        const int history = ini.value(QStringLiteral("ports/history"), s.ports.history).toInt();
        const int web = ini.value(QStringLiteral("ports/web"), s.ports.web).toInt();
        const int admin = ini.value(QStringLiteral("ports/admin"), s.ports.admin).toInt();
        // A power of two has a single bit set, so n & (n - 1) is 0 for it: 32768 & 32767 gives 0,
        // while 30000 & 29999 does not. The upper bound, 1 << 22, is 4194304.
        const qulonglong n = ini.value(QStringLiteral("security/scrypt_n"), qulonglong(s.scrypt.n)).toULongLong();
        const uint r = ini.value(QStringLiteral("security/scrypt_r"), s.scrypt.r).toUInt();
        const uint p = ini.value(QStringLiteral("security/scrypt_p"), s.scrypt.p).toUInt();
        const double deposit = ini.value(QStringLiteral("accounts/demo_deposit"), s.demoDeposit).toDouble();
        if (trade < 0 || trade > 65535 || message < 0 || message > 65535 || quote < 0 || quote > 65535 ||
            history < 0 || history > 65535 || web < 0 || web > 65535 || admin < 0 || admin > 65535) {
            *error = QStringLiteral("%1: a port is out of range").arg(path);
            return false;
        }
        // The cost must be a power of two, at least the tests' minimum.
        if (n < kTestScryptCost.n || (n & (n - 1)) != 0 || n > (1ull << 22) || r == 0 || r > 32 || p == 0 || p > 16) {
            *error = QStringLiteral("%1: the scrypt cost is out of range").arg(path);
            return false;
        }
        // Written as a negation so that NaN, which fails every comparison, is refused too. Text
        // that is no number reads as 0 and is refused as well.
        if (!(deposit > 0)) {
            *error = QStringLiteral("%1: the demo deposit must be positive").arg(path);
            return false;
        }
        // A value holding a comma reads as a list: it is one text here.
        auto text = [&ini](const char* key, const std::string& fallback) {
            const QVariant v = ini.value(QLatin1String(key), QString::fromStdString(fallback));
            // The items "ab" and "cd" become "ab,cd" again, 5 characters, so a comma inside a key
            // counts towards its length below.
            return (v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString())
                .toStdString();
        };
        s.web.aesKey1 = text("web/aes_key_1", s.web.aesKey1);
        s.web.aesKey2 = text("web/aes_key_2", s.web.aesKey2);
        // The size is in UTF-8 bytes, so 16 ASCII characters fit and an accented letter counts as
        // two. The defaults come through the same test when the keys are absent.
        if (s.web.aesKey1.size() != 16 || s.web.aesKey2.size() != 16) {
            *error = QStringLiteral("%1: an AES key is 16 characters").arg(path);
            return false;
        }
        // A single name without a comma converts to a list of one, and an absent key to an empty
        // list.
        for (const QString& user : ini.value(QStringLiteral("web/api_users")).toStringList()) {
            const QString name = user.trimmed();
            // Skips the gaps that "a,,b" or a trailing comma leave.
            if (name.isEmpty()) continue;
            // Measured after trimming: 64 passes, 65 refuses the whole file.
            if (name.size() > 64) {
                *error = QStringLiteral("%1: an API user name is too long").arg(path);
                return false;
            }
            // Added behind whatever names the defaults already hold, in file order.
            s.web.apiUsers.push_back(name.toStdString());
        }
        QString bad;
        // A failure may leave s.limits and s.lockout half changed; that does no harm because s is
        // dropped on return.
        if (!ReadLimits(ini, &s.limits, &s.lockout, &bad)) {
            *error = QStringLiteral("%1: %2 is out of range").arg(path, bad);
            return false;
        }
        // The values are filled in by position, so the order must stay that of the fields in
        // DealerPorts: swapping two would still compile and open listeners on each other's ports.
        // The casts lose nothing after the range test above.
        s.ports = {static_cast<quint16>(trade), static_cast<quint16>(message), static_cast<quint16>(quote),
                   static_cast<quint16>(history), static_cast<quint16>(web), static_cast<quint16>(admin)};
        s.scrypt = {n, r, p};
        s.demoDeposit = deposit;
    }
    *out = s;
    return true;
}

}  // namespace dealer
