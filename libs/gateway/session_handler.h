#pragma once
// What the gateway session tells its owner. Every call comes on the
// library's own thread: an implementation only posts to its window.
#include "libs/protocol/login_records.h"

#include <QString>

#include <cstdint>
#include <memory>

class IVuZovSessionHandler {
public:
    virtual ~IVuZovSessionHandler() = default;
    // Slot 0: the connection is up and its peer verified.
    virtual void OnConnected(int index) = 0;
    // Slot 1: no connection (refused, timed out, certificate or host name
    // not verified, proxy refused).
    virtual void OnConnectFailed(int index) = 0;
    // Slot 2: an established connection ended (peer closed, bad frame, idle).
    virtual void OnDisconnected(int index) = 0;
    // Slot 3: the peer's error frame before it closes.
    virtual void OnError(int code) = 0;
    // Slot 4: login result of the message connection (0 accepted).
    virtual void OnLoginResult(int index, uint8_t result) = 0;
    // Slot 5: a keep-alive was answered.
    virtual void OnKeepAliveAnswered(int index) = 0;
    // Slot 6: commands were pushed into the trade data's queue.
    virtual void OnCommandsQueued() = 0;
    // Slot 7: answer of the trade login; the handler owns the block.
    virtual void OnLoginInfo(int index, int result, std::unique_ptr<LoginAnswerBlock> block) = 0;
    // Slot 8: a pushed notice (type 1, JSON) or private message (type 2).
    virtual void OnPushMessage(int type, const QString& text) = 0;
};
