// TradeSetting.ini and OrderInfo.ini in a temporary data directory, under a
// comma-decimal locale.
#include "trade_store_fixture.h"

#include "app/config/config.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>

namespace {
class TradeSettingsFilesTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        ASSERT_TRUE(dataDir.isValid());
        platform::SetDataDirForTesting(dataDir.path() + QLatin1Char('/'));
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
        QDir().mkpath(dataDir.path() + QStringLiteral("/UserData/trader1"));
        platform::ClearProfileCache();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        savedLocale = old ? old : "C";
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, savedLocale.c_str());
        QLocale::setDefault(QLocale::c());
        platform::SetDataDirForTesting(QString());
        TradeStoreTest::TearDown();
    }
    QString ReadAll(const QString& name)
    {
        QFile f(TradeUserFilePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dataDir;
    std::string savedLocale;
};
}  // namespace

TEST_F(TradeSettingsFilesTest, MissingFileGivesZeroSettings)
{
    store->Settings().tradeMode = 3;
    EXPECT_FALSE(store->LoadTradeSetting());
    EXPECT_EQ(store->Settings().tradeMode, 0);
    EXPECT_EQ(store->Settings().fixedLotSize, 0);
}

TEST_F(TradeSettingsFilesTest, ReadsHandEditedValuesAndWritesTwoDecimals)
{
    const QString file = TradeUserFilePath(QStringLiteral("TradeSetting.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TradeSet]\nTradeMode=2\nCloseMode=x\n[VOLSet]\nIsConstVol=5\nConstVol=0.1\nLastVol=abc\n");
    f.close();
    platform::ClearProfileCache();
    ASSERT_TRUE(store->LoadTradeSetting());
    EXPECT_EQ(store->Settings().tradeMode, 2);
    EXPECT_EQ(store->Settings().closeMode, 0);
    EXPECT_TRUE(store->Settings().fixedLots);
    EXPECT_DOUBLE_EQ(store->Settings().fixedLotSize, 0.1);
    EXPECT_EQ(store->Settings().lastLots, 0);

    store->SaveTradeSetting();
    const QString text = ReadAll(QStringLiteral("TradeSetting.ini"));
    EXPECT_TRUE(text.contains(QStringLiteral("IsConstVol=1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ConstVol=0.10"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LastVol=0.00"))) << text.toStdString();
    store->Settings() = TradeSettings{};
    ASSERT_TRUE(store->LoadTradeSetting());
    EXPECT_DOUBLE_EQ(store->Settings().fixedLotSize, 0.1);
}

TEST_F(TradeSettingsFilesTest, OrderInfoHandsDigitsAndPips)
{
    int digit = 7, pips = 7;
    EXPECT_FALSE(LoadSymbolDigitPips(QStringLiteral("EURU"), &digit, &pips));  // no file
    EXPECT_EQ(digit, 7);

    SaveOrderHands(QString(), 1.5);
    EXPECT_FALSE(QFile::exists(TradeUserFilePath(QStringLiteral("OrderInfo.ini"))));
    SaveOrderHands(QStringLiteral("EURUSD"), 1.5);
    EXPECT_TRUE(ReadAll(QStringLiteral("OrderInfo.ini")).contains(QStringLiteral("Hands=1.50")));

    QMR7_DATA_SYMBOL s;
    s.Source = QStringLiteral("EURU");
    s.Digits = 5;
    s.PipsRatio = 10;
    s.LargePipsRatio = 100;
    SaveSymbolDigitPips(&s);
    EXPECT_TRUE(LoadSymbolDigitPips(QStringLiteral("EURU"), &digit, &pips));
    EXPECT_EQ(digit, 5);
    EXPECT_EQ(pips, 100);

    // A server-supplied section the profile layer cannot hold is skipped.
    s.Source = QStringLiteral("BAD]NAME");
    SaveSymbolDigitPips(&s);
    EXPECT_FALSE(ReadAll(QStringLiteral("OrderInfo.ini")).contains(QStringLiteral("BAD")));
}
