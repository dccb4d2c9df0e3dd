/*
 * Loads and saves the proxy of the current environment from two places: the [SetWeb] section holds
 * the kind, address, port and user, and the secret store holds the password. A load falls back to
 * defaults for absent keys and to the file's plain password when the store gives none. A save
 * checks its texts first, then updates the store, then writes the file, so refused input changes
 * neither place. The session hub's variant reads the password only for a kind that uses one.
 */
#include "dialogs/settings/proxy_setting.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "app/secrets/secret_store.h"
#include "trade/hub/session_hub.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"

#include <vector>

namespace {

const QString kSetWebSection = QStringLiteral("SetWeb");

// A value no profile file can hold: tells an absent key from an empty one.
const QString kSetWebAbsent = QStringLiteral("\n");

bool SetWebHasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

QString ProxySettingWritePath() { return platform::ConfigPathForWrite(GetConfig()->ServerIniName()); }

// The environment's word is part of the key, so saving one environment's password leaves the
// others' entries alone.
QString ProxyPasswordKey() { return QStringLiteral("proxy/") + GetConfig()->EnvironmentWord(); }

ProxySetting ProxySetting::LoadWithoutPassword()
{
    ProxySetting s;
    const QString file = GetConfig()->GetServerIniPath();
    // The default address comes from the installed copy, not from the file the other keys are read
    // from, so it still applies when that file has no Addr. The size passed is 260, one more than
    // the 259 characters kept.
    const QString defaultAddress = platform::ReadProfileString(kSetWebSection, QStringLiteral("DefaultAddr"), QString(),
                                                               platform::InstallPath(GetConfig()->ServerIniName()),
                                                               kMaxAddress + 1);
    s.kind = platform::ReadProfileInt(kSetWebSection, QStringLiteral("nType"), 0, file);
    s.address = platform::ReadProfileString(kSetWebSection, QStringLiteral("Addr"), defaultAddress, file, kMaxAddress + 1);
    // A present key without digits (an empty port included) reads 0.
    const QString port = platform::ReadProfileString(kSetWebSection, QStringLiteral("Port"), kSetWebAbsent, file);
    // No Port key gives 8080, "Port=1080" gives 1080 and "Port=" gives 0. The range is not checked
    // here, only on saving.
    s.port = port == kSetWebAbsent ? kDefaultPort : platform::LeadingInt(port);
    s.user = platform::ReadProfileString(kSetWebSection, QStringLiteral("Name"), QString(), file);
    return s;
}

ProxySetting ProxySetting::Load()
{
    ProxySetting s = LoadWithoutPassword();
    s.password = LoadPassword();
    return s;
}

QString ProxySetting::LoadPassword()
{
    QString password;
    ISecretStore* store = GetSecretStore();
    // A store without an entry yields an empty string and is treated like an unavailable store:
    // the file is tried next.
    if (store && store->IsAvailable())
        password = store->Load(ProxyPasswordKey()).value_or(QString());
    // An older file kept the password in the clear: still used until saved.
    if (password.isEmpty())
        password = platform::ReadProfileString(kSetWebSection, QStringLiteral("Password"), QString(),
                                               GetConfig()->GetServerIniPath());
    return password;
}

ProxySaveResult SaveProxySetting(const ProxySettingTexts& t)
{
    // The profile file keeps one value per line, so a line break inside a text would spill into a
    // line of its own.
    for (const QString* text : {&t.address, &t.port, &t.user, &t.password}) {
        if (SetWebHasLineBreak(*text)) {
            WriteLogText(1, QStringLiteral("[SetWeb]: a value with a line break refused, nothing written"));
            return ProxySaveResult::Refused;
        }
    }
    // The port matters only when a proxy is chosen: with kind 0 or -1 any port text is saved.
    // Otherwise "1080" passes, while "", "80a", "0" and "65536" are refused.
    if (t.kind > 0) {
        bool isNumber = false;
        const uint port = t.port.trimmed().toUInt(&isNumber);
        if (!isNumber || port < 1 || port > 65535) {
            WriteLogText(1, QStringLiteral("[SetWeb]: proxy port out of range, nothing written"));
            return ProxySaveResult::BadPort;
        }
    }
    const QString target = InstallIniForWrite(GetConfig()->ServerIniName());

    bool passwordKept = true;
    ISecretStore* store = GetSecretStore();
    // The outcome is only remembered here. The file is written even when the store fails, and the
    // caller then learns that the password was not kept.
    if (store && store->IsAvailable()) {
        passwordKept = t.password.isEmpty() ? store->Remove(ProxyPasswordKey())
                                            : store->Store(ProxyPasswordKey(), t.password);
        // A refused store must not leave the older password in use.
        if (!passwordKept && !t.password.isEmpty())
            store->Remove(ProxyPasswordKey());
    } else {
        // Without a store, an empty password still counts as kept, since there was nothing to
        // keep.
        passwordKept = t.password.isEmpty();
    }
    if (!passwordKept)
        WriteLogText(1, QStringLiteral("[SetWeb]: the secret store did not keep the proxy password"));

    // Null texts become empty ones, so each key is written with a value. An emptied port therefore
    // loads as 0 and not as 8080, because its key is present.
    const std::vector<platform::ProfileWrite> writes = {
        {kSetWebSection, QStringLiteral("nWebType"), QStringLiteral("1")},
        {kSetWebSection, QStringLiteral("nType"), QString::number(t.kind)},
        {kSetWebSection, QStringLiteral("Addr"), t.address.isNull() ? QStringLiteral("") : t.address},
        {kSetWebSection, QStringLiteral("Port"), t.port.isNull() ? QStringLiteral("") : t.port},
        {kSetWebSection, QStringLiteral("Name"), t.user.isNull() ? QStringLiteral("") : t.user},
        // Never the password itself: an older plain value is emptied here.
        {kSetWebSection, QStringLiteral("Password"), QStringLiteral("")},
    };
    if (!platform::WriteProfileStrings(writes, target)) {
        WriteLogText(1, QStringLiteral("[SetWeb]: not written to ") + target);
        return ProxySaveResult::WriteFailed;
    }
    return passwordKept ? ProxySaveResult::Saved : ProxySaveResult::SavedWithoutPassword;
}

HubProxySettings LoadHubProxySettings()
{
    ProxySetting s = ProxySetting::LoadWithoutPassword();
    // Only a proxy that is used needs the store (asked at every connect).
    if (s.kind == PROXY_SOCKS5 || s.kind == PROXY_HTTP)
        s.password = ProxySetting::LoadPassword();
    return HubProxySettings{s.kind, s.address, s.port, s.user, std::move(s.password)};
}
