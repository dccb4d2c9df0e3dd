// The web login's field parser and the replay guard's window.
#include <gtest/gtest.h>

#include "server/web/web_login_param.h"

namespace dealer::web {
namespace {

TEST(WebLoginParam, FieldTextIsDecodedOrRefusedWhole)
{
    const auto ok = ParseParamText("userId=8100001&password=p%26w+x&lang=zh_CN&");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at("password"), "p&w x");
    EXPECT_EQ(ok->at("lang"), "zh_CN");
    for (const char* bad : {"userId=1&userId=2", "=x", "novalue", "a=1&&b"}) EXPECT_FALSE(ParseParamText(bad)) << bad;
    std::string many;
    for (int i = 0; i < 20; ++i) many += "k" + std::to_string(i) + "=v&";
    EXPECT_FALSE(ParseParamText(many));
}

TEST(WebLoginParam, ReplayGuardTakesAParamOnceWithinFiveMinutes)
{
    ReplayGuard guard;
    const int64_t now = 1797386400;
    const struct {
        const char* param;
        int64_t stampMs;
        bool accepted;
    } cases[] = {
        {"a", now * 1000, true},
        {"a", now * 1000, false},                // replay
        {"b", (now - 300) * 1000, true},         // the window's edge
        {"c", (now - 301) * 1000, false},        // stale
        {"d", (now + 301) * 1000, false},        // from the future
        {"e", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(guard.Accept(c.param, c.stampMs, now), c.accepted) << c.param;
    // Once its window has passed, a param is refused as stale, not remembered.
    EXPECT_FALSE(guard.Accept("a", now * 1000, now + 400));
}

}  // namespace
}  // namespace dealer::web
