// The quote grid's cell rules as tables: kind x column -> text and colour,
// the "---" rules for bad values, the change highlight, the volume colour,
// the trade rows' spread, rates, lots and labels, the direction table and
// the cryptocurrency order.
#include "quote_grid_test_support.h"

#include "app/color/color_manager.h"
#include "quote/grid/quote_row_format.h"
#include "trade/store/trade_data.h"

#include <cmath>
#include <limits>

using namespace quote_fixture;
using namespace quote_grid;

namespace {

class QuoteRowFormatTest : public QuoteGridTest {
protected:
    void SetUp() override
    {
        QuoteGridTest::SetUp();
        palette.name = 0x010101;
        palette.time = 0x020202;
        palette.volume = 0x030303;
        palette.volumeChanged = 0x040404;
        palette.defaultText = 0x050505;
        palette.count = 0x060606;
        in.palette = &palette;
        in.digits = 2;
        in.strings = {QStringLiteral("MKT"), QStringLiteral("CALL"), QStringLiteral("PUT")};
    }
    CellFormat Cell(int kind, int id, const MarketInfo& m, const QString& old = QStringLiteral("---"))
    {
        in.snapshot = &m;
        return FormatQuoteCell(kind, id, in, old);
    }
    CellFormat Trade(int id, const MarketInfo& m, const QString& old = QString(), COLORREF back = 0)
    {
        in.snapshot = &m;
        return FormatTradeCell(id, in, old, back, directions);
    }
    static COLORREF Up() { return GetColorManager()->GetUpColor(0); }
    static COLORREF Down() { return GetColorManager()->GetDownColor(0); }

