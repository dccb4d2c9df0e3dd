/*
 * Builds input in the byte layout the store reads and stands in for the store's surroundings, so
 * that a test can feed it and see what it sends out. Records enter through FilePage, as a server
 * page, or through Push, as a single update, and Get reads the merged result back. Outgoing
 * requests collect in the library's vectors, notices in the window's. Notices travel through the
 * event queue, so a test calls Drain before it reads them.
 */
#pragma once
// Shared pieces of the quote store, page and subscription tests: a small
// dictionary, quote records, a trade-side link and a quote library that
// record what they are asked, and a window that keeps its notices.

#include "data/market_stores.h"
#include "data/quote_request_port.h"
#include "data/quote_store.h"
#include "data/trade_side_link.h"

#include "platform/window_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace quote_test {

using Record = std::array<uint8_t, quote_record::kSize>;

// The seven prices are equal and the amount is 100 times the price, so change and amplitude start
// at 0 and the average equals the last price. A test then alters the fields it is about; bytes not
// set here stay 0.
inline Record Quote(int32_t codeId, uint32_t marketKey, float last, uint32_t time = 1700000000)
{
    Record r{};
    using namespace quote_record;
    for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast, kBuy, kSell})
        PutF(r.data(), off, last);
    PutF(r.data(), kVolume, 100.0f);
    PutF(r.data(), kAmount, 100.0f * last);
    PutU32(r.data(), kTime, time);
    PutU32(r.data(), kMarketKey, marketKey);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(codeId));
    return r;
}

inline SymbolInfo Symbol(int32_t codeId, uint32_t marketKey, const QString& code, int digits = 4)
{
    SymbolInfo s;
    s.codeId = codeId;
    s.SetMarketKey(marketKey);
    s.code = code;
    s.name = code + QStringLiteral(" name");
    s.names[0] = s.names[1] = s.name;
    // The third name is the bare code, so a test can tell which of the names was picked.
    s.names[2] = code;
    s.digits = digits;
    s.companyMask = ~0ull;
    return s;
}

// A market page of records at positions start, start+1, ...
inline std::vector<uint8_t> Page(uint32_t key, int sequence, int order, int start, const std::vector<Record>& records)
{
    // The header takes 12 bytes with two-byte fields stored low byte first. A count of 600 is
    // 0x0258, so byte 10 gets 0x58 and byte 11 gets 0x02. Order uses byte 6 alone, and byte 7
    // stays 0.
    std::vector<uint8_t> p(12);
    quote_record::PutU32(p.data(), 0, key);
    p[4] = static_cast<uint8_t>(sequence);
    p[5] = static_cast<uint8_t>(sequence >> 8);
    p[6] = static_cast<uint8_t>(order);
    p[8] = static_cast<uint8_t>(start);
    p[9] = static_cast<uint8_t>(start >> 8);
    p[10] = static_cast<uint8_t>(records.size());
    p[11] = static_cast<uint8_t>(records.size() >> 8);
    for (const Record& r : records)
        p.insert(p.end(), r.begin(), r.end());
    return p;
}

// With its maps empty this link knows no product, which is the state a test starts from. Tests add
// the entries they need before the store looks them up.
class FakeLink : public ITradeSideLink {
public:
    std::map<QString, TradeProductInfo> products;  // by source code
    std::map<QString, int32_t> quoteIds;           // by product code
    std::map<int32_t, int> displayDigits;
    std::map<QString, QString> contracts;

    bool GetCodeTradeStatus(int32_t, TradeCodeStatus&) const override { return false; }
    QString MapCodeAlias(const QString& code) const override { return code; }
    bool GetProductOfSource(const QString& source, TradeProductInfo& out) const override
    {
        const auto it = products.find(source);
        // A missing source returns false and leaves the caller's structure as it was.
        if (it == products.end())
            return false;
        out = it->second;
        return true;
    }
    int32_t GetQuoteCodeId(const QString& code) const override
    {
        const auto it = quoteIds.find(code);
        return it == quoteIds.end() ? 0 : it->second;
    }
    QString GetAccountCurrency() const override { return QStringLiteral("USD"); }
    int GetQuoteDisplayDigits(int32_t id) const override
    {
        const auto it = displayDigits.find(id);
        // Products without an entry show four digits.
        return it == displayDigits.end() ? 4 : it->second;
    }
    bool MakeContractCode(const QString& code, QString& out) const override
    {
        const auto it = contracts.find(code);
        if (it == contracts.end())
            return false;
        out = it->second;
        return true;
    }
    void OnMarketServerTime(int64_t) override {}
};

