/*
 * Gives the web views one shared in-memory profile and settles the certificate errors of their
 * pages. The two parts are separate: a page made on the profile must also be passed to
 * WatchCertificateErrors, or its errors never reach the comparison with the configured PEM file.
 */
#include "web/gui/web_profile.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"

#include <QCoreApplication>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

QWebEngineProfile* WebViewsProfile()
{
    // The initialiser runs once, at the first call. The application object must exist by then,
    // since it becomes the profile's parent.
    static QWebEngineProfile* profile = [] {
        // No storage name: off the record, nothing written to disk.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineSettings* s = p->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        return p;
    }();
    return profile;
}

namespace {

// True when the chain's leaf is one of the certificates in the PEM file.
bool IsTrustedCertificateChain(const QList<QSslCertificate>& chain, const QString& pemFile)
{
    if (chain.isEmpty() || pemFile.isEmpty())
        return false;
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    // Whole certificates are compared, so a leaf that is merely signed by one in the file does not
    // match. A null leaf is ruled out before the search.
    return !chain.front().isNull() && trusted.contains(chain.front());
}

// Accepts the error when its chain is trusted, else refuses it; true when accepted.
bool AnswerCertificateError(QWebEngineCertificateError error)
{
    const QString caFile = GetConfig()->GetTrustedCaFile();
    // An error that the engine does not let anyone override is refused even when the leaf is in
    // the file.
    if (error.isOverridable() && IsTrustedCertificateChain(error.certificateChain(), caFile)) {
        error.acceptCertificate();
        return true;
    }
    WriteLog(2, "[web]: certificate of %s refused: %s", qPrintable(error.url().toDisplayString()),
             qPrintable(error.description()));
    error.rejectCertificate();
    return false;
}

}  // namespace

void WatchCertificateErrors(QWebEnginePage* page)
{
    // The signal hands over a const reference, while accepting and rejecting need a non-const
    // object, so the answer is given through a copy. With the page as context, the connection ends
    // with it.
    QObject::connect(page, &QWebEnginePage::certificateError, page,
                     [](const QWebEngineCertificateError& error) { AnswerCertificateError(error); });
}
