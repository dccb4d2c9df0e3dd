#pragma once
// The dealer's secrets folder (<data>/secrets, owner-only): the TLS key and
// its self-signed certificate for loopback, the RSA pair of the web API and
// the admin token. Made once at first start, never rewritten after.

#include <QString>

namespace dealer {

struct DealerSecrets {
    QString folder;          // <data>/secrets/
    QString tlsKeyPath;      // tls_key.pem
    QString tlsCertPath;     // tls_cert.pem
    QString rsaPrivatePath;  // rsa_private.pem
    QString rsaPublicPath;   // rsa_public.pem
    QString adminTokenPath;  // admin_token
};

DealerSecrets SecretsIn(const QString& dataDir);

// Creates whatever is missing. False with a reason when a file cannot be made.
bool EnsureSecrets(const QString& dataDir, QString* error);

// Copies what a terminal installation needs to trust and talk to this dealer:
// DIR/config/rsa_public.pem, DIR/config/demo/dealer_cert.pem, DIR/QMR7_RW_APP.pem.
bool PublishClientFiles(const QString& dataDir, const QString& installDir, QString* error);

QByteArray ReadAdminToken(const QString& dataDir);

// `bytes` random bytes from the system's generator as lower-case hex; empty
// when the generator fails.
QByteArray RandomHexSecret(int bytes);

}  // namespace dealer
