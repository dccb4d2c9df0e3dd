#pragma once
// A small blocking client of the dealer's trade server: TLS with the dealer's
// certificate as the one trusted, then login, lists and market orders, one
// call at a time. For the command line and for tests.

#include <QSslSocket>
#include <QString>

#include <optional>
#include <vector>

#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"

namespace probe {

class ProbeClient {
public:
    explicit ProbeClient(int timeoutMs = 10000) : timeoutMs_(timeoutMs) {}

    bool Connect(quint16 port, const QString& caCertPath);
    // Login2 then InitLoginInfo; the bundle's frames are read in order.
    bool Login(const QString& account, const QString& password);

    std::optional<std::vector<_st_Data2_Pos>> Positions();
    std::optional<std::vector<QMR7_DATA_DEAL>> DealsToday();
    std::optional<std::vector<QMR7_DATA_ORDER>> Orders();
    std::optional<std::vector<QMR7_DATA_SYMBOL>> Symbols();

    // A market order (type 1) or a close (type 8) and the commands that told it.
    struct TradeAnswer {
        std::vector<protocol::Frame> frames;
        int32_t result = 0;  // 0, or the result of the one simple response
        QMR7_DATA_ORDER order;
        _st_Data2_Pos position;
        QMR7_DATA_DEAL deal;
    };
    std::optional<TradeAnswer> Trade(const QMR7_DATA_ORDER& order);
    std::optional<TradeAnswer> Buy(const QString& code, double lots) { return Market(code, kDirectionBuy, lots); }
    std::optional<TradeAnswer> Sell(const QString& code, double lots) { return Market(code, kDirectionSell, lots); }
    std::optional<TradeAnswer> Close(uint32_t position, double lots = 0);

    bool Send(uint16_t code, uint32_t seq, const QByteArray& body);
    std::optional<protocol::Frame> Next();
    void Disconnect();

    const LoginAnswerBlock& loginAnswer() const { return login_; }
    const QMR7_ACCOUNT_INFO& account() const { return account_; }
    // The last failure, in words.
    const QString& error() const { return error_; }
    QSslSocket& socket() { return socket_; }

private:
    std::optional<TradeAnswer> Market(const QString& code, uint8_t dir, double lots);
    template <class T>
    std::optional<std::vector<T>> List(uint16_t code, uint32_t key);
    bool Fail(const QString& why);

    int timeoutMs_;
    QSslSocket socket_;
    protocol::FrameReader reader_;
    LoginAnswerBlock login_;
    QMR7_ACCOUNT_INFO account_;
    uint32_t nextSeq_ = 1;
    QString error_;
};

// The words of a dealer result code (English), with the code.
QString ResultText(int32_t code);

}  // namespace probe
