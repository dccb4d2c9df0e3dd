/*
 * Blocking HTTPS calls from the test thread to the in-process dealer, with a fresh client for each
 * admin call, so a restart's new port is picked up.
 */
#include "tests/server/in_process_dealer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

namespace dealer::test {

std::unique_ptr<httplib::SSLClient> InProcessDealer::Client(quint16 port)
{
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    // The dealer's own certificate file is the trust root for the verification enabled next.
    c->set_ca_cert_path(certificate().toLocal8Bit().constData());
    c->enable_server_certificate_verification(true);
    c->set_read_timeout(10, 0);
    return c;
}

httplib::Result InProcessDealer::AdminCall(const std::string& action, const QJsonObject& body, const std::string& token)
{
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    // Post blocks until the reply or a timeout, so on the server thread it would hold up the very
    // loop that must answer.
    return Client(ports_.admin)
        ->Post(("/admin/" + action).c_str(), headers, QJsonDocument(body).toJson().toStdString(), "application/json");
}

}  // namespace dealer::test
