#pragma once
// The terminal's web login from the command line: the credentials RSA-encrypted
// under the dealer's published key, sent to `loginApi` over HTTPS; the answer's
// token opens the message server.

#include <QString>

namespace probe {

// The web token, or empty with the reason in `error`.
QString WebLogin(const QString& dealerDir, const QString& account, const QString& password, QString* error);

}  // namespace probe
