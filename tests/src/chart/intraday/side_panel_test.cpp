// The depth, market and side panels over the real quote store: rows and
// buttons by product kind, level texts and colours, the market fields of
// every kind with their rules, the request rule of data notices, only the
// changed cells repainted, clicks reaching the order calls, the stacking of
// the side panel and the cancels at destruction.
#include "tests/src/chart/intraday/side_panel_test_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/depth_panel_wnd.h"
#include "chart/intraday/market_panel_wnd.h"
#include "chart/intraday/side_panel_wnd.h"
#include "data/price_format.h"
#include "platform/paint/images.h"

#include <cmath>
#include <limits>
#include <string>

using namespace side_panel_test;

namespace {

// Several coordinates below follow from this width. Half of it is 150, so a level button spans x
// 90 to 144, a click at x 117 hits its middle, and the volume column is probed from x 156.
constexpr int kPanelWidth = 300;
// A code outside the product dictionary. The depth panel still shows five rows for it but without
// volumes, and the market panel has no fields and height 0.
constexpr int32_t kUnknown = 9999;
// The store's mark for a field that has no value. The panels must show it as "---", which differs
// from the empty text they show when there is no quote at all.
const float kMissing = quote_record::EmptyValue();

// Colour codes of the tables: a chart colour index (35, 36, 37, 6) or 0 for
// the market panel's default value colour.
COLORREF Colour(int code) { return code == 0 ? GetColorManager()->GetColor(CLR_MARKET_1) : GetConfig()->m_colors[code]; }

// Texts are loaded by resource id, so the expectations check which label stands in which field and
// in what order, not the wording of a language.
std::vector<QString> Labels(std::initializer_list<int> ids)
{
    std::vector<QString> out;
    for (int id : ids)
        out.push_back(LoadTextRes(id));
    return out;
}

}  // namespace

// Each round builds a fresh host and one panel, because the last check reads pixels and a panel
// left from the round before could leave ink in the same place.
TEST_F(SidePanelTest, DepthRowsButtonsAndVolumesFollowTheProductKind)
{
    struct Case {
        int32_t code;
        int rows;
        bool volumes;
    } cases[] = {{kKindOne, 5, true},  {kKindTwo, 5, true},   {kKindThree, 5, true},
                 {kKindFour, 1, false}, {kKindEight, 1, false}, {kUnknown, 5, false}};
    for (const Case& c : cases) {
        // The host goes before the panes it displayed. The other rebuilds and the destruction test
        // use the same order.
        m_host.reset();
        m_panes.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(kPanelWidth, 260);
        m_host->CreateLayer(0);
        PutQuote(c.code, Lively());
        CPriceWnd& depth = AddPanel<CPriceWnd>(c.code, paint::Rect(0, 0, kPanelWidth, 240));
        const std::string what = std::to_string(c.code);
        EXPECT_EQ(depth.GetRowCount(), c.rows) << what;
        // The height is a 40 pixel title plus two sides of 20 pixel rows: 5 rows give 5 * 40 + 40
        // = 240, 1 row gives 80.
        EXPECT_EQ(depth.GetPanelHeight(), c.rows * 40 + 40) << what;
        for (int i = 0; i < CPriceWnd::kLevels; ++i) {
            // The button arrays hold kLevels entries whatever the kind. Entries past the row count
            // must be hidden, so for kKindFour only index 0 stays visible on each side.
            EXPECT_EQ(m_host->IsVirtualWndVisible(&depth.m_buyButtons[i]), i < c.rows) << what << " level " << i;
            EXPECT_EQ(m_host->IsVirtualWndVisible(&depth.m_sellButtons[i]), i < c.rows) << what << " level " << i;
        }
        // Sells from level n down to 1 under the title, then buys 1 to n.
        const int left = kPanelWidth / 2 - 60;
        // With 5 rows the best sell lies at y 120 to 140 and the best buy right below it at 140 to
        // 160. With 1 row they lie at 40 to 60 and 60 to 80.
        EXPECT_EQ(m_host->GetVirtualWndRect(&depth.m_sellButtons[0]), paint::Rect(left, 40 + (c.rows - 1) * 20, left + 54, 60 + (c.rows - 1) * 20)) << what;
        EXPECT_EQ(m_host->GetVirtualWndRect(&depth.m_buyButtons[0]), paint::Rect(left, 40 + c.rows * 20, left + 54, 60 + c.rows * 20)) << what;
        EXPECT_EQ(m_host->GetVirtualWndRect(&depth.m_sellButtons[c.rows - 1]).top, 40) << what;

        // The volume column right of the buttons: "0" on every row, or nothing.
        const QImage picture = Picture();
        for (int row = 0; row < 2 * c.rows; ++row) {
            // The probe is inset by 2 pixels above and below and by 6 at the sides, so ink from a
            // neighbouring row or from the button does not count as a volume.
            const QRect volume(kPanelWidth / 2 + 6, 40 + row * 20 + 2, kPanelWidth / 2 - 12, 16);
            EXPECT_EQ(!InkBox(picture, volume, GetColorManager()->GetColor(CLR_PANEL_BACK)).isEmpty(), c.volumes)
                << what << " row " << row;
        }
    }
}

