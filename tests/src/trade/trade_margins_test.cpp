// Margin tiers, the order-margin estimate, holiday notices and scaling.
#include "trade_store_fixture.h"

#include "app/log/log_writer.h"
#include "data/deep_report_data.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The rate is the margin per lot inside the range from lo to hi; the id is what later updates and
// deletions go by.
QMR7_SYMBOL_MARGIN_LEVEL Tier(uint32_t id, uint32_t symbol, double lo, double hi, double rate)
{
    QMR7_SYMBOL_MARGIN_LEVEL t;
    t.uID = id;
    t.symbolid = symbol;
    t.RangeMin = lo;
    t.rangeMax = hi;
    t.MarginInit = rate;
    return t;
}

class NoticeCounter : public platform::MessageWindow<QObject> {
public:
    std::vector<int> codes;
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // The notice code travels in wParam, and the order of arrival is kept.
        codes.push_back(static_cast<int>(m.wParam));
        return 0;
    }
};

// Builds a held position. The rate is stored with the row and stands for the conversion rate of
// these lots, apart from today's rate. The caller hands the row over to the store.
std::unique_ptr<QMR7_CHICANG_INDENT> Row(const char* id, TradeProduct* p, uint8_t dir, double lots, double rate)
{
    auto r = std::make_unique<QMR7_CHICANG_INDENT>();
    r->idText = QString::fromLatin1(id);
    r->product = p;
    r->direction = dir;
    r->lots = lots;
    r->usdRate = rate;
    return r;
}
}  // namespace

using TradeMarginsTest = TradeStoreTest;

