#pragma once
// POST /admin/<action> to a demo dealer under its admin token, trusting only
// the dealer's own certificate; for tests and benchmarks that put notices,
// messages and prices into a dealer they started. Runs a local event loop.

#include "server/dealer_secrets.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

// The HTTP status; 0 when there was no answer within 10 s. dealerDir holds
// the dealer's secrets (the token and the certificate).
inline int PostDealerAdmin(quint16 adminPort, const QString& dealerDir, const QString& action,
                           const QJsonObject& body)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/admin/%2").arg(adminPort).arg(action)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + dealer::ReadAdminToken(dealerDir));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(dealer::SecretsIn(dealerDir).tlsCertPath));
    request.setSslConfiguration(tls);
    QNetworkAccessManager net;
    QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}
