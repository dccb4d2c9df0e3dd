#pragma once
// The account web pages the terminal opens in a browser: `rgsLogin.rgs`
// redeems a one-use ticket for a session cookie and redirects to the page
// without the ticket; the `.do` pages show the session's account in the
// page's language, and their forms (with a CSRF token) deposit, withdraw and
// change the password through the dealing core.

#include <functional>
#include <string>

#include "server/dealing_core.h"
#include "server/web/web_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace dealer::web {

// Text with the five HTML special characters escaped.
std::string HtmlEscape(const std::string& text);

class AccountPages {
public:
    static constexpr int64_t kSessionSeconds = 30 * 60;

    AccountPages(DealerCore& core, WebStore& store, std::function<bool(const std::string&)> ownPage);
    void Route(httplib::Server& server);

private:
    void RgsLogin(const httplib::Request& req, httplib::Response& res);
    void Page(const httplib::Request& req, httplib::Response& res);

    DealerCore& core_;
    WebStore& store_;
    std::function<bool(const std::string&)> ownPage_;
};

}  // namespace dealer::web