TEST_F(TradeMarginsTest, TieredMarginExtendsTheTopTierAndBoundsAreExclusiveBelow)
{
    // Given out of order: the calculation sorts by lower bound.
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> tiers = {Tier(2, 1, 10, 50, 200), Tier(1, 1, 0, 10, 100),
                                                   Tier(3, 9, 0, 1000, 1)};
    store->MarginLevelGetList(true, tiers);
    // The call empties the list passed in, so a caller that still needs the tiers has to copy them
    // first.
    EXPECT_TRUE(tiers.empty());
    // Each part of the lots is charged at its own tier: 20 lots give 10 * 100 + 10 * 200 = 3000.
    // Beyond the top bound the last rate goes on, so 60 lots give 1000 + 50 * 200 = 11000. The
    // tier of symbol 9 must not add anything.
    const std::vector<std::pair<double, double>> cases = {
        {5, 500}, {20, 3000}, {60, 11000}, {10, 1000}, {50, 9000}, {0, 0}};
    for (const auto& [lots, margin] : cases)
        EXPECT_DOUBLE_EQ(store->CalcTieredMargin(lots, 1), margin) << lots;

    // More than 100 tiers are all used.
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> many;
    // Each tier is one lot wide at rate 1, so 150 lots come to 150.
    for (uint32_t i = 0; i < 150; ++i)
        many.push_back(Tier(1000 + i, 5, i, i + 1, 1));
    store->MarginLevelBatchUpdate(5, 0, many);
    EXPECT_DOUBLE_EQ(store->CalcTieredMargin(150, 5), 150);

    // A batch from offset 0 replaces the symbol's tiers.
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> replace = {Tier(7, 5, 0, 1, 3)};
    store->MarginLevelBatchUpdate(5, 0, replace);
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> got;
    store->GetMarginLevels(5, &got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(store->UpdateMarginLevel(7, Tier(7, 5, 0, 1, 4)));
    // Updating an id that is not stored is refused and adds nothing.
    EXPECT_FALSE(store->UpdateMarginLevel(8, Tier(8, 5, 0, 1, 4)));
    store->AddMarginLevelRecord(Tier(7, 5, 0, 1, 9));  // a stored id keeps its tier
    // 4 proves two things: the update replaced the rate of 3, and the later add with 9 was
    // ignored.
    EXPECT_DOUBLE_EQ(store->CalcTieredMargin(1, 5), 4);
    store->DeleteMarginLevel(7);
    // With its last tier gone the symbol has no margin rate, and the result is 0.
    EXPECT_DOUBLE_EQ(store->CalcTieredMargin(1, 5), 0);
}

TEST_F(TradeMarginsTest, EstimateWithAnExistingPositionInUsdAndOtherCurrencies)
{
    // The last argument picks the margin method: 1 uses the tiers, and 0 further down uses the
    // flat margin.
    SetGroup(QStringLiteral("FX01"), QStringLiteral("USD"), 1);
    TradeProduct* p = AddSymbol(1, QStringLiteral("XAUUSD"), 2);
    const int32_t code = CodeIdFromString(QStringLiteral("XAUUSD"));
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> tiers = {Tier(1, 1, 0, 10, 100), Tier(2, 1, 10, 50, 200)};
    store->MarginLevelGetList(true, tiers);
    store->AddPositionRow(Row("1", p, kDirectionBuy, 5, 1));
    store->AddPositionRow(Row("2", p, kDirectionSell, 7, 1));
    EXPECT_DOUBLE_EQ(store->SumPositionLots(code, true), 5);
    EXPECT_DOUBLE_EQ(store->SumPositionLots(code, false), 7);
    // The estimate is the extra margin on top of the held lots of the same side: 10 lots cost
    // 1000, the 5 held ones 500, so 500 remain. The 7 sell lots stay out of it.
    EXPECT_DOUBLE_EQ(store->EstimateOrderMargin(5, code, true), 500);
    // So small an order counts as no lots at all; at 100 per lot it would otherwise give 0.09.
    EXPECT_DOUBLE_EQ(store->EstimateOrderMargin(0.0009, code, true), 0);

    // A EUR account: the new lots at today's rate, the held ones at theirs.
    SetGroup(QStringLiteral("FX01"), QStringLiteral("EUR"), 1);
    TradeProduct* usdEur = AddSymbol(2, QStringLiteral("USDEUR"), 4);
    usdEur->last = 0.9;
    // Lots weighted by the rate stored in each row, here 5 * 1. Today's 0.9 does not touch
    // positions already held.
    EXPECT_DOUBLE_EQ(store->SumPositionRateLots(code, true), 5);
    // rExisting = 5/5 = 1, rTotal = (0.9*5 + 5)/10 = 0.95: 0.95*1000 - 500.
    EXPECT_DOUBLE_EQ(store->EstimateOrderMargin(5, code, true), 450);

    // Flat margin: the symbol's initial margin per lot in the account currency.
    SetGroup(QStringLiteral("FX01"), QStringLiteral("EUR"), 0);
    // The held positions and the tiers play no part here: 0.9 * 1000 * 2 = 1800.
    EXPECT_DOUBLE_EQ(store->EstimateOrderMargin(2, code, true), 0.9 * 1000 * 2);
    EXPECT_DOUBLE_EQ(store->EstimateOrderMargin(2, CodeIdFromString(QStringLiteral("NONE")), true), 0);
}

TEST_F(TradeMarginsTest, HolidayUpdatePostsTileNoticeAddDoesNot)
{
    NoticeCounter sink;
    GetDeepReportData()->AddObserver(&sink);
    QMR7_HOLIDAY_INFO h;
    h.ID = 3;
    store->SetHoliday(&h);
    // Notices are posted, not sent, so events must run before the list is checked. Without this
    // the empty list would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.codes.empty());
    // The id is already stored, so this second call counts as an update.
    store->SetHoliday(&h);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.codes, std::vector<int>{platform::notice::DeepReportChanged});
    EXPECT_EQ(store->Holidays().size(), 1u);
}

TEST_F(TradeMarginsTest, PriceTextsEndInZero)
{
    struct Case {
        int digits;
        bool up;
        double value;
        const char* text;
    };
    // The last shown digit is always 0. Rounding up goes to the next such value unless the price
    // is already one: 1.237 becomes 1.30, but 1.20 stays. With one digit the step is a whole unit,
    // so 2.25 becomes 3.0.
    const Case cases[] = {{2, false, 1.237, "1.20"}, {2, true, 1.237, "1.30"}, {2, true, 1.20, "1.20"},
                          {3, false, 0.5, "0.500"},  {1, true, 2.25, "3.0"} /* "2.2" -> +0.901 */};
    for (const Case& c : cases)
        EXPECT_EQ(FormatPriceValue(c.digits, c.up, c.value), QString::fromLatin1(c.text)) << c.value;
}

