// An activation-check answer.
#include "login/config_centre_answers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The outcome is new for each input, so nothing one answer left behind can influence how the next
// is read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ActivationOutcome outcome;
    parseAccountActivateTimeInfoJsonResult(std::string_view(reinterpret_cast<const char*>(data), size), QStringLiteral("t"), outcome);
    return 0;
}
