// OrderInfo.ini of a user in a temporary data directory, under a
// comma-decimal locale.
#include "order_ticket_fixture.h"

#include "orders/core/order_inputs_file.h"

#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <string>

namespace {
// Writes OrderInfo.ini files for a test user and checks what the order inputs code reads from
// them, applies to a ticket and writes back. SetUp points the data directory at a temporary
// folder, selects the user and switches to a numeric locale with a decimal comma. Write and
// ReadAll go to the file directly, while Applied runs load, quote and apply in the order the
// assertions rely on. The later tests cover saving by page, the separate band functions and
// product codes that cannot name a section.
class OrderInputsFileTest : public OrderTicketTest {
protected:
    void SetUp() override
    {
        OrderTicketTest::SetUp();
        ASSERT_TRUE(dataDir.isValid());
        platform::SetDataDirForTesting(dataDir.path() + QLatin1Char('/'));
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
        QDir().mkpath(dataDir.path() + QStringLiteral("/UserData/trader1"));
        // Profile contents are cached, so entries read under an earlier data directory must go
        // before the first load.
        platform::ClearProfileCache();
        // A null locale only queries the current one. The returned text may be overwritten by the
        // next setlocale call, so it is copied into savedLocale before the switch.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        savedLocale = old ? old : "C";
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, savedLocale.c_str());
        platform::SetDataDirForTesting(QString());
        OrderTicketTest::TearDown();
    }
    static QString File() { return TradeUserFilePath(QStringLiteral("OrderInfo.ini")); }
    // Replaces the whole file without going through the profile functions. The cache is therefore
    // cleared after closing, or the next load could still see the previous text. A short write
    // counts as a failure.
    static bool Write(const QByteArray& bytes)
    {
        QFile f(File());
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        platform::ClearProfileCache();
        return true;
    }
    // A file that cannot be opened reads the same as an empty one.
    static QByteArray ReadAll()
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The product loaded from the file and its inputs applied to a page.
    OrderTicket Applied(bool market)
    {
        OrderTicket t;
        Load(t);
        // Both prices are equal, so expected values do not depend on which side of the quote is
        // used.
        Quote(t, 1234.567, 1234.567);
        t.page = market ? OrderPage::Market : OrderPage::Pending;
        LoadOrderInputs(t.product.code, t.inputs);
        ApplyOrderInputs(t, market, true);
        return t;
    }

    QTemporaryDir dataDir;
    std::string savedLocale;
};

TEST_F(OrderInputsFileTest, FirstOrderStartsAtTheMaximumBandAndTheMinimum)
{
    OrderInputs in;
    // A value no default would have, which proves that loading overwrites the field even when
    // there is no file.
    in.band = QStringLiteral("x");
    EXPECT_TRUE(LoadOrderInputs("XAUUSD", in));  // no file: the defaults
    EXPECT_EQ(in.band, QStringLiteral("0"));
    EXPECT_EQ(in.conPips, 0);

    OrderTicket t = Applied(true);
    // The stored default of 0 is not shown as a band of 0: applying turns it into the product's
    // largest band, 30.
    EXPECT_EQ(t.bandOrPriceText, QStringLiteral("30"));
    EXPECT_EQ(t.lotsText, QStringLiteral("0.01"));  // two presets: the empty slots hold 0
    EXPECT_FALSE(t.pointsMode);

    // Five presets: the smallest, not below the minimum.
    symbol.lotChoices = {{0.5}, {0.2}, {1}, {2}, {5}};
    EXPECT_EQ(Applied(true).lotsText, QStringLiteral("0.20"));
    // The smallest preset, 0.005, lies under the minimum, so the minimum 0.01 is used and not the
    // next larger preset.
    symbol.lotChoices = {{0.5}, {0.005}, {1}, {2}, {5}};
    EXPECT_EQ(Applied(true).lotsText, QStringLiteral("0.01"));
}

TEST_F(OrderInputsFileTest, RememberedBandAndLotsAreCutToTheProduct)
{
    struct Case {
        const char* band;
        const char* hands;
        double maxVolume;
        const char* bandText;
        const char* lotsText;
    } const cases[] = {
        {"50", "0.3", 0.2, "30", "0.20"},
        {"10", "0.005", 50, "10", "0.01"},
        {"-5", "1.25", 50, "30", "1.25"},        // a negative band is too large
        {"4294967296", "abc", 50, "30", "0.01"},  // huge band; not a number reads 0
        {"12abc", "1,5", 50, "12", "1.00"},      // leading numbers only
    };
    // The volume limit is set before Applied, which loads the product anew for each row. In the
    // first row 50 is cut to the largest band 30, and 0.3 lots to the maximum 0.2.
    for (const Case& c : cases) {
        symbol.maxVolume = c.maxVolume;
        ASSERT_TRUE(Write(QByteArray("[XAUUSD]\nBand=") + c.band + "\nHands=" + c.hands + "\n"));
        const OrderTicket t = Applied(true);
        EXPECT_EQ(t.bandOrPriceText, QString::fromLatin1(c.bandText)) << c.band;
        EXPECT_EQ(t.lotsText, QString::fromLatin1(c.lotsText)) << c.hands;
    }
}

