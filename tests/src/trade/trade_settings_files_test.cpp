// TradeSetting.ini and OrderInfo.ini in a temporary data directory, under a
// comma-decimal locale.
#include "trade_store_fixture.h"

#include "app/config/config.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>

namespace {
// Runs the file tests with a decimal comma in both places that can format numbers, Qt's default
// locale and the C library's LC_NUMERIC. A value written or read by locale would turn 0.10 into
// 0,10 and fail the checks.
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
        // A null argument only asks for the current locale. The text it returns may be overwritten
        // by the next setlocale call, so it is copied into a string before the change. Where the
        // German locale is not installed, that change has no effect and only Qt's default is
        // German.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        savedLocale = old ? old : "C";
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // A hand-written user file, read afresh by the next profile read.
    static bool WriteUserFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(TradeUserFilePath(name));
        // A short write counts as a failure too, so a test never goes on with half a file. The
        // file is closed before the cache is dropped, so the next profile read sees all the bytes.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        platform::ClearProfileCache();
        return true;
    }
    void TearDown() override
    {
        // Both locales belong to the whole process and would otherwise reach the tests that run
        // after this one.
        std::setlocale(LC_NUMERIC, savedLocale.c_str());
        QLocale::setDefault(QLocale::c());
        platform::SetDataDirForTesting(QString());
        TradeStoreTest::TearDown();
    }
    QString ReadAll(const QString& name)
    {
        // Reads the file itself, past the profile layer, so a test sees what is on disk and not
        // what is kept in memory. A missing file gives an empty text.
        QFile f(TradeUserFilePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dataDir;
    std::string savedLocale;
};
}  // namespace

TEST_F(TradeSettingsFilesTest, MissingFileGivesZeroSettings)
{
    // A leftover value shows that a failed load does not leave the old settings in place but sets
    // them to zero.
    store->Settings().tradeMode = 3;
    EXPECT_FALSE(store->LoadTradeSetting());
    EXPECT_EQ(store->Settings().tradeMode, 0);
    EXPECT_EQ(store->Settings().fixedLotSize, 0);
}

