#include "server/dealer_settings.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/app_paths.h"

namespace dealer {

bool ReadDealerSettings(const QString& dataDir, DealerSettings* out, QString* error)
{
    DealerSettings s;
    const QString path = platform::JoinPath(dataDir, QStringLiteral("dealer.ini"));
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        const int trade = ini.value(QStringLiteral("ports/trade"), s.ports.trade).toInt();
        const int message = ini.value(QStringLiteral("ports/message"), s.ports.message).toInt();
        const qulonglong n = ini.value(QStringLiteral("security/scrypt_n"), qulonglong(s.scrypt.n)).toULongLong();
        const uint r = ini.value(QStringLiteral("security/scrypt_r"), s.scrypt.r).toUInt();
        const uint p = ini.value(QStringLiteral("security/scrypt_p"), s.scrypt.p).toUInt();
        const double deposit = ini.value(QStringLiteral("accounts/demo_deposit"), s.demoDeposit).toDouble();
        if (trade < 0 || trade > 65535 || message < 0 || message > 65535) {
            *error = QStringLiteral("%1: a port is out of range").arg(path);
            return false;
        }
        // The cost must be a power of two, at least the tests' minimum.
        if (n < kTestScryptCost.n || (n & (n - 1)) != 0 || n > (1ull << 22) || r == 0 || r > 32 || p == 0 || p > 16) {
            *error = QStringLiteral("%1: the scrypt cost is out of range").arg(path);
            return false;
        }
        if (!(deposit > 0)) {
            *error = QStringLiteral("%1: the demo deposit must be positive").arg(path);
            return false;
        }
        s.ports = {static_cast<quint16>(trade), static_cast<quint16>(message)};
        s.scrypt = {n, r, p};
        s.demoDeposit = deposit;
    }
    *out = s;
    return true;
}

}  // namespace dealer
