// A demo-account answer of company 2.
#include "login/config_centre_answers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so every input is handed the same answer object that the earlier inputs were given.
    static NewDemoAnswer state;
    parsenewdemojson2(std::string_view(reinterpret_cast<const char*>(data), size), state);
    return 0;
}
