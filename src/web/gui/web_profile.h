#pragma once
// The one browser profile of the dialogs' web views: off the record, no HTTP
// cache, script on, no windows opened by script, local pages kept from remote
// addresses. A certificate error is accepted only for a chain whose leaf is
// the environment's trusted certificate (the dealer's own); any other error
// refuses the page. UI thread only.

#include <QList>
#include <QSslCertificate>
#include <QString>

class QWebEngineCertificateError;
class QWebEnginePage;
class QWebEngineProfile;

// Made at the first call, deleted with the application.
QWebEngineProfile* WebViewsProfile();

// The page's certificate errors are answered by AnswerCertificateError.
void WatchCertificateErrors(QWebEnginePage* page);

// True when the chain's leaf is one of the certificates in the PEM file.
bool IsTrustedCertificateChain(const QList<QSslCertificate>& chain, const QString& pemFile);

// Accepts the error when its chain is trusted by the configured certificate
// (CConfig::GetTrustedCaFile), else refuses it; true when accepted.
bool AnswerCertificateError(QWebEngineCertificateError error);
