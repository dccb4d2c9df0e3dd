#pragma once
// A dealer core on a temporary folder with a clock the test moves.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include "server/dealing_core.h"

namespace dealer::test {

// Wednesday 2026-12-16 02:00 UTC: 10:00 in the table's zone, every
// weekday session open.
inline constexpr int64_t kWednesday = 1797386400;
inline constexpr int64_t kSaturday = 1797681600;   // 2026-12-19 12:00 UTC, markets shut
inline constexpr int64_t kChristmas = 1798164000;  // 2026-12-25 02:00 UTC, a holiday

inline std::vector<uint16_t> Codes(const DealerEvents& events)
{
    std::vector<uint16_t> out;
    for (const DealerEvent& e : events) out.push_back(e.code);
    return out;
}

class DealerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        OpenCore();
        QString error;
        ASSERT_TRUE(core_->CreateAccount("13800000000", 10000, &account_, &password_, &error)) << error.toStdString();
    }

    void OpenCore()
    {
        DealerCore::Options o;
        o.dataDir = dir_.path();
        o.productsPath = ProductsPath();
        ASSERT_FALSE(o.productsPath.isEmpty()) << "no product table";
        o.scryptCost = Cost();
        o.clock = [this] { return now_.load(); };
        o.lockout = Lockout();
        core_ = std::make_unique<DealerCore>(o);
        QString error;
        ASSERT_TRUE(core_->Open(&error)) << error.toStdString();
    }

    // How guessing slows an account down: by a few seconds, not the shipped 12.
    virtual LoginLockout Lockout() { return LoginLockout{5, 300'000, 2'000, 5'000}; }

    // What a password check costs (the fixture's account keeps the least cost).
    virtual ScryptCost Cost() { return kTestScryptCost; }

    // The product table the core opens: the shipped one.
    virtual QString ProductsPath() { return QStringLiteral(TRADER_DEALER_PRODUCTS); }

    void Restart()
    {
        core_.reset();
        OpenCore();
    }

    // From now on the product's sell price stands at `price`; its buy price is its spread above.
    void SetPrice(const std::string& code, double price) { ASSERT_TRUE(core_->SetPricePath(code, {{now_, price}})); }

    OrderRequest Market(uint8_t dir, double volume, const std::string& code = "XAUUSD")
    {
        OrderRequest r;
        r.accountId = account_;
        r.requestId = ++requestId_;
        r.type = kOrderMarket;
        r.dir = dir;
        r.symbol = code;
        r.volume = volume;
        return r;
    }

    OrderRequest Pending(uint8_t type, uint8_t dir, double volume, double price, const std::string& code = "XAUUSD")
    {
        OrderRequest r = Market(dir, volume, code);
        r.type = type;
        r.price = price;
        return r;
    }

    OrderRequest Close(uint32_t position, double volume = 0)
    {
        OrderRequest r;
        r.accountId = account_;
        r.requestId = ++requestId_;
        r.type = kOrderClose;
        r.positionId = position;
        r.volume = volume;
        return r;
    }

    DealerAccountState State()
    {
        DealerAccountState s;
        EXPECT_TRUE(core_->AccountState(account_, &s));
        return s;
    }

    QTemporaryDir dir_;
    std::atomic<int64_t> now_{kWednesday};
    std::unique_ptr<DealerCore> core_;
    uint32_t account_ = 0;
    QByteArray password_;
    uint32_t requestId_ = 100;
};

}  // namespace dealer::test