// Colour 35 stands for a price above the reference, 37 for one below, and 36 for an equal price, a
// missing price or a reference that cannot be compared with. The sell price 100.00004f is a
// different float from 100.0f and still expects 36, so equality must not be tested bit by bit. A
// price of 1e9 reads as the market price text on both sides for kind 2, on the buy side for kind
// 3, and as a plain number for kind 1.
TEST_F(SidePanelTest, DepthLevelTextsAndColours)
{
    const QString market = LoadTextRes(CPriceWnd::kMarketPriceText);
    ASSERT_FALSE(market.isEmpty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Buy and sell of one row share the reference but are judged separately: in "missing buy" the
    // buy falls back to "---" in 36 while the sell of 101 against 100 keeps its 35.
    struct Case {
        const char* name;
        int32_t code;
        float reference, buy, sell;
        QString buyText;
        int buyColour;
        QString sellText;
        int sellColour;
    } cases[] = {
        {"above and below", kKindOne, 100.0f, 101.5f, 99.25f, "101.500", 35, "99.250", 37},
        {"equal to the reference", kKindOne, 100.0f, 100.0f, 100.00004f, "100.000", 36, "100.000", 36},
        {"missing buy", kKindOne, 100.0f, kMissing, 101.0f, "---", 36, "101.000", 35},
        {"non-finite buy", kKindOne, 100.0f, nan, 101.0f, "---", 36, "101.000", 35},
        {"zero reference", kKindOne, 0.0f, 101.5f, 99.25f, "101.500", 36, "99.250", 36},
        {"missing reference", kKindOne, kMissing, 101.5f, 99.25f, "101.500", 36, "99.250", 36},
        {"kind 2: 1e9 on both sides", kKindTwo, 100.0f, 1e9f, 1e9f, market, 36, market, 36},
        {"kind 3: 1e9 buy only", kKindThree, 100.0f, 1e9f, 1e9f, market, 36, "1000000000.000", 35},
        {"kind 1: 1e9 a number", kKindOne, 100.0f, 1e9f, 99.0f, "1000000000.000", 35, "99.000", 37},
    };
    for (const Case& c : cases) {
        GetData()->MarketData().Clear();  // a stored product keeps its first buy and sell
        // Field 0 is the reference the colours compare with, 9 the buy price and 10 the sell
        // price. Setting them last overrides what Lively derived from its argument.
        PutQuote(c.code, Lively(100.0f).Set(0, c.reference).Set(9, c.buy).Set(10, c.sell));
        // Here the host is not rebuilt, so panels of earlier rounds share this rectangle. That
        // does no harm because the checks read the buttons' members and not the picture.
        CPriceWnd& depth = AddPanel<CPriceWnd>(c.code, paint::Rect(0, 0, kPanelWidth, 240));
        EXPECT_EQ(depth.m_buyButtons[0].m_strText, c.buyText) << c.name;
        EXPECT_EQ(depth.m_buyButtons[0].m_nColorIndex, c.buyColour) << c.name;
        EXPECT_EQ(depth.m_sellButtons[0].m_strText, c.sellText) << c.name;
        EXPECT_EQ(depth.m_sellButtons[0].m_nColorIndex, c.sellColour) << c.name;
        // The store delivers the best prices only.
        for (int i = 1; i < depth.GetRowCount(); ++i) {
            EXPECT_EQ(depth.m_buyButtons[i].m_strText, QStringLiteral("---")) << c.name;
            EXPECT_EQ(depth.m_sellButtons[i].m_nColorIndex, 36) << c.name;
        }
    }
}

TEST_F(SidePanelTest, DepthWithoutQuoteOrActivationShowsEmptyLevelsAndATitleByWidth)
{
    // Inactive: nothing loads. Active without a quote: empty texts too.
    PutQuote(kKindOne, Lively());
    // Add places the panel without activating it, unlike AddPanel, so SetProduct alone must leave
    // the quote unloaded even though the store already has one.
    CPriceWnd& inactive = Add<CPriceWnd>(paint::Rect(0, 0, kPanelWidth, 240));
    inactive.SetProduct(kKindOne);
    EXPECT_FALSE(inactive.m_quote.valid);
    EXPECT_TRUE(inactive.m_buyButtons[0].m_strText.isEmpty());
    // An explicit Refresh loads the quote although the panel is still inactive.
    inactive.Refresh();
    EXPECT_EQ(inactive.m_buyButtons[0].m_strText, QStringLiteral("2034.300"));
    // The store has no quote for this product. The level text is then empty and not "---", which
    // is kept for a held quote that lacks the price.
    CPriceWnd& unquoted = AddPanel<CPriceWnd>(kKindTwo, paint::Rect(kPanelWidth, 0, 2 * kPanelWidth, 240));
    EXPECT_FALSE(unquoted.m_quote.valid);
    EXPECT_TRUE(unquoted.m_sellButtons[0].m_strText.isEmpty());

    // A title wider than the panel starts at its left edge; a short one is centred.
    for (auto [name, centred] : {std::pair{QStringLiteral("XAUUSD"), true},
                                 std::pair{QStringLiteral("Spot gold against the US dollar, London fixing"), false}}) {
        m_host.reset();
        m_panes.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(kPanelWidth, 240);
        m_host->CreateLayer(0);
        // The product's name is what the title shows, so it has to be installed before the panel
        // is created.
        InstallProducts(name);
        AddPanel<CPriceWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 240));
        const QRect title = InkBox(Picture(), QRect(0, 0, kPanelWidth, 40), GetColorManager()->GetColor(CLR_PANEL_BACK));
        ASSERT_FALSE(title.isEmpty()) << qPrintable(name);
        // QRect::right() is the last column inside, so left + right + 1 equals the panel width for
        // centred ink: columns 100 to 199 give 300. A difference of 3 in this sum is a shift of
        // 1.5 pixels, which leaves room for rounding and glyph margins.
        if (centred)
            EXPECT_LE(std::abs(title.left() + title.right() + 1 - kPanelWidth), 3) << qPrintable(name);
        else
            EXPECT_LE(title.left(), 2) << qPrintable(name);
    }
}