// The dialogs ask for the pip value on every quote: the log gets a line when
// a product's value is first asked for or changes, not one per call.
TEST_F(TradeMarginsTest, ThePipValueIsLoggedWhenItChangesNotOnEveryCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("log")));
    platform::SetDataDirForTesting(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("pips.txt")));
    const int level = GetLogLevel();
    SetLogLevel(1);
    TradeProduct* p = AddSymbol(1, QStringLiteral("ABC"), 3);
    for (int i = 0; i < 3; ++i)
        store->GetPipValue("ABC");
    // A new ratio changes the pip value, so the next three calls add exactly one more line to the
    // log.
    p->symbol->LargePipsRatio = 100;
    for (int i = 0; i < 3; ++i)
        store->GetPipValue("ABC");
    SetLogLevel(level);
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Read before the data folder is reset, because the log's path lies inside the temporary
    // folder.
    const QString text = QString::fromUtf8(log.readAll());
    platform::SetDataDirForTesting(QString());
    EXPECT_EQ(text.count(QStringLiteral("nScale=")), 2) << text.toStdString();
    // The two values are the pip value before and after the ratio change.
    EXPECT_TRUE(text.contains(QStringLiteral("fValue=0.010000")) && text.contains(QStringLiteral("fValue=0.100000")));
}

TEST_F(TradeMarginsTest, DigitsPointsPipsAndVolumes)
{
    AddEntry(QStringLiteral("EURUSD"), 5);
    AddEntry(QStringLiteral("ZERO"), 0);
    AddEntry(QStringLiteral("XAUUSD"), 3);
    AddEntry(QStringLiteral("ABC"), 4);
    // One digit fewer than the quote has is shown, 5 to 4 and 3 to 2, but at least one, so 0
    // digits give 1.
    EXPECT_EQ(GetQuoteDisplayDigits(CodeIdFromString(QStringLiteral("EURUSD"))), 4);
    EXPECT_EQ(GetQuoteDisplayDigits(CodeIdFromString(QStringLiteral("ZERO"))), 1);
    EXPECT_EQ(GetQuoteDisplayDigits(CodeIdFromString(QStringLiteral("XAUUSD"))), 2);
    EXPECT_EQ(GetQuoteDigits(CodeIdFromString(QStringLiteral("NONE"))), 2);

    TradeProduct* p = AddSymbol(1, QStringLiteral("ABC"), 3);
    EXPECT_EQ(GetQuoteDigits(CodeIdFromString(QStringLiteral("ABC"))), 3);  // the symbol wins
    EXPECT_DOUBLE_EQ(store->GetPipValue("ABC"), 0.01);
    p->symbol->LargePipsRatio = 100;
    // The pip value is the point size times the ratio: 0.001 * 100 = 0.1.
    EXPECT_DOUBLE_EQ(store->GetPipValue("ABC"), 0.1);
    EXPECT_DOUBLE_EQ(store->GetPointSize("ABC"), 0.001);
    // Unknown codes get 1 for the point size and the contract size, so that multiplying or
    // dividing by them changes nothing.
    EXPECT_DOUBLE_EQ(store->GetPointSize("NONE"), 1.0);
    EXPECT_EQ(store->GetContractSize("ABC"), 100);
    EXPECT_EQ(store->GetContractSize("NONE"), 1);
    EXPECT_EQ(store->GetProductDigits("ABC"), 3);
    EXPECT_DOUBLE_EQ(GetProductScale("ABC"), 10.0);  // 10^3 / 100

    // Starting at -1, a value no limit has, shows that the call writes both limits even for an
    // unknown code.
    double lo = -1, hi = -1;
    std::vector<SymbolLotChoice> choices = {{9}};
    store->GetVolumeLimits(CodeIdFromString(QStringLiteral("NONE")), &lo, &hi, &choices);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1.0);
    EXPECT_EQ(choices.size(), 1u);
    p->symbol->lotChoices = {{0.1}, {0.5}};
    store->GetVolumeLimits(CodeIdFromString(QStringLiteral("ABC")), &lo, &hi, &choices);
    EXPECT_EQ(lo, 0.01);
    EXPECT_EQ(hi, 50);
    // The symbol's two choices replace the entry that was in the list; appending would give three.
    EXPECT_EQ(choices.size(), 2u);
}