TEST_F(TradeSettingsFilesTest, ReadsHandEditedValuesAndWritesTwoDecimals)
{
    ASSERT_TRUE(WriteUserFile(QStringLiteral("TradeSetting.ini"),
                              "[TradeSet]\nTradeMode=2\nCloseMode=x\n[VOLSet]\nIsConstVol=5\nConstVol=0.1\nLastVol=abc\n"));
    // Text that is no number, such as "x" or "abc", reads as 0, and a nonzero flag such as 5 reads
    // as true. ConstVol uses a decimal point and must give 0.1 in spite of the German locale.
    ASSERT_TRUE(store->LoadTradeSetting());
    EXPECT_EQ(store->Settings().tradeMode, 2);
    EXPECT_EQ(store->Settings().closeMode, 0);
    EXPECT_TRUE(store->Settings().fixedLots);
    EXPECT_DOUBLE_EQ(store->Settings().fixedLotSize, 0.1);
    EXPECT_EQ(store->Settings().lastLots, 0);

    store->SaveTradeSetting();
    const QString text = ReadAll(QStringLiteral("TradeSetting.ini"));
    // Saving writes the parsed values, not the original text: the flag 5 comes back as 1, and
    // "abc" as 0.00.
    EXPECT_TRUE(text.contains(QStringLiteral("IsConstVol=1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ConstVol=0.10"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LastVol=0.00"))) << text.toStdString();
    // Wipes the values in memory, so that the 0.1 checked below can come only from the saved file.
    store->Settings() = TradeSettings{};
    ASSERT_TRUE(store->LoadTradeSetting());
    EXPECT_DOUBLE_EQ(store->Settings().fixedLotSize, 0.1);
}

TEST_F(TradeSettingsFilesTest, OrderInfoHandsDigitsAndPips)
{
    int digit = 7, pips = 7;
    EXPECT_FALSE(LoadSymbolDigitPips(QStringLiteral("EURU"), &digit, &pips));  // no file
    // A failed lookup leaves the output variables alone, so the caller's 7 is still there and can
    // serve as its default.
    EXPECT_EQ(digit, 7);

    SaveOrderHands(QString(), 1.5);
    EXPECT_FALSE(QFile::exists(TradeUserFilePath(QStringLiteral("OrderInfo.ini"))));
    SaveOrderHands(QStringLiteral("EURUSD"), 1.5);
    EXPECT_TRUE(ReadAll(QStringLiteral("OrderInfo.ini")).contains(QStringLiteral("Hands=1.50")));

    QMR7_DATA_SYMBOL s;
    // The symbol's Source names the section. Of the two ratios it is LargePipsRatio that is stored
    // as pips, so 100 is read back below and not 10.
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

// A download of new products: the digits and pips are kept at once and reach
// OrderInfo.ini in one rewrite, beside the lines already there.
TEST_F(TradeSettingsFilesTest, DownloadedDigitsAndPipsReachTheFileInOneWrite)
{
    const QString file = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));
    ASSERT_TRUE(WriteUserFile(QStringLiteral("OrderInfo.ini"), "; kept\r\n[EURUSD]\r\nHands=1.50\r\nDigit=9\r\n"));
    int digit = 0, pips = 0;
    EXPECT_FALSE(LoadSymbolDigitPips(QStringLiteral("EURUSD"), &digit, &pips));  // Digit without Pips

    constexpr int kProducts = 300;
    // Product 0 takes the section that is already in the file, the rest use P1 to P299. Digits are
    // i % 6 and pips i + 1, so each section has values that can be checked from its number.
    for (int i = 0; i < kProducts; ++i) {
        QMR7_DATA_SYMBOL s;
        s.Source = i == 0 ? QStringLiteral("EURUSD") : QStringLiteral("P%1").arg(i);
        s.Digits = i % 6;
        s.LargePipsRatio = static_cast<uint32_t>(i + 1);
        SaveSymbolDigitPips(&s);
    }
    // Kept in memory before the file is written.
    EXPECT_TRUE(LoadSymbolDigitPips(QStringLiteral("p7"), &digit, &pips));
    // Product 7 gives 7 % 6 = 1 and 7 + 1 = 8. It was saved as "P7" and asked for as "p7", so the
    // lookup ignores case.
    EXPECT_EQ(digit, 1);
    EXPECT_EQ(pips, 8);
    EXPECT_FALSE(ReadAll(QStringLiteral("OrderInfo.ini")).contains(QStringLiteral("[P7]")));

    FlushSymbolDigitPips();
    const QString text = ReadAll(QStringLiteral("OrderInfo.ini"));
    // The comment, the Hands line and the CRLF line ends stay as they were. Product 0 changes
    // Digit from 9 to 0 in its old place and adds Pips=1 right after it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; kept\r\n[EURUSD]\r\nHands=1.50\r\nDigit=0\r\nPips=1\r\n"))) << text.toStdString();
    // One Pips line for each of the 300 products, so no section was written twice.
    EXPECT_EQ(text.count(QStringLiteral("Pips=")), kProducts);
    // Makes the loop read the file rather than kept values. The default -1 matches none of the
    // expected numbers, so a missing key cannot pass.
    platform::ClearProfileCache();
    for (int i = 1; i < kProducts; ++i) {
        const QString section = QStringLiteral("P%1").arg(i);
        EXPECT_EQ(platform::ReadProfileInt(section, QStringLiteral("Digit"), -1, file), i % 6) << i;
        EXPECT_EQ(platform::ReadProfileInt(section, QStringLiteral("Pips"), -1, file), i + 1) << i;
    }
    // Nothing pending: a second flush leaves the file as it is.
    const QDateTime written = QFileInfo(file).lastModified();
    // The unchanged modification time stands for "not rewritten"; equal content alone would not
    // show that.
    FlushSymbolDigitPips();
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
}

// Each user's digits and pips stay in that user's file, also when the user
// changes before the pending values were written.
TEST_F(TradeSettingsFilesTest, TwoUsersDigitsAndPipsNeverMix)
{
    QMR7_DATA_SYMBOL s;
    s.Source = QStringLiteral("GOLD");
    s.Digits = 2;
    s.PipsRatio = 100;
    SaveSymbolDigitPips(&s);
    // TradeUserFilePath follows the current user, so the first user's path has to be taken before
    // the switch.
    const QString first = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));

    // GOLD has been saved but not flushed at this point. The switch must neither lose it nor let
    // it show up under the new user.
    ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader2"), QString(), 0));
    QDir().mkpath(dataDir.path() + QStringLiteral("/UserData/trader2"));
    int digit = 0, pips = 0;
    EXPECT_FALSE(LoadSymbolDigitPips(QStringLiteral("GOLD"), &digit, &pips));
    s.Source = QStringLiteral("SILVER");
    s.Digits = 3;
    SaveSymbolDigitPips(&s);
    FlushSymbolDigitPips();
    const QString second = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));
    // The checks below compare two files and would mean nothing if both users shared one path.
    ASSERT_NE(first, second);

    platform::ClearProfileCache();
    EXPECT_EQ(platform::ReadProfileInt(QStringLiteral("GOLD"), QStringLiteral("Digit"), -1, first), 2);
    EXPECT_FALSE(platform::ProfileSectionExists(QStringLiteral("SILVER"), first));
    EXPECT_EQ(platform::ReadProfileInt(QStringLiteral("SILVER"), QStringLiteral("Digit"), -1, second), 3);
    EXPECT_FALSE(platform::ProfileSectionExists(QStringLiteral("GOLD"), second));

    // Back with the first user, GOLD is found again and the second user's SILVER is not: the
    // answers follow the current user in both directions.
    ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
    EXPECT_TRUE(LoadSymbolDigitPips(QStringLiteral("GOLD"), &digit, &pips));
    EXPECT_FALSE(LoadSymbolDigitPips(QStringLiteral("SILVER"), &digit, &pips));
}