// The second number of a recorded dialog is the side, 1 for sell and 0 for buy. The level is not
// passed on, so levels 1 and 5 of one side expect the same call.
TEST_F(SidePanelTest, ClickingALevelAsksForTheOrderDialogOnItsSide)
{
    PutQuote(kKindOne, Lively());
    PutQuote(kKindFour, Lively());
    CPriceWnd& five = AddPanel<CPriceWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 240));
    CPriceWnd& one = AddPanel<CPriceWnd>(kKindFour, paint::Rect(kPanelWidth, 0, 2 * kPanelWidth, 80));
    Settle();
    // The y values are row middles. With five rows, sell 5 is at 40 to 60, sell 1 at 120 to 140,
    // buy 1 at 140 to 160 and buy 5 at 220 to 240. The one-row panel has its sell at 40 to 60 and
    // its buy at 60 to 80, shifted right by the panel width.
    struct Case {
        const char* name;
        QPoint at;
        std::pair<int32_t, int> dialog;
    } cases[] = {
        {"sell level 1", QPoint(117, 130), {kKindOne, 1}},
        {"buy level 1", QPoint(117, 150), {kKindOne, 0}},
        {"sell level 5", QPoint(117, 50), {kKindOne, 1}},
        {"buy level 5", QPoint(117, 230), {kKindOne, 0}},
        {"one row: sell", QPoint(kPanelWidth + 117, 50), {kKindFour, 1}},
        {"one row: buy", QPoint(kPanelWidth + 117, 70), {kKindFour, 0}},
    };
    for (const Case& c : cases) {
        m_orders.dialogs.clear();
        Click(m_host.get(), c.at);
        EXPECT_EQ(m_orders.dialogs, (std::vector<std::pair<int32_t, int>>{c.dialog})) << c.name;
    }
    m_orders.dialogs.clear();
    Click(m_host.get(), QPoint(30, 130));  // the label beside the button
    five.OnPriceButtonClicked(10);         // no such level
    // The handler is called directly here because no button carries a negative index. It must
    // ignore the call and not use the index on the level arrays.
    one.OnPriceButtonClicked(-1);
    EXPECT_TRUE(m_orders.dialogs.empty());
}

