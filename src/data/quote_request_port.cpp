/*
 * Forwards requests to the bound quote interface, testing the pointer and making the call under
 * one mutex. Bind(nullptr) therefore returns only after a send in progress has finished, and later
 * sends find no interface and do nothing. The mutex is not recursive, so the interface must not
 * call back into these functions on the sending thread.
 */
#include "data/quote_request_port.h"

#include "app/log/log_writer.h"

#include <mutex>

namespace quote_requests {
namespace {
// Held while a request is sent, so an unbind waits for it.
std::mutex g_mutex;
// Not owned: nothing here deletes it, so the binder must unbind before the object goes away.
marketdata::IKDataInterface* g_quote = nullptr;
}  // namespace

void Bind(marketdata::IKDataInterface* quote)
{
    std::lock_guard lock(g_mutex);
    g_quote = quote;
}

// The answer can be outdated once the lock is released, so each send tests the pointer again.
bool IsBound()
{
    std::lock_guard lock(g_mutex);
    return g_quote != nullptr;
}

void SendCancel(uint32_t marketKey, uint32_t codeId, uint32_t requestId)
{
    if (requestId == 0)
        return;
    std::lock_guard lock(g_mutex);
    if (!g_quote)
        return;
    WriteLog(3, "REQ Cancel, ID:%u, CodeID:%u.", requestId, codeId);
    g_quote->ReqCancel({marketKey, codeId, requestId});
}

void SendZiXuan(const protocol::market::ZiXuanRequest& request)
{
    std::lock_guard lock(g_mutex);
    if (!g_quote)
        return;
    // Tested once up front so that lower log levels skip the walk over the pairs.
    if (GetLogLevel() >= 4) {
        WriteLog(4, "REQ ZiXuan, ID:%u, Num:%zu", request.requestId, request.pairs.size());
        for (const auto& pair : request.pairs)
            WriteLog(4, "REQ ZiXuan, CodeID:%u, TypeID:%u", pair.codeId, pair.typeId);
    }
    g_quote->ReqZiXuan(request);
}

void SendMarket(const protocol::market::MarketRequest& r)
{
    std::lock_guard lock(g_mutex);
    if (!g_quote)
        return;
    WriteLog(4, "REQ Market, ID:%u, Bourse:%u, Seq:%u, Order:%u, Pos:%u, Num:%u", r.requestId, r.marketKey,
             r.sequence, r.order, r.start, r.count);
    g_quote->ReqMarket(r);
}

int SendPushSet(const protocol::market::PushSetRequest& request)
{
    std::lock_guard lock(g_mutex);
    return g_quote ? g_quote->SetPushCodes(request) : 0;
}

}  // namespace quote_requests