    QuotePalette palette;
    QuoteRowInputs in;
    PriceDirectionTable directions;
    Product stock = MakeProduct(QStringLiteral("600"), kKind1Key, 2, QStringLiteral("浦发银行"),
                                QStringLiteral("浦發銀行"), QStringLiteral("SPDB"));
};

struct KindCase {
    int kind;
    int id;
    const char* text;
    COLORREF colour;  // 1 the rise colour, 2 the fall colour
};

TEST_F(QuoteRowFormatTest, QuoteKindsByColumn)
{
    Record r = Quote(stock, 10.20f, 10.35f);
    SetValue(r, 19, 0.0147f);  // kind 1's percentage
    SetValue(r, 21, -0.02f);   // kind 2's
    const MarketInfo m = Snapshot(stock, r);
    const KindCase cases[] = {
        {1, 0, "600", 0x010101},       {1, 8, "浦发银行", 0x010101}, {1, 1, "10.35", 1},
        {1, 4, "0.15", kRise},         {1, 12, "10.20", 0xD7D1C7},  {2, 12, "---", 0x050505},
        {1, 14, "1.47%", kRise},       {2, 14, "-2.00%", kFall},     {1, 15, "---", 0x050505},
        {2, 16, "---", 0x050505},      {3, 15, "---", 0x050505},     {1, 6, "1.2K", 0x030303},
        {1, 7, "56K", 0x030303},     {2, 7, "56K", 0x030303},      {1, 13, "579.6K", 0x030303},
        {2, 13, "---", 0x050505},      {1, 26, "0", 0x020202},       {1, 532, "---", 0x050505},
        {2, 532, "10.20", 0xD7D1C7},   {2, 1046, "---", 0x050505},   {3, 1046, "PUT", 0x010101},
        {1, 999, "---", 0x050505},     {2, 276, "---", 0x050505},
    };
    for (const KindCase& c : cases) {
        const CellFormat f = Cell(c.kind, c.id, m);
        const COLORREF colour = c.colour == 1 ? Up() : c.colour == 2 ? Down() : c.colour;
        EXPECT_EQ(f.text, QString::fromUtf8(c.text)) << "kind " << c.kind << " id " << c.id;
        EXPECT_EQ(f.textColour.value_or(0xFFFFFFFF), colour) << "kind " << c.kind << " id " << c.id;
    }
    // The price columns: price font and the flash mark.
    const CellFormat ask = Cell(1, 2, m);
    EXPECT_EQ(ask.font, CellFont::Price);
    EXPECT_TRUE(ask.flash);
    EXPECT_EQ(ask.text, QStringLiteral("10.35"));
}

TEST_F(QuoteRowFormatTest, KindTwoShowsTheMarketTextForTheBillionAsk)
{
    Record r = Quote(stock, 10.20f, 10.35f);
    SetValue(r, 9, 1000000000.0f);
    const MarketInfo m = Snapshot(stock, r);
    EXPECT_EQ(Cell(2, 2, m).text, QStringLiteral("MKT"));
    EXPECT_EQ(Cell(1, 2, m).text, QStringLiteral("1000000000.00"));
    EXPECT_EQ(Cell(2, 3, m).text, QStringLiteral("10.35"));
}

// Values from the dealer that are no number show "---", never "nan", "inf"
// or a date of 1970.
TEST_F(QuoteRowFormatTest, MissingAndBrokenValuesShowDashes)
{
    const float broken[] = {quote_record::EmptyValue(), std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (const float v : broken) {
        Record r = Quote(stock, 10.20f, 10.35f);
        for (int pos : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 19})
            SetValue(r, pos, v);
        const MarketInfo m = Snapshot(stock, r);
        for (int id : {1, 2, 3, 4, 6, 7, 9, 10, 11, 13, 14})
            EXPECT_EQ(Cell(1, id, m).text, QStringLiteral("---")) << "id " << id;
        for (int id : {1, 2, 3, 4, 9, 10, 11, 14, 17, 21})
            EXPECT_EQ(Trade(id, m).text, QStringLiteral("---")) << "trade id " << id;
    }
    for (const uint32_t t : {0u, 0xFFFFFFFFu}) {
        Record r = Quote(stock, 10.20f, 10.35f, t);
        const MarketInfo m = Snapshot(stock, r);
        EXPECT_EQ(Cell(1, 5, m).text, QStringLiteral("---"));
        EXPECT_EQ(Trade(5, m).text, QStringLiteral("---"));
    }
}

// Without a quote every quote-kind cell is grey; the trade rows keep white
// text on a grey price cell and the "always" columns keep their colour.
TEST_F(QuoteRowFormatTest, NoQuoteIsGrey)
{
    const MarketInfo m = Snapshot(stock, Quote(stock, 10.20f, 10.35f, 0));
    EXPECT_FALSE(HasQuote(m));
    for (int id : {0, 8, 1, 2, 4, 5, 6, 14, 17, 26})
        EXPECT_EQ(Cell(1, id, m).textColour, kGrey) << "id " << id;
    const CellFormat bid = Trade(3, m);
    EXPECT_EQ(bid.textColour, kWhite);
    EXPECT_EQ(bid.background, kGrey);
    EXPECT_EQ(Trade(0, m).textColour, kGrey);
    EXPECT_EQ(Trade(5, m).textColour, 0xD6D6D6u);
    EXPECT_EQ(Trade(30, m).textColour, 0xD6D6D6u);
    EXPECT_EQ(Trade(10, m).textColour, 0xD6D6D6u);
}

TEST_F(QuoteRowFormatTest, ChangeHighlightNeedsAMoveAboveOneMillionth)
{
    const MarketInfo m = Snapshot(stock, Quote(stock, 10.20f, 10.35f));
    EXPECT_TRUE(Cell(1, 1, m, QStringLiteral("---")).changed);  // a first fill
    EXPECT_TRUE(Cell(1, 1, m, QStringLiteral("10.30")).changed);
    EXPECT_FALSE(Cell(1, 1, m, QStringLiteral("10.35")).changed);
    EXPECT_FALSE(Cell(1, 1, m, QStringLiteral("10.3500009")).changed);
    // The trade rows test only a cell that showed something.
    EXPECT_FALSE(Trade(1, m, QString()).changed);
    EXPECT_TRUE(Trade(1, m, QStringLiteral("10.30")).changed);
    // No quote, no highlight.
    const MarketInfo none = Snapshot(stock, Quote(stock, 10.20f, 10.35f, 0));
    EXPECT_FALSE(Cell(1, 1, none, QStringLiteral("10.30")).changed);
}

// Each product's volume is compared with its own previous snapshot, so two
// products with different volumes that did not change show the plain colour.
TEST_F(QuoteRowFormatTest, VolumeColourComparesTheSameProduct)
{
    Product other = MakeProduct(QStringLiteral("601"), kKind1Key, 2, QStringLiteral("B"), QStringLiteral("B"),
                                QStringLiteral("B"));
    Record ra = Quote(stock, 10.20f, 10.35f), rb = Quote(other, 5.0f, 5.1f);
    SetValue(rb, 5, 99.0f);
    const MarketInfo a = Snapshot(stock, ra), b = Snapshot(other, rb);
    for (const MarketInfo* m : {&a, &b}) {
        in.previous = m;
        EXPECT_EQ(Cell(1, 6, *m).textColour, 0x030303u);
    }
    Record moved = ra;
    SetValue(moved, 5, 1300.0f);
    const MarketInfo later = Snapshot(stock, moved);
    in.previous = &a;
    EXPECT_EQ(Cell(1, 6, later).textColour, 0x040404u);
    in.previous = nullptr;
    EXPECT_EQ(Cell(1, 6, later).textColour, 0x030303u);
}

struct SpreadCase {
    uint32_t pipsRatio;
    float ask, bid;
    const char* text;
};

TEST_F(QuoteRowFormatTest, SpreadInPointsByPipsRatio)
{
    in.digits = 5;
    const SpreadCase cases[] = {
        {1, 1.08934f, 1.08912f, "22"},  {10, 1.08934f, 1.08912f, "2.2"}, {100, 1.08934f, 1.08912f, "0.22"},
        {10, 1.08912f, 1.08912f, "0"},  {0, 1.08934f, 1.08912f, "0"},    // no record: one whole point
    };
    for (const SpreadCase& c : cases) {
        Record r = Quote(stock, 1.08f, c.bid);
        SetValue(r, 9, c.ask);
        SetValue(r, 10, c.bid);
        in.pipsRatio = c.pipsRatio;
        EXPECT_EQ(Trade(21, Snapshot(stock, r)).text, QString::fromLatin1(c.text)) << c.pipsRatio;
    }
}

TEST_F(QuoteRowFormatTest, TradeRowRecordColumns)
{
    const MarketInfo m = Snapshot(stock, Quote(stock, 10.20f, 10.35f));
    in.tradeSymbolName = QStringLiteral("FX/XAUUSD");
    EXPECT_EQ(Trade(0, m).text, QStringLiteral("XAUUSD"));
    // Without the symbol record: no rates, no expiry.
    for (int id : {15, 16, 1536})
        EXPECT_EQ(Trade(id, m).text, QStringLiteral("---")) << id;
    in.hasRecord = true;
    in.sellInterest = 0.5;
    in.buyInterest = -1.25;
    in.endTime = kFixtureTime;
    EXPECT_EQ(Trade(15, m).text, QStringLiteral("0.50%"));
    EXPECT_EQ(Trade(16, m).text, QStringLiteral("-1.25%"));
    EXPECT_NE(Trade(1536, m).text, QStringLiteral("---"));
    // Lots only where the quote side may trade; the value goes to the snapshot.
    EXPECT_EQ(Trade(30, m).text, QStringLiteral("---"));
    in.tradable = true;
    in.defaultLots = 0.3;
    const CellFormat lots = Trade(30, m);
    EXPECT_EQ(lots.text, QStringLiteral("0.30"));
    EXPECT_EQ(lots.lots, 0.3);
    // Column 22 keeps its colour; the rest alternate their background by row.
    EXPECT_FALSE(Trade(22, m).textColour.has_value());
    in.row = 2;
    EXPECT_EQ(Trade(4, m).background, 0x1E1E1Eu);
    in.row = 3;
    EXPECT_EQ(Trade(4, m).background, 0x1A1A1Au);
    EXPECT_FALSE(Trade(2, m).background == 0x1A1A1Au);
}

// Column 8 by label mode, from the stores: the language's name, the
// traditional name, the code; a rolling contract shows its current code.
TEST_F(QuoteRowFormatTest, TradeLabelByNameDisplayMode)
{
    const Product oil = MakeProduct(QStringLiteral("BZ3"), kForexKey, 2, QStringLiteral("布油"),
                                    QStringLiteral("布油繁"), QStringLiteral("UKOIL"));
    const Product gold = MakeProduct(QStringLiteral("XAU"), kForexKey, 2, QStringLiteral("黄金"),
                                     QStringLiteral("黃金"), QStringLiteral("XAUUSD"));
    SetDictionary({oil, gold});
    AddTradeProduct(oil, 1, 0.1, 10, 2);
    AddTradeProduct(gold, 2);
    const MarketInfo mo = Snapshot(oil, Quote(oil, 80, 81)), mg = Snapshot(gold, Quote(gold, 2000, 2010));
    const char* expected[3][2] = {{"布油", "黄金"}, {"布油繁", "黃金"}, {"UKOil2312", "XAU"}};
    for (int mode = 0; mode < 3; ++mode) {
        int i = 0;
        for (const MarketInfo* m : {&mo, &mg}) {
            QuoteRowInputs row;
            row.snapshot = m;
            GatherTradeInputs(row, mode);
            EXPECT_EQ(row.label, QString::fromUtf8(expected[mode][i])) << "mode " << mode << " product " << i;
            ++i;
        }
    }
    QuoteRowInputs row;
    row.snapshot = &mg;
    row.palette = &palette;
    GatherTradeInputs(row, 0);
    EXPECT_TRUE(row.hasRecord);
    EXPECT_TRUE(row.tradable);
    EXPECT_EQ(row.pipsRatio, 10u);
    PriceDirectionTable table;
    const CellFormat label = FormatTradeCell(8, row, QString(), 0, table);
    EXPECT_EQ(label.itemData, gold.codeId);
    EXPECT_EQ(label.font, CellFont::Shared);
}

// Ask and bid of the trade rows: a move colours the background and records
// the direction; an unchanged price keeps the recorded direction's colour.
TEST_F(QuoteRowFormatTest, PriceDirectionColoursTheBackground)
{
    in.digits = 2;
    const MarketInfo before = Snapshot(stock, Quote(stock, 10.0f, 10.35f));
    const MarketInfo raised = Snapshot(stock, Quote(stock, 10.0f, 10.50f));
    in.previous = &before;
    const CellFormat up = Trade(3, raised, QStringLiteral("10.35"), kGrey);
    EXPECT_EQ(up.background, Up());
    EXPECT_EQ(up.textColour, kWhite);
    EXPECT_TRUE(up.clearFlag);
    EXPECT_EQ(directions.GetPriceDirection(stock.codeId), 1);
    in.previous = &raised;
    EXPECT_FALSE(Trade(3, raised, QStringLiteral("10.50"), Up()).background.has_value());  // already so
    EXPECT_EQ(Trade(3, raised, QStringLiteral("10.50"), kGrey).background, Up());
    const MarketInfo lowered = Snapshot(stock, Quote(stock, 10.0f, 10.20f));
    EXPECT_EQ(Trade(3, lowered, QStringLiteral("10.50"), Up()).background, Down());
    EXPECT_EQ(directions.GetPriceDirection(stock.codeId), 2);
}

TEST_F(QuoteRowFormatTest, DirectionTableKeepsAHundredProducts)
{
    PriceDirectionTable table;
    for (int code = 1; code <= 100; ++code)
        table.SetPriceDirection(2.0, 1.0, code, 2);
    table.SetPriceDirection(2.0, 1.0, 101, 2);
    EXPECT_EQ(table.Count(), 100);
    EXPECT_EQ(table.GetPriceDirection(100), 1);
    EXPECT_EQ(table.GetPriceDirection(101), 0);
    table.SetPriceDirection(1.0, 2.0, 100, 2);  // a known product still updates
    EXPECT_EQ(table.GetPriceDirection(100), 2);
    table.SetPriceDirection(1.0, 0.0, 1, 2);    // no previous value: flat
    EXPECT_EQ(table.GetPriceDirection(1), 0);
    table.SetPriceDirection(1.0005, 1.0, 2, 2);  // within 10^-(d+1)
    EXPECT_EQ(table.GetPriceDirection(2), 0);
    EXPECT_EQ(GetDirectionColor(1), Up());
    EXPECT_EQ(GetDirectionColor(2), Down());
    EXPECT_EQ(GetDirectionColor(0), kGrey);
}

TEST(QuoteCryptoOrder, MajorsFirstThenByNameAndNumber)
{
    const std::vector<CryptoRowEntry> entries = {
        {0, "ADAUSD"},      {1, "ETHUSD10"}, {2, "C/ETHUSD2"}, {3, "XRPUSD"}, {4, "LTCUSD"},
        {5, "BTCUSD"},      {6, "ETHUSD"},   {7, "ADAUSD1"},   // same base and number as 0: replaces it
        {8, "DOGE" + std::string(30, '9')},  // a 30-digit number saturates
        {9, "DOGE5"},
    };
    const std::vector<int> expected = {5, 6, 2, 1, 4, 7, 9, 8, 3};
    EXPECT_EQ(OrderCryptoRows(entries), expected);
}

}  // namespace