// Lively puts the reference 12.25 below the price it is given, and change and ratio follow from
// that: 12.25 / 2022.25 shows as 0.61%, 12.25 / 66.17 as 18.51%. The 2032.000 field does not move
// with the argument, so its colour turns to 37 for kind 2, where the reference is 18237.75.
TEST_F(SidePanelTest, MarketFieldsOfEveryKind)
{
    struct Field {
        QString value;
        int colour;
    };
    // The height counts 20 pixels for each pair of fields, rounded up: 14 fields give 140, 8 give
    // 80, and both 12 and 11 give 120.
    struct Case {
        int32_t code;
        Quote quote;
        int height;
        std::vector<QString> labels;
        std::vector<Field> fields;
    };
    Quote falling = Lively(39000.5f);
    // Only the last price is lowered. The reference stays at 38988.25, so the change becomes
    // -188.000 and the ratio -188 / 38988.25 = -0.48%.
    falling.Set(4, 38800.25f);
    const Case cases[] = {
        {kKindOne, Lively(), 140,
         Labels({6039, 6040, 6041, 6042, 6043, 6044, 6045, 6046, 6047, 6048, 6049, 6050, 6051, 6052}),
         {{"2034.500", 35}, {"2032.000", 35}, {"12.250", 35}, {"2022.250", 0}, {"0.61%", 35}, {"2024.500", 35},
          {"1.25M", 6}, {"2038.000", 35}, {"12", 6}, {"2019.750", 37}, {FormatAmount(2.54e9f), 6}, {"12.35", 6},
          {"1.3", 6}, {"2.50%", 6}}},
        {kKindTwo, Lively(18250.0f), 120,
         Labels({6053, 6054, 6055, 6056, 6057, 6058, 6059, 6060, 6061, 6062, 6063, 6064}),
         {{"18250.000", 35}, {"12", 6}, {"2032.000", 37}, {"12.250", 35}, {"18237.750", 0}, {"0.07%", 35},
          {"18240.000", 35}, {"18253.500", 35}, {"18235.250", 37}, {"1.25M", 6}, {"38K", 6}, {"1.5K", 6}}},
        {kKindThree, Lively(78.42f), 120,
         Labels({6053, 6054, 6055, 6056, 6057, 6058, 6059, 6060, 6061, 6062, 6063}),
         {{"78.420", 35}, {"12", 6}, {"2032.000", 35}, {"12.250", 35}, {"66.170", 0}, {"18.51%", 35},
          {"68.420", 35}, {"81.920", 35}, {"63.670", 37}, {"1.25M", 6}, {"38K", 6}}},
        {kKindEight, falling, 80, Labels({6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038}),
         {{"38800.250", 37}, {"-188.000", 37}, {"38988.250", 0}, {"-0.48%", 37}, {"0.05%", 6}, {"38990.500", 35},
          {"39004.000", 35}, {"38985.750", 37}}},
        {kKindFour, falling, 80, Labels({6031, 6032, 6033, 6034, 6035, 6036, 6037, 6038}),
         {{"38800.250", 37}, {"-188.000", 37}, {"38988.250", 0}, {"-0.48%", 37}, {"0.05%", 6}, {"38990.500", 35},
          {"39004.000", 35}, {"38985.750", 37}}},
        {kKindSix, Lively(), 0, {}, {}},
        {kUnknown, Lively(), 0, {}, {}},
    };
    for (const Case& c : cases) {
        // The store is not cleared between rounds, which works because each product code appears
        // once in the table. A second row for the same code would need a Clear first.
        PutQuote(c.code, c.quote);
        CMarketWnd& market = AddPanel<CMarketWnd>(c.code, paint::Rect(0, 0, kPanelWidth, 140));
        const std::string what = std::to_string(c.code);
        EXPECT_EQ(market.GetPanelHeight(), c.height) << what;
        // This has to be an ASSERT: the loop below indexes the panel's fields by the expected
        // count and would run past the end if the panel had fewer.
        ASSERT_EQ(market.m_fields.size(), c.fields.size()) << what;
        for (size_t k = 0; k < c.fields.size(); ++k) {
            EXPECT_EQ(market.m_fields[k].label, c.labels[k]) << what << " field " << k;
            EXPECT_EQ(market.m_fields[k].value, c.fields[k].value) << what << " field " << k;
            EXPECT_EQ(market.m_fields[k].colour, Colour(c.fields[k].colour)) << what << " field " << k;
        }
    }
}

