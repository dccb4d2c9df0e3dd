#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests, running
// in a thread of its own. Plain or TLS (a self-signed certificate made at
// start, for 127.0.0.1). One request per connection ("Connection: close").
//
// Routes (any method):
//   /text                 200 "hello"
//   /echo                 200 with the request body as body
//   /status/<n>           status n, body "status <n>"
//   /delay/<ms>           200 "late" after ms milliseconds
//   /redirect?code=<n>&to=<percent-encoded URL>   status n (302 default) to URL
//   /loop                 302 to itself
//   /flood/<n>[?open]     200 with n bytes of 'x', sent in pieces as the
//                         client reads; "open" leaves out Content-Length
//   /setcookie?<name>=<value>                     200, sets that cookie
//   /cookies              200 with the request's Cookie header as body
//   anything else         404

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // after "?", undecoded
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class LoopbackHttpServer {
public:
    enum class Mode { Plain, Tls };

    explicit LoopbackHttpServer(Mode mode = Mode::Plain);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const;
    uint16_t Port() const;
    // "http://127.0.0.1:<port>" or "https://..." followed by pathAndQuery.
    std::string Url(const std::string& pathAndQuery) const;
    // The certificate (PEM) a client must trust in TLS mode.
    QString CaFile() const;
    std::vector<RecordedRequest> Requests() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace testsupport
