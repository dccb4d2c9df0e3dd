#pragma once
// The web soak shared by its test and its benchmark: threads of kept-alive
// HTTPS clients, each with a connection to the web services and one to the
// admin interface, go round a fixed mix of calls (services, sinks, a page
// that does not exist, notices, messages, trade-delay changes, a refused
// admin call) and count every answer against the status the call expects.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace web_soak {

struct Target {
    uint16_t webPort = 0;
    uint16_t adminPort = 0;
    std::string caPath;      // the dealer's certificate
    std::string adminToken;
    uint32_t account = 0;    // receives the private messages
};

struct Result {
    int64_t answered = 0;    // with the status the call expects
    int64_t wrong = 0;       // another status, or no answer
    std::string firstWrong;  // what the first wrong one was
};

struct Call {
    bool admin;
    std::string path;  // GET on the web services, POST on the admin interface
    std::string body;
    bool authorised;
    int status;
};

inline std::vector<Call> Mix(const Target& t)
{
    const std::string account = std::to_string(t.account);
    return {
        {false, "/queryVersion?plat_type_key=zeva2&company_id=1", {}, true, 200},
        {false, "/stats?category=Soak&action=Call&value=1", {}, true, 200},
        {false, "/livelist", {}, true, 200},
        {false, "/public/app/startLog?plat_type_key=zeva2&version=1.0", {}, true, 200},
        {false, "/public/app/updateImei?imei=soak&account=" + account, {}, true, 200},
        {false, "/no-such-page", {}, true, 404},
        {true, "/admin/notice", R"({"lang":"en","title":"Soak","description":"a notice","column":1})", true, 200},
        {true, "/admin/message", R"({"account":)" + account + R"(,"text":"soak"})", true, 200},
        {true, "/admin/trade-delay", R"({"seconds":0})", true, 200},
        {true, "/admin/trade-delay", R"({"seconds":0})", false, 401},
    };
}

inline std::unique_ptr<httplib::SSLClient> Client(const Target& t, uint16_t port)
{
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    c->set_ca_cert_path(t.caPath.c_str());
    c->enable_server_certificate_verification(true);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(10, 0);
    return c;
}

// `calls` calls over `threads` threads, thread k taking the mix from its k-th
// call on, so every kind of call runs at once with the others.
inline Result Run(const Target& t, int64_t calls, int threads)
{
    const std::vector<Call> mix = Mix(t);
    std::atomic<int64_t> answered{0}, wrong{0};
    std::mutex firstMutex;
    std::string firstWrong;
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k) {
        workers.emplace_back([&, k] {
            const auto web = Client(t, t.webPort);
            const auto admin = Client(t, t.adminPort);
            const httplib::Headers token{{"Authorization", "Bearer " + t.adminToken}};
            for (int64_t i = k; i < calls; i += threads) {
                const Call& c = mix[static_cast<size_t>(i % static_cast<int64_t>(mix.size()))];
                const httplib::Result r =
                    c.admin ? admin->Post(c.path.c_str(), c.authorised ? token : httplib::Headers{}, c.body,
                                          "application/json")
                            : web->Get(c.path.c_str());
                if (r && r->status == c.status) {
                    ++answered;
                    continue;
                }
                if (++wrong == 1) {
                    std::lock_guard lock(firstMutex);
                    firstWrong = c.path + ": " + (r ? std::to_string(r->status) : httplib::to_string(r.error()));
                }
            }
        });
    }
    for (std::thread& w : workers) w.join();
    return {answered.load(), wrong.load(), firstWrong};
}

}  // namespace web_soak