TEST_F(SidePanelTest, MarketRulesAtTheirEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A row names just the fields its rule touches, so a case does not break when an unrelated
    // field changes.
    struct Expect {
        int field;
        const char* value;
        int colour;
    };
    // In "ratio exactly 0" the last price equals the reference of 2022.25. The change then takes
    // colour 36 while the ratio takes the default colour, so the two fields do not share one
    // colour rule.
    struct Case {
        const char* name;
        int32_t code;
        Quote quote;
        std::vector<Expect> expect;
    } cases[] = {
        // Change and ratio need a last price, even when the store has them.
        {"last 0", kKindFour, Lively().Set(4, 0.0f), {{0, "---", 0}, {1, "---", 0}, {3, "---", 0}}},
        {"last missing", kKindFour, Lively().Set(4, kMissing), {{0, "---", 0}, {1, "---", 0}, {3, "---", 0}}},
        {"last not finite", kKindFour, Lively().Set(4, nan), {{0, "---", 0}, {1, "---", 0}, {3, "---", 0}}},
        // Without a previous close the store compares with the open; the
        // panel leaves every compared price in the default colour.
        {"reference 0", kKindFour, Lively(), {{0, "2034.500", 0}, {2, "---", 0}, {5, "2024.500", 0}, {7, "2019.750", 0}}},
        {"ratio exactly 0", kKindFour, Lively().Set(4, 2022.25f), {{1, "0.000", 36}, {3, "0.00%", 0}}},
        {"one decimal rounds up at 5", kKindOne, Lively(), {{12, "1.3", 6}}},
        {"one decimal rounds down below 5", kKindOne, Lively(), {{12, "1.2", 6}}},
        {"one decimal of 0", kKindOne, Lively(), {{12, "---", 6}}},
        {"two decimals missing", kKindOne, Lively().Set(17, kMissing), {{11, "---", 6}}},
    };
    // These three lines patch rows by their position: 3 is "reference 0", 6 is "one decimal rounds
    // down below 5" and 7 is "one decimal of 0". A row inserted above them shifts the indices, and
    // the wrong cases would be changed.
    cases[3].quote.Set(0, 0.0f);
    cases[6].quote.figure28 = 1.24f;
    cases[7].quote.figure28 = 0.0f;
    for (const Case& c : cases) {
        // Several rows use the same product, so without this the buy and sell of an earlier row
        // would remain in the store.
        GetData()->MarketData().Clear();
        PutQuote(c.code, c.quote);
        CMarketWnd& market = AddPanel<CMarketWnd>(c.code, paint::Rect(0, 0, kPanelWidth, 140));
        for (const Expect& e : c.expect) {
            ASSERT_LT(size_t(e.field), market.m_fields.size()) << c.name;
            EXPECT_EQ(market.m_fields[e.field].value, QString::fromLatin1(e.value)) << c.name << " field " << e.field;
            EXPECT_EQ(market.m_fields[e.field].colour, Colour(e.colour)) << c.name << " field " << e.field;
        }
    }

    // No quote: every label, no value.
    GetData()->MarketData().Clear();
    // An empty value is expected here, not "---", and the colour is the default one for each
    // field, including those that would be 6 or 35 with a quote.
    CMarketWnd& unquoted = AddPanel<CMarketWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 140));
    ASSERT_EQ(unquoted.m_fields.size(), 14u);
    for (const MarketField& f : unquoted.m_fields) {
        EXPECT_FALSE(f.label.isEmpty());
        EXPECT_TRUE(f.value.isEmpty());
        EXPECT_EQ(f.colour, Colour(0));
    }
}

