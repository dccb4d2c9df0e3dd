#pragma once
// Records of the trade login: the login request, the login answer block with
// its user and account items, the user's login record and the login
// information that follows InitLoginInfo. Texts that the dealer's layout
// gives a fixed width keep that width (less the terminating NUL) as their
// byte limit on the wire.
#include "libs/protocol/record_codec.h"
#include "libs/protocol/trade_records.h"

#include <QString>

#include <array>
#include <cstdint>

enum : uint8_t { kLoginTypeAccount = 0, kLoginTypePhone = 3 };

inline constexpr std::size_t kPasswordLimit = 256;

// Login request (Login2). The password travels only over the verified TLS link.
struct QMR7_USERLOGIN {
    uint8_t loginType = kLoginTypeAccount;
    uint32_t carried1 = 0;
    QString account;       // for a phone login "86" + the phone number
    QString phoneAccount;  // the same text for a phone login, else empty
    QString password;
    uint8_t carried17 = 1;
    QString carried18;
    QString mac;           // "%02X-%02X-..." or empty
    uint32_t companyId = 0;
    uint32_t carried30 = 0;
    uint8_t carried34 = 0;
    int64_t time = 0;

    bool operator==(const QMR7_USERLOGIN&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.loginType), v(r.carried1), v.Text(r.account, protocol::kCodeTextLimit);
        v.Text(r.phoneAccount, protocol::kCodeTextLimit), v.Text(r.password, kPasswordLimit);
        v(r.carried17), v.Text(r.carried18, protocol::kTextLimit), v.Text(r.mac, 17);
        v(r.companyId), v(r.carried30), v(r.carried34), v(r.time);
    }
};

// Common part of the login answer's user and account items.
class CItemBase {
public:
    uint32_t id = 0;
    uint32_t uuid = 0;
    int64_t uuTime = 0;

    uint32_t GetID() const { return id; }
    uint32_t GetUUID() const { return uuid; }
    int64_t GetUUTime() const { return uuTime; }

    bool operator==(const CItemBase&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.id), v(r.uuid), v(r.uuTime); }
};

class CItemAccout : public CItemBase {
public:
    uint32_t userId = 0;
    uint32_t groupId = 0;
    uint8_t enable = 0;
    bool closeOnly = false;
    double balance = 0;
    double credit = 0;
    double bonus = 0;
    double equity = 0;
    double margin = 0;
    double freeMargin = 0;
    double marginLevel = 0;
    uint8_t status = 0;
    uint32_t lastDealId = 0;
    uint32_t carried95 = 0;
    uint32_t carried99 = 0;

    uint32_t GetUserID() const { return userId; }
    uint32_t GetGroupID() const { return groupId; }
    uint8_t GetEnable() const { return enable; }
    bool IsCloseOnly() const { return closeOnly; }
    double GetBalance() const { return balance; }
    double GetCredit() const { return credit; }
    double GetBonus() const { return bonus; }
    double GetEquity() const { return equity; }
    double GetMargin() const { return margin; }
    double GetFreeMargin() const { return freeMargin; }
    double GetMarginLevel() const { return marginLevel; }
    uint8_t GetStatus() const { return status; }
    uint32_t GetLastDealID() const { return lastDealId; }

    bool operator==(const CItemAccout&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        CItemBase::Fields(r, v);
        v(r.userId), v(r.groupId), v(r.enable), v(r.closeOnly), v(r.balance), v(r.credit), v(r.bonus);
        v(r.equity), v(r.margin), v(r.freeMargin), v(r.marginLevel), v(r.status), v(r.lastDealId);
        v(r.carried95), v(r.carried99);
    }
};

// The user's registration texts and numbers; the terminal copies them into
// its login record (TradeLoginRecord).
class CItemUser : public CItemBase {
public:
    // Byte widths of texts 1..14 in the dealer's layout, NUL included.
    static constexpr std::array<std::size_t, 14> kTextWidths = {21, 64, 33, 33, 33, 64, 128,
                                                                64, 64, 64, 64, 32, 256, 16};
    std::array<QString, 14> texts;
    uint32_t number1 = 0;
    uint32_t number2 = 0;
    uint32_t number3 = 0;
    std::array<uint8_t, 3> bytes{};
    uint32_t number4 = 0;
    uint32_t number5 = 0;

    bool operator==(const CItemUser&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        CItemBase::Fields(r, v);
        for (std::size_t i = 0; i < 13; ++i)
            v.Text(r.texts[i], kTextWidths[i] - 1);
        v(r.number1), v.Text(r.texts[13], kTextWidths[13] - 1);
        v(r.number2), v(r.number3), v(r.bytes), v(r.number4), v(r.number5);
    }
};

// Answer of the trade login: result 0 = accepted, else a dealer result code.
struct LoginAnswerBlock {
    uint32_t id = 0;
    uint8_t result = 0;
    QString text1;  // 64 bytes in the dealer's layout
    QString text2;  // 32 bytes
    CItemUser user;
    CItemAccout account;

    bool operator==(const LoginAnswerBlock&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.id), v(r.result), v.Text(r.text1, 63), v.Text(r.text2, 31), v(r.user), v(r.account);
    }
};

// The current user's login record; its first value is the id KeepLive sends.
struct TradeLoginRecord {
    uint32_t userId = 0;
    uint32_t uuid = 0;
    int64_t uuTime = 0;
    uint32_t value16 = 0;
    std::array<QString, 5> texts20;  // the first is the login name
    uint32_t value40 = 0;
    std::array<QString, 8> texts44;  // the third is the phone number
    uint32_t value76 = 0;            // second argument of CancelOrder
    QString text80;
    std::array<uint32_t, 2> values84{};
    std::array<uint8_t, 4> flags92{};
    std::array<QString, 2> texts96;

    bool operator==(const TradeLoginRecord&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        using protocol::kTextLimit;
        v(r.userId), v(r.uuid), v(r.uuTime), v(r.value16), v.Texts(r.texts20, kTextLimit), v(r.value40);
        v.Texts(r.texts44, kTextLimit), v(r.value76), v.Text(r.text80, kTextLimit), v(r.values84);
        v(r.flags92), v.Texts(r.texts96, kTextLimit);
    }
};

// Login information (command 0x1309) sent after InitLoginInfo.
struct QMR7_USERLOGININFO {
    uint32_t id = 0;
    uint8_t result = 0;
    QString comment;  // 64 bytes in the dealer's layout
    QString token;    // session token, at most 32 bytes
    TradeLoginRecord login;
    QMR7_ACCOUNT_INFO account;

    bool operator==(const QMR7_USERLOGININFO&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.id), v(r.result), v.Text(r.comment, 63), v.Text(r.token, 32), v(r.login), v(r.account);
    }
};
