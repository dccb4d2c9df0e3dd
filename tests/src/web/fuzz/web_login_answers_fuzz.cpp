// Outside bytes through both web login answer readers: a refusal or a whole
// answer, never a crash; what is accepted holds what the login relies on.
#include "web/web_login.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (static_cast<qsizetype>(size) > weblogin::kMaxAnswerBytes && weblogin::ParseLoginAnswer(bytes))
        std::abort();
    if (const auto answer = weblogin::ParseLoginAnswer(bytes)) {
        if (!answer->hasCustomerId && answer->customerId != 0)
            std::abort();
        weblogin::IsSessionValid(0, answer->expireTimeMs);
    }
    if (const auto ticket = weblogin::ParseTicketAnswer(bytes); ticket && ticket->isEmpty())
        std::abort();
    return 0;
}