// A notice leads to a new request when the held quote's time is a multiple of 3600 or the caller
// demands it: 7200 is 2 * 3600 and asks, 7201 asks only when told to.
TEST_F(SidePanelTest, MarketNoticeAsksAgainOnAWholeHourOrWhenTold)
{
    struct Case {
        const char* name;
        uint32_t time;  // of the held quote
        bool newRequest;
        bool asks;
    } cases[] = {
        {"7200 s", 7200, false, true},
        {"a whole hour of today", tick_list_fixture::kStart + 3600, false, true},
        {"7201 s", 7201, false, false},
        {"7201 s, told to", 7201, true, true},
    };
    for (const Case& c : cases) {
        GetData()->MarketData().Clear();
        Quote q = Lively();
        q.time = c.time;
        PutQuote(kKindOne, q);
        CMarketWnd& market = AddPanel<CMarketWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 140));
        ASSERT_FALSE(m_asked.empty());
        // Creating the panel has already sent a request, so the counts below are taken relative to
        // that one.
        EXPECT_EQ(m_asked.back(), market.m_nRequestId) << c.name;
        const uint32_t before = market.m_nRequestId;
        const size_t asked = m_asked.size();
        // Cancels from building this round's panel are dropped, so that the list compared below
        // holds only what the notice caused.
        m_cancelled.clear();
        market.UpdateData(kKindOne, c.newRequest);
        EXPECT_EQ(m_asked.size(), asked + (c.asks ? 1 : 0)) << c.name;
        EXPECT_EQ(market.m_nRequestId != before, c.asks) << c.name;
        // A new request cancels the one before it.
        EXPECT_EQ(m_cancelled, c.asks ? std::vector<uint32_t>{before} : std::vector<uint32_t>{}) << c.name;
        // The flag that forces a request is set on purpose: the product check has to come before
        // it.
        market.UpdateData(kKindFour, true);  // another product's notice: nothing
        EXPECT_EQ(m_asked.size(), asked + (c.asks ? 1 : 0)) << c.name;
    }

    // A panel that never loaded holds a quote time of 0: its first notice asks.
    CMarketWnd& never = Add<CMarketWnd>(paint::Rect(0, 0, kPanelWidth, 140));
    never.SetProduct(kKindOne);  // inactive: nothing loaded
    // The flag is set directly, so the panel counts as active without the load that activation
    // through AddPanel brings. The quote time stays 0, and 0 is a multiple of 3600.
    never.m_bActive = true;
    const size_t asked = m_asked.size();
    // A code of -1 names no particular product and is not turned away as another product's notice.
    never.UpdateData(-1, false);
    EXPECT_EQ(m_asked.size(), asked + 1);
}

TEST_F(SidePanelTest, ANoticeRepaintsOnlyTheChangedCellsAndButtons)
{
    PutQuote(kKindOne, Lively());
    CMarketWnd& market = AddPanel<CMarketWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 140));
    CPriceWnd& depth = AddPanel<CPriceWnd>(kKindOne, paint::Rect(kPanelWidth, 0, 2 * kPanelWidth, 240));
    // The host reads an empty dirty list as "everything": a marker far from
    // the panels keeps the list from being empty.
    const auto settle = [&] {
        // Pending paint is finished first, so that whatever is dirty afterwards comes from the
        // notices alone.
        Settle();
        m_host->InvalidateLayerRect(0, paint::Rect(690, 790, 700, 800));
    };
    settle();
    market.UpdateData(kKindOne, false);
    depth.UpdateData(kKindOne, false);
    EXPECT_FALSE(m_host->IsWindowDirty(0, &market)) << "nothing changed";
    EXPECT_FALSE(m_host->IsWindowDirty(0, &depth)) << "nothing changed";

    // A new last price and buy price: last, change and ratio change, the
    // average and the reference do not; the buy button repaints, the sell
    // button does not.
    settle();
    // Without the clear the store would keep the old buy of 2034.300 and the buy button would have
    // nothing to repaint.
    GetData()->MarketData().Clear();
    // The last price moves from 2034.5 to 2036 against a reference of 2022.25, so the change goes
    // from 12.250 to 13.750 and the ratio from 0.61% to 0.68%.
    PutQuote(kKindOne, Lively().Set(4, 2036.0f).Set(9, 2035.8f));
    market.UpdateData(kKindOne, false);
    depth.UpdateData(kKindOne, false);
    for (auto [field, dirty] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, true}, std::pair{3, false},
                                std::pair{4, true}, std::pair{5, false}}) {
        // The dirty question is asked for one cell's rectangle. Asked for the whole panel, it
        // could not tell a single changed cell from a full repaint.
        const paint::Rect cell = market.CellRect(field);
        EXPECT_EQ(m_host->IsWindowDirty(0, &market, &cell), dirty) << "field " << field;
    }
    EXPECT_TRUE(m_host->IsWindowDirty(0, &depth.m_buyButtons[0]));
    EXPECT_FALSE(m_host->IsWindowDirty(0, &depth.m_sellButtons[0]));
    EXPECT_FALSE(m_host->IsWindowDirty(0, &depth.m_buyButtons[1]));
    EXPECT_EQ(depth.m_buyButtons[0].m_strText, QStringLiteral("2035.800"));

    // What is repainted shows the new texts: the picture equals a full repaint.
    const QImage partial = Picture();
    m_host->InvalidateLayerRect(0, paint::Rect(0, 0, 2 * kPanelWidth, 240));
    EXPECT_EQ(Picture(), partial);
}

