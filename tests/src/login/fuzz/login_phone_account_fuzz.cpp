// A phone-account answer read and completed in every mode, as the service does.
#include "login/config_centre_answers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhoneAccountAnswer answer;
    PhoneQueryOutcome outcome;
    // The parse result is stored but not tested: the steps below run for a refused answer too.
    outcome.result =
        parsephoneaccountjson(std::string_view(reinterpret_cast<const char*>(data), size), QStringLiteral("t"), answer);
    outcome.queryPhone = "13800000000";
    CurrentAccounts current;
    // Refreshed before the calls below, which take the lists and the current accounts together and
    // need both from this same answer.
    current.Refresh(answer.lists);
    OnLoginByPhoneResult(outcome, answer.lists, current);
    querydemobyreal(outcome, answer.lists, current);
    QueryRealForDemo(outcome, answer.lists, current);
    OnRelatedAccountsResult(outcome, answer.lists);
    return 0;
}