TEST_F(OrderInputsFileTest, PendingPriceIsTheKindsDefaultAndPointsModeFollowsTheFile)
{
    // The two pages keep separate keys. nPips=1 switches only the market page to points, while
    // ConPips=0 leaves the pending page on prices.
    ASSERT_TRUE(Write("[XAUUSD]\nnPips=1\nConPrice=1999.5\nConHands=0.4\nConPips=0\n"));
    OrderTicket pending = Applied(false);
    EXPECT_EQ(pending.lotsText, QStringLiteral("0.40"));
    SetDefaultPendingPrice(pending);  // as the caller does after applying
    // The remembered ConPrice of 1999.5 is not used: the default is 1234.567 less 0.030.
    EXPECT_EQ(pending.bandOrPriceText, QStringLiteral("1234.537"));
    EXPECT_FALSE(pending.pointsMode);

    OrderTicket market = Applied(true);
    EXPECT_TRUE(market.pointsMode);
    SetStopChecked(market, OrderEdit::TakeProfit, true);
    // In points mode the default stop is a distance, not a price near 1234.567.
    EXPECT_EQ(market.takeProfitText, QStringLiteral("3.0"));
}

TEST_F(OrderInputsFileTest, RememberWritesThePageKeysAndKeepsTheRest)
{
    // Digit and Pips are keys that remembering does not write, so together with the comment and
    // the other section they show what must survive.
    const QByteArray before = "; kept comment\n[EURUSD]\nHands=1.50\nDigit=5\n\n[XAUUSD]\nDigit=3\nPips=10\n";
    ASSERT_TRUE(Write(before));
    OrderTicket t;
    Load(t);
    t.lotsText = QStringLiteral("0.30");
    t.inputs.band = QStringLiteral("20");
    t.pointsMode = true;
    ASSERT_TRUE(RememberOrderInputs(t));
    // The second save comes from the pending page. It must write ConHands and ConPips and leave
    // the market page's Band, Hands and nPips as the first save left them.
    t.page = OrderPage::Pending;
    t.lotsText = QStringLiteral("0.70");
    t.pointsMode = false;
    ASSERT_TRUE(RememberOrderInputs(t));

    const QByteArray after = ReadAll();
    // New keys go after the existing lines of the section, so the old text stays an exact prefix.
    EXPECT_TRUE(after.startsWith("; kept comment\n[EURUSD]\nHands=1.50\nDigit=5\n\n[XAUUSD]\nDigit=3\nPips=10\n"))
        << after.toStdString();
    OrderInputs in;
    ASSERT_TRUE(LoadOrderInputs("XAUUSD", in));
    EXPECT_EQ(in.band, QStringLiteral("20"));
    EXPECT_EQ(in.hands, QStringLiteral("0.30"));
    EXPECT_EQ(in.nPips, 1);
    EXPECT_EQ(in.conPrice, QStringLiteral("0"));
    EXPECT_EQ(in.conHands, QStringLiteral("0.70"));
    EXPECT_EQ(in.conPips, 0);

    // The close dialog's band, and the configuration's reader of the file.
    EXPECT_EQ(ReadOrderBand(QStringLiteral("XAUUSD")), 20);
    // -1 tells a product without a band from one whose band is 0.
    EXPECT_EQ(ReadOrderBand(QStringLiteral("GBPUSD")), -1);
    ASSERT_TRUE(WriteOrderBand(QStringLiteral("GBPUSD"), QStringLiteral("7")));
    EXPECT_EQ(ReadOrderBand(QStringLiteral("GBPUSD")), 7);
    int band = 0, pips = 0;
    double lots = 0;
    LoadOrderInfo(QStringLiteral("XAUUSD"), band, lots, pips);
    EXPECT_EQ(band, 20);
    // The decimal point is read correctly although the locale expects a comma.
    EXPECT_DOUBLE_EQ(lots, 0.3);
    EXPECT_EQ(pips, 1);
}

TEST_F(OrderInputsFileTest, CodesThatCannotBeSectionsWriteNothing)
{
    const QByteArray before = "[XAUUSD]\nHands=0.30\n";
    ASSERT_TRUE(Write(before));
    OrderInputs in;
    in.hands = QStringLiteral("9");
    // A closing bracket would end the section header early, a line break would start a new line in
    // the file, and an empty code names no section.
    for (const char* code : {"X]\nBand=1\n[Y", "A]B", "", "line\rbreak"}) {
        EXPECT_FALSE(SaveOrderInputs(code, in, OrderPage::Market)) << code;
        EXPECT_FALSE(WriteOrderBand(QString::fromLatin1(code), QStringLiteral("1"))) << code;
        EXPECT_EQ(ReadOrderBand(QString::fromLatin1(code)), -1);
        EXPECT_FALSE(LoadOrderInputs(code, in));
        // A refused load still resets the inputs, so the 9 set above does not stay.
        EXPECT_EQ(in.hands, QStringLiteral("0"));
    }
    // A typed lots text with a line break cannot add a key either.
    OrderTicket t;
    Load(t);
    // Written as it stands, this text would become a Hands line followed by a separate Band line.
    t.lotsText = QStringLiteral("1\nBand=999");
    EXPECT_FALSE(RememberOrderInputs(t));
    const QByteArray after = ReadAll();
    EXPECT_FALSE(after.contains("999")) << after.toStdString();
    EXPECT_TRUE(after.startsWith(before));
}
}  // namespace
