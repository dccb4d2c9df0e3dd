// Passwords the slow hash proved lately: concurrent checks of the same
// account and password pay it once, a remembered success answers at once,
// and anything else (a wrong password, a new stored hash, an old or
// forgotten entry, a failure) pays it again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "server/verified_password_cache.h"
#include "tests/server/dealer_fixture.h"

namespace dealer::test {
namespace {

using namespace std::chrono_literals;

// A slow check that counts its runs and holds until released, so callers
// that come while it runs surely find it running.
struct CountedCheck {
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    bool answer = true;
    bool operator()()
    {
        ++runs;
        while (!release) std::this_thread::sleep_for(1ms);
        return answer;
    }
};

TEST(VerifiedPasswordCache, CallersOfOneAccountAndPasswordAtOnceShareOneSlowCheck)
{
    for (const bool right : {true, false}) {
        VerifiedPasswordCache cache;
        CountedCheck check;
        check.answer = right;
        std::atomic<int> answeredRight{0}, answered{0};
        std::vector<std::thread> callers;
        for (int i = 0; i < 8; ++i)
            callers.emplace_back([&] {
                if (cache.Verify("7", "pw", "stored", [&] { return check(); })) ++answeredRight;
                ++answered;
            });
        while (check.runs == 0) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);  // the others reach the cache meanwhile
        check.release = true;
        for (std::thread& t : callers) t.join();
        EXPECT_EQ(check.runs, 1) << "right " << right;
        EXPECT_EQ(answered, 8);
        EXPECT_EQ(answeredRight, right ? 8 : 0);
    }
}

TEST(VerifiedPasswordCache, OnlyTheSamePasswordAndStoredHashOfAProvedAccountSkipTheSlowCheck)
{
    struct Case {
        const char* what;
        std::string account;
        QByteArray password, stored;
        bool forget;
        bool slow;
    } const cases[] = {
        {"the proved password again", "7", "pw", "stored", false, false},
        {"a wrong password", "7", "px", "stored", false, true},
        {"the password of another account", "8", "pw", "stored", false, true},
        {"a changed stored hash", "7", "pw", "stored2", false, true},
        {"a forgotten account", "7", "pw", "stored", true, true},
    };
    for (const Case& c : cases) {
        VerifiedPasswordCache cache;
        ASSERT_TRUE(cache.Verify("7", "pw", "stored", [] { return true; }));
        if (c.forget) cache.Forget("7");
        bool ran = false;
        cache.Verify(c.account, c.password, c.stored, [&] { return ran = true; });
        EXPECT_EQ(ran, c.slow) << c.what;
    }
}

TEST(VerifiedPasswordCache, FailuresAreNotRememberedAndSuccessesExpire)
{
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    VerifiedPasswordCache cache(10min, [&] { return now; });
    int runs = 0;
    EXPECT_FALSE(cache.Verify("7", "pw", "stored", [&] { return ++runs, false; }));
    EXPECT_TRUE(cache.Verify("7", "pw", "stored", [&] { return ++runs, true; }));
    EXPECT_EQ(runs, 2) << "a failure was remembered";
    now += 9min;
    EXPECT_TRUE(cache.Verify("7", "pw", "stored", [&] { return ++runs, true; }));
    EXPECT_EQ(runs, 2);
    now += 2min;
    EXPECT_TRUE(cache.Verify("7", "pw", "stored", [&] { return ++runs, true; }));
    EXPECT_EQ(runs, 3) << "an expired success answered without the slow check";
}

// Through the core: a login remembered before a change of password proves
// nothing after it, and every spelling of the account is one entry.
class RememberedLogin : public DealerFixture {};

TEST_F(RememberedLogin, TheOldPasswordFailsAfterAChange)
{
    uint32_t id = 0;
    const std::string account = std::to_string(account_);
    ASSERT_EQ(core_->CheckLogin(account, password_, &id), DealResult::kOk);
    ASSERT_EQ(core_->CheckLogin("86" "13800000000", password_, &id), DealResult::kOk);
    ASSERT_EQ(core_->ChangePassword(account_, password_, "new-password"), DealResult::kOk);
    EXPECT_EQ(core_->CheckLogin(account, password_, &id), DealResult::kLoginFailed);
    EXPECT_EQ(core_->CheckLogin("86" "13800000000", password_, &id), DealResult::kLoginFailed);
    EXPECT_EQ(core_->CheckLogin(account, "new-password", &id), DealResult::kOk);
}

}  // namespace
}  // namespace dealer::test