TEST_F(SidePanelTest, SidePanelStacksItsChildrenByRowsAndMarketHeight)
{
    PutQuote(kKindOne, Lively());
    PutQuote(kKindFour, Lively());
    // One row per side moves every lower child up by 160 pixels.
    const auto five = CTradeWnd::Layout(kPanelWidth, 700, 5, 140);
    const auto one = CTradeWnd::Layout(kPanelWidth, 700, 1, 140);
    // Child 0 starts at the top in both layouts, so the loop begins at 1. The list, child 4, is
    // checked by its absolute position below.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(five[i].top - one[i].top, 160) << i;
    EXPECT_EQ(one[4].top, 80 + 1 + 140 + 1);

    using R = paint::Rect;
    // The five rectangles run from top to bottom: depth, a border of 1 pixel, market, second
    // border, list. The list takes what is left of the height.
    struct Case {
        const char* name;
        int32_t code;
        int height;
        std::array<paint::Rect, 5> want;
    } cases[] = {
        {"kind 1", kKindOne, 700,
         {R(0, 0, kPanelWidth, 240), R(0, 240, kPanelWidth, 241), R(0, 241, kPanelWidth, 381), R(0, 381, kPanelWidth, 382),
          R(0, 382, kPanelWidth, 700)}},
        {"kind 4", kKindFour, 700,
         {R(0, 0, kPanelWidth, 80), R(0, 80, kPanelWidth, 81), R(0, 81, kPanelWidth, 161), R(0, 161, kPanelWidth, 162),
          R(0, 162, kPanelWidth, 700)}},
        // Shorter than depth and market: the list gets an empty rectangle.
        {"kind 1, short", kKindOne, 300,
         {R(0, 0, kPanelWidth, 240), R(0, 240, kPanelWidth, 241), R(0, 241, kPanelWidth, 381), R(0, 381, kPanelWidth, 382),
          R(0, 382, kPanelWidth, 382)}},
    };
    for (const Case& c : cases) {
        // The host keeps its 700 pixels even for the short case. Only the side panel's own
        // rectangle shrinks to 300, and the children then reach down to 382, beyond it.
        m_host.reset();
        m_panes.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(kPanelWidth, 700);
        m_host->CreateLayer(0);
        const SidePanel side = AddSidePanel(*m_host, paint::Rect(0, 0, kPanelWidth, c.height), c.code, m_panes);
        const CVirtualWnd* children[5] = {side.depth, &side.side->m_border1, side.market, &side.side->m_border2,
                                          side.list};
        // The array holds const pointers while the host's query takes a non-const one, which is
        // the sole reason for the cast. The child is not modified.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(m_host->GetVirtualWndRect(const_cast<CVirtualWnd*>(children[i])), c.want[size_t(i)])
                << c.name << " child " << i;
    }

    // Another product lays the panel out again.
    const SidePanel side = AddSidePanel(*m_host, paint::Rect(0, 0, kPanelWidth, 700), kKindOne, m_panes);
    side.depth->SetProduct(kKindFour);
    side.market->SetProduct(kKindFour);
    // The layout depends on the depth's row count and the market's height, so it is run after both
    // children have the new product: 80 + 1 = 81, 81 + 80 = 161, plus the border 162.
    side.side->RecalcLayout();
    EXPECT_EQ(m_host->GetVirtualWndRect(side.list), R(0, 162, kPanelWidth, 700));
    EXPECT_EQ(m_host->GetVirtualWndRect(side.market), R(0, 81, kPanelWidth, 161));
}

