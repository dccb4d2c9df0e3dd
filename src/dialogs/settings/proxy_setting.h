#pragma once
// ProxySetting: the proxy of the trade and message links, kept in [SetWeb]
// of the current environment's server file. The session hub reads it before
// every connect; the network settings dialog writes it. The password lives
// in the desktop's secret store under one key per environment; the file's
// Password key is written empty, and a plain value an older file still
// holds is read and moved into the store at the next save. Qt Core only.

#include <QString>

struct HubProxySettings;

struct ProxySetting {
    // Longest address kept (a longer one is cut, as the fixed buffer did).
    static constexpr int kMaxAddress = 259;
    static constexpr int kDefaultPort = 8080;

    int custom = 1;  // custom settings, the only mode offered
    int kind = 0;    // 0 direct, 1 SOCKS5, 2 HTTP; anything else connects directly
    int port = kDefaultPort;
    QString address;
    QString user;
    QString password;

    // Reads [SetWeb] of the current environment with its password; absent
    // keys give the defaults (the address: [SetWeb] DefaultAddr of the
    // installed file).
    static ProxySetting Load();
    // The same without the password.
    static ProxySetting LoadWithoutPassword();
    // The password alone: the secret store's, else an older file's plain
    // value. The desktop store may run a nested event loop, so callers ask
    // for it only when a proxy is used.
    static QString LoadPassword();
};

// What the dialog writes: the edit texts as they stand.
struct ProxySettingTexts {
    int kind = 0;  // -1 without a selection
    QString address;
    QString port;
    QString user;
    QString password;
};

enum class ProxySaveResult {
    Saved,
    // Saved, but without a usable secret store the password was not kept.
    SavedWithoutPassword,
    // A value the file cannot hold (a line break): nothing written.
    Refused,
    // A proxy is chosen and its port is not a number from 1 to 65535:
    // nothing written, never a direct connection in its place.
    BadPort,
    WriteFailed,
};

// Writes [SetWeb] of the current environment's data copy of the server file
// (started from the installation's copy the first time). A password the
// store refuses leaves no older one behind.
ProxySaveResult SaveProxySetting(const ProxySettingTexts& texts);

// The environment's server file as written ("config/rurid<env>.ini" under
// the data folder) and the secret store key of its password.
QString ProxySettingWritePath();
QString ProxyPasswordKey();

// The record as the session hub's proxy source gives it.
HubProxySettings LoadHubProxySettings();
