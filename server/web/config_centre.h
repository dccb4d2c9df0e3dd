#pragma once
// The configuration centre: phone identities and the real and demo accounts
// bound to them. `invokeApi/invoke` takes a form of `loginName` (an API user)
// and `param` (RSA-encrypted "name=value&…&_url=…&_timestamp=…") and
// dispatches on `_url`; demo accounts are opened by a POST whose values are
// AES-encrypted under the company's key.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "server/dealing_core.h"
#include "server/web/web_login_param.h"
#include "server/web/web_settings.h"
#include "server/web/web_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace dealer::web {

// A demo-account request as the terminal sends it for companies 1, 2 and 8.
struct NewDemoRequest {
    int company = 0;
    std::string uuid;
    std::string phone;  // without the country prefix
};

// nullopt for a body of no known shape or a value that does not decrypt.
std::optional<NewDemoRequest> DecodeNewDemoBody(const std::string& body, const WebSettings& keys);

class ConfigCentre {
public:
    ConfigCentre(DealerCore& core, WebStore& store, const RsaParamDecoder& rsa, ReplayGuard& replays,
                 WebSettings settings);
    void Route(httplib::Server& server);

    // The answer of one decrypted call (exposed for the dispatcher's tests).
    std::string Dispatch(const std::map<std::string, std::string>& fields, const std::string& centreCookie,
                         std::string* setCookie);

private:
    void Invoke(const httplib::Request& req, httplib::Response& res);
    void NewDemo(const httplib::Request& req, httplib::Response& res);
    std::string QueryByPhone(const std::map<std::string, std::string>& fields, std::string* setCookie);
    std::string Bind(const std::map<std::string, std::string>& fields, const std::string& centreCookie);
    std::string ActivateTime(const std::map<std::string, std::string>& fields);

    DealerCore& core_;
    WebStore& store_;
    const RsaParamDecoder& rsa_;
    ReplayGuard& replays_;
    WebSettings settings_;
    std::set<std::string> apiUsers_;
    QByteArray noIdentityHash_;  // checked for a phone without an identity
};

}  // namespace dealer::web