TEST_F(SidePanelTest, PanelsCancelTheirQuoteRequestWhenDestroyed)
{
    PutQuote(kKindOne, Lively());
    CPriceWnd& depth = AddPanel<CPriceWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 240));
    CMarketWnd& market = AddPanel<CMarketWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 140));
    Add<CPriceWnd>(paint::Rect(0, 0, kPanelWidth, 240)).SetProduct(kUnknown);  // not in the dictionary: no cancel
    Add<CMarketWnd>(paint::Rect(0, 0, kPanelWidth, 140));                        // no product: no cancel
    // The ids are copied now because both references dangle once the panes are cleared.
    const std::vector<uint32_t> ids = {depth.m_nRequestId, market.m_nRequestId};
    // An id of 0 would mean that no request was made, and the comparison at the end would prove
    // nothing.
    ASSERT_NE(ids[0], 0u);
    ASSERT_NE(ids[1], 0u);
    m_host.reset();
    // Emptied after the host is gone and just before the panes go, so the list records the cancels
    // of the panel destructors alone. The comparison also fixes their order, depth before market.
    m_cancelled.clear();
    m_panes.clear();
    EXPECT_EQ(m_cancelled, ids);
}

// The ink is searched inside the button's rectangle only, so text that is clipped or spills over
// would reach an edge column. Whole text has to leave the outermost column free on both sides.
TEST_F(SidePanelTest, ALevelPriceWiderThanItsButtonShowsWhole)
{
    // Five digits before the point and three after: wider than 54 pixels in
    // the configured font. A cut text would read as another price.
    PutQuote(kKindEight, Lively(63992.328f));
    CPriceWnd& depth = AddPanel<CPriceWnd>(kKindEight, paint::Rect(0, 0, kPanelWidth, 80));
    // The buy lies 0.2 under the last price. Floats of this size are 1/256 apart, so the result is
    // held as 63992.12890625 and prints as .129, not .128.
    ASSERT_EQ(depth.m_buyButtons[0].m_strText, QStringLiteral("63992.129"));
    // With its bitmap the button would be ink from edge to edge, and the text could not be
    // measured.
    depth.m_buyButtons[0].m_bitmap = QImage();  // the text alone on the panel's fill
    const QImage picture = Picture();
    const paint::Rect button = m_host->GetVirtualWndRect(&depth.m_buyButtons[0]);
    const QRect ink = InkBox(picture, button.ToQRect(), GetColorManager()->GetColor(CLR_PANEL_BACK));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.left(), button.left) << "cut on the left";
    // QRect::right() is the last inked column, while button.right is one past the button. For a
    // button from 90 to 144 the ink must end at column 142 or before.
    EXPECT_LT(ink.right(), button.right - 1) << "cut on the right";
}

TEST_F(SidePanelTest, LevelButtonsTakeTheBitmapOfTheSkin)
{
    // Created in one skin, then the skin changes and the view applies it.
    const QImage dark = paint::LoadBitmapResource(CPriceWnd::kDarkBitmap, paint::kKeyMagenta);
    const QImage light = paint::LoadBitmapResource(CPriceWnd::kLightBitmap, paint::kKeyMagenta);
    ASSERT_FALSE(dark.isNull());
    ASSERT_FALSE(light.isNull());
    // If both skins had the same picture, the checks below would pass even when ApplySettings did
    // nothing.
    ASSERT_NE(dark, light);
    // Both directions are tried, since a button that always took one of the two bitmaps would pass
    // a single switch.
    for (auto [created, applied] : {std::pair{0, 1}, std::pair{1, 0}}) {
        // The skin is set before the panel exists because the buttons take their bitmap when they
        // are created.
        GetConfig()->m_nSkin = created;
        CPriceWnd& depth = AddPanel<CPriceWnd>(kKindOne, paint::Rect(0, 0, kPanelWidth, 240));
        EXPECT_EQ(depth.m_sellButtons[4].m_bitmap, created == 1 ? light : dark) << created;
        GetConfig()->m_nSkin = applied;
        depth.ApplySettings();
        // After the change each level is checked on both sides, so a loop in the panel that stops
        // short is noticed.
        for (int i = 0; i < CPriceWnd::kLevels; ++i) {
            EXPECT_EQ(depth.m_buyButtons[i].m_bitmap, applied == 1 ? light : dark) << applied;
            EXPECT_EQ(depth.m_sellButtons[i].m_bitmap, applied == 1 ? light : dark) << applied;
        }
    }
    // The configuration is shared through a global accessor, so the test leaves skin 0 behind
    // whatever pair the loop ended on.
    GetConfig()->m_nSkin = 0;
}
