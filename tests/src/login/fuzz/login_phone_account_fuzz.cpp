// A phone-account answer read and completed in every mode, as the service does.
#include "login/config_centre_answers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhoneAccountAnswer answer;
    PhoneQueryOutcome outcome;
    outcome.result =
        ParsePhoneAccountJson(std::string_view(reinterpret_cast<const char*>(data), size), QStringLiteral("t"), answer);
    outcome.queryPhone = "13800000000";
    CurrentAccounts current;
    current.Refresh(answer.lists);
    CompletePhoneLogin(outcome, answer.lists, current);
    CompleteRealToDemo(outcome, answer.lists, current);
    CompleteDemoToReal(outcome, answer.lists, current);
    CompleteRelatedAccounts(outcome, answer.lists);
    return 0;
}
