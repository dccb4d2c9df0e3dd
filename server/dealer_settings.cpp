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
        const int quote = ini.value(QStringLiteral("ports/quote"), s.ports.quote).toInt();
        const int history = ini.value(QStringLiteral("ports/history"), s.ports.history).toInt();
        const int web = ini.value(QStringLiteral("ports/web"), s.ports.web).toInt();
        const int admin = ini.value(QStringLiteral("ports/admin"), s.ports.admin).toInt();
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
        if (!(deposit > 0)) {
            *error = QStringLiteral("%1: the demo deposit must be positive").arg(path);
            return false;
        }
        // A value holding a comma reads as a list: it is one text here.
        auto text = [&ini](const char* key, const std::string& fallback) {
            const QVariant v = ini.value(QLatin1String(key), QString::fromStdString(fallback));
            return (v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString())
                .toStdString();
        };
        s.web.aesKey1 = text("web/aes_key_1", s.web.aesKey1);
        s.web.aesKey2 = text("web/aes_key_2", s.web.aesKey2);
        if (s.web.aesKey1.size() != 16 || s.web.aesKey2.size() != 16) {
            *error = QStringLiteral("%1: an AES key is 16 characters").arg(path);
            return false;
        }
        for (const QString& user : ini.value(QStringLiteral("web/api_users")).toStringList()) {
            const QString name = user.trimmed();
            if (name.isEmpty()) continue;
            if (name.size() > 64) {
                *error = QStringLiteral("%1: an API user name is too long").arg(path);
                return false;
            }
            s.web.apiUsers.push_back(name.toStdString());
        }
        s.ports = {static_cast<quint16>(trade), static_cast<quint16>(message), static_cast<quint16>(quote),
                   static_cast<quint16>(history), static_cast<quint16>(web), static_cast<quint16>(admin)};
        s.scrypt = {n, r, p};
        s.demoDeposit = deposit;
    }
    *out = s;
    return true;
}

}  // namespace dealer
