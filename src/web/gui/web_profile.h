#pragma once
// The one browser profile of the dialogs' web views: off the record, no HTTP
// cache, script on, no windows opened by script, local pages kept from remote
// addresses. A certificate error is accepted only for a chain whose leaf is
// the environment's trusted certificate (the dealer's own); any other error
// refuses the page. UI thread only.

class QWebEnginePage;
class QWebEngineProfile;

// Made at the first call, deleted with the application.
QWebEngineProfile* WebViewsProfile();

// The page's certificate errors are accepted when the chain is trusted by
// the configured certificate (CConfig::GetTrustedCaFile), else refused.
void WatchCertificateErrors(QWebEnginePage* page);