// Market, favourites and cancel requests are kept in order of arrival and answered with 0. Trend,
// candle and tick requests are refused with -1 and not recorded. The vectors grow until a test
// clears them.
class RecordingQuoteLibrary : public marketdata::IKDataInterface {
public:
    std::vector<protocol::market::MarketRequest> markets;
    std::vector<protocol::market::ZiXuanRequest> zixuans;
    std::vector<protocol::market::CancelRequest> cancels;
    std::vector<protocol::market::PushSetRequest> pushSets;

    int Init(marketdata::IKDataCallBack*, const QByteArray&) override { return 0; }
    // The comma operator records the request first and then yields 0 as the result.
    int ReqMarket(const protocol::market::MarketRequest& r) override { return markets.push_back(r), 0; }
    int ReqZiXuan(const protocol::market::ZiXuanRequest& r) override { return zixuans.push_back(r), 0; }
    int ReqUptrend(const protocol::market::UptrendRequest&) override { return -1; }
    int ReqKLine(const protocol::market::KLineRequest&) override { return -1; }
    int ReqTick(const protocol::market::TickRequest&) override { return -1; }
    int ReqCancel(const protocol::market::CancelRequest& r) override { return cancels.push_back(r), 0; }
    int Login(const QString&) override { return 0; }
    int Exit() override { return 0; }
    int ClearData(const marketdata::ClearDataRequest&) override { return 0; }
    int SetPushCodes(const protocol::market::PushSetRequest& r) override { return pushSets.push_back(r), 7; }
};

struct Notice {
    uint32_t code;
    platform::LPARAM lParam;
    // Member-wise equality lets tests compare whole lists of notices and count exact matches.
    bool operator==(const Notice&) const = default;
};

class NoticeWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Other window messages are answered with 0 and leave no trace in the list.
        if (m.message == platform::msg::Notify)
            notices.push_back({static_cast<uint32_t>(m.wParam), m.lParam});
        return 0;
    }
    std::vector<Notice> notices;
};

// Delivers what has been posted to windows of the calling thread; until then their notices lists
// lack it.
inline void Drain() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Binds the recording library and a fake link; a fresh CData per test.
class QuoteStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Link and library are in place before Init, so anything the data asks for from its start
        // on reaches the fakes.
        RegisterTradeSideLink(&link);
        quote_requests::Bind(&library);
        GetData()->Init();
    }
    void TearDown() override
    {
        // Both fakes are unbound before the data goes, because they are members of the fixture and
        // die with it. No late call may reach them after that.
        quote_requests::Bind(nullptr);
        RegisterTradeSideLink(nullptr);
        DestroyData();
        // Empties the event queue, so that nothing posted in this test is delivered during the
        // next one.
        Drain();
    }
    CMarketData& Store() { return GetData()->MarketData(); }
    // Files records as one page of the key (classification filled first).
    void FilePage(uint32_t key, const std::vector<Record>& records, int sequence = 0)
    {
        // Positions refer to the classification, and an entry past its end gets none, so the codes
        // go in before the page. With order 0 and start 0, record i lands at position i.
        for (const Record& r : records) {
            const int32_t id = static_cast<int32_t>(quote_record::GetU32(r.data(), quote_record::kCodeId));
            GetData()->FenLei().SaveOneStock(key, QString::number(id), id);
        }
        const auto page = Page(key, sequence, 0, 0, records);
        // With false the page is stored without notices of its own. Tests that want those call
        // OnRecvMarketPage with true.
        Store().OnRecvMarketPage(page.data(), page.size(), false);
    }
    bool Push(const Record& r)
    {
        // The code id comes out of the record itself, so the argument and the content cannot
        // disagree.
        return Store().SaveOneMarket(static_cast<int32_t>(quote_record::GetU32(r.data(), quote_record::kCodeId)),
                                     r.data(), r.size(), 2);
    }
    MarketInfo Get(int32_t codeId)
    {
        MarketInfo m;
        // The result is dropped here. A test that cares whether the quote exists calls
        // GetOneMarket itself.
        Store().GetOneMarket(codeId, m);
        return m;
    }

    FakeLink link;
    RecordingQuoteLibrary library;
};

}  // namespace quote_test
