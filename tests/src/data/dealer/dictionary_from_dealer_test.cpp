// The terminal's market-data libraries logged into the in-process dealer:
// the dictionary reaches the store through the callback object and the
// search finds its products.
#include "data/market_data_interface.h"

#include "libs/marketdata/login_server_list.h"
#include "platform/app_paths.h"
#include "tests/server/in_process_market_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <thread>

namespace {

using DictionaryFromDealer = dealer::test::InProcessGuestData;

// Logs in, waits for the dictionary and then searches it. The order matters, because the product
// lookups need the data that arrives on the library's threads.
TEST_F(DictionaryFromDealer, DictionaryArrivesAndSearchFindsByCodeInitialsAndName)
{
    const QByteArray list = marketdata::BuildLoginServerList(
        true, {{1, QStringLiteral("127.0.0.1"), ports_.quote}, {1, QStringLiteral("127.0.0.1"), ports_.history}});
    GetDataInterface()->Initialize(list);
    QElapsedTimer timer;
    timer.start();
    // Polls every 20 ms for at most 20 seconds; the assertion after the loop turns a timeout into
    // a failure.
    while (GetData()->Dict().ArrivalCount() == 0 && timer.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(GetData()->Dict().ArrivalCount(), 0);
    EXPECT_EQ(GetState()->m_nQuoteState, 3);
    EXPECT_TRUE(GetDataInterface()->IsQuoteLoggedIn());
    EXPECT_TRUE(QDir(platform::DataPath(QStringLiteral("dict"))).exists());

    SymbolInfo gold;
    ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("XAUCNH"), gold));
    EXPECT_EQ(gold.names[0], QStringLiteral("人民币黄金"));
    EXPECT_EQ(gold.names[2], QStringLiteral("Gold (CNH, gram)"));

    // Collects only the codes, in key order, so a check does not depend on how many other products
    // match.
    auto codesFound = [](const QString& text) {
        std::multimap<int, SymbolInfo> found;
        GetData()->Dict().SearchSymbols(text, found);
        QStringList codes;
        for (const auto& [key, s] : found)
            codes << s.code;
        return codes;
    };
    EXPECT_TRUE(codesFound(QStringLiteral("xaucnh")).contains(QStringLiteral("XAUCNH")));
    // These are the pinyin initials of the product's Chinese name, ren min bi huang jin.
    EXPECT_TRUE(codesFound(QStringLiteral("rmbhj")).contains(QStringLiteral("XAUCNH")));
    // Index 0 is the Chinese name checked above, so it is selected before searching by Chinese
    // text.
    GetData()->Dict().SelectNameLanguage(0);  // the language switch's hook, as at start-up
    EXPECT_TRUE(codesFound(QStringLiteral("人民币")).contains(QStringLiteral("XAUCNH")));

    // The login state must already be false when this call returns, since nothing waits before the
    // check.
    GetDataInterface()->InformExit();
    EXPECT_FALSE(GetDataInterface()->IsQuoteLoggedIn());
}

}  // namespace
