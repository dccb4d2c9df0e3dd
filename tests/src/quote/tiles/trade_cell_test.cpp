// The quick-trade tile: quotes and their directions, the product's display
// rules, lots, trading from the buttons by trade mode and gesture, and what
// it paints.
#include "trade_tile_fixture.h"

#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "quote/tiles/tile_price_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include <limits>

using namespace tiles_test;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class TradeCellTest : public TradeTileTest {};

// The columns in which a picture differs from its background colour.
QRect InkBox(const QImage& image, const QRect& area, QRgb back)
{
    // Starts as a null rectangle and grows by one pixel at a time, so a picture without ink gives
    // a width of 0. QRect's bottom and right are inclusive, hence the <=. The area must lie inside
    // the image, and back must be opaque because the alpha byte is compared too.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != back)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool HasColour(const QImage& image, const QRect& area, QColor colour)
{
    // Matches exact colours only: pixels blended at the edge of a glyph do not count, a filled
    // area does.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

// The ink of a text drawn alone in a font and colour on a background.
QRect TextInk(const QString& text, const QFont& font, QColor colour, QColor back)
{
    // Gives the width a text has when nothing can clip it. The margin of 10 keeps overhanging
    // glyphs inside the image, and RGB32 pixels read as opaque, so they compare equal to
    // back.rgb(). The position differs from that in a widget, so only the size is of use to
    // callers.
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(back);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(10, 0, 180, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.end();
    return InkBox(image, image.rect(), back.rgb());
}

TEST_F(TradeCellTest, DigitsAndPipFactorFromTheProductOrTheCode)
{
    AddEntry(QStringLiteral("XAUUSD"), 2);
    TradeProduct* gold = AddSymbol(2, QStringLiteral("XAUUSD"), 3);
    // With PipsRatio at 0 the tile is expected to take its factor from LargePipsRatio, which gives
    // the 100 in the table below.
    gold->symbol->PipsRatio = 0;
    gold->symbol->LargePipsRatio = 100;
    struct Case {
        const char* code;
        int digits, pip;
    };
    // Gold gets its 3 digits from the product set up above. USDX, EURJPY and GBPUSD expect the
    // same values as the code rules: 2 and 1, 3 and 10, and the fallback of 5 and 10.
    const Case cases[] = {{"USDX", 2, 1}, {"EURJPY", 3, 10}, {"GBPUSD", 5, 10}, {"EURUSD", 5, 10}, {"XAUUSD", 3, 100}};
    for (const Case& c : cases) {
        // A fresh tile for each code, so no digits or factor can be left over from the one before.
        OneTileHost h;
        h.tile.ApplyQuote(Snapshot(QString::fromLatin1(c.code), 1.5, 1.6));
        EXPECT_EQ(h.tile.Digits(), c.digits) << c.code;
        EXPECT_EQ(h.tile.PipFactor(), c.pip) << c.code;
        EXPECT_EQ(h.tile.Quote().name, QString::fromLatin1(c.code) + QStringLiteral(" name"));
    }
}

TEST_F(TradeCellTest, SellDirectionMovesOnlyBeyondATenthOfTheLastDigit)
{
    OneTileHost h;
    h.tile.ApplyButtonImages();
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.10000, 1.10020));
    EXPECT_EQ(h.tile.SellDirection(), 0);
    EXPECT_EQ(h.tile.SellImageKind(), 11);
    EXPECT_NEAR(h.tile.Quote().spread, 2.0, 1e-6);  // 0.0002 in points of 10 x 10^-5

    // At five digits the tolerance is 0.000001. This step is 0.0000004, so it counts as no move,
    // while the next one to 1.10003 is well beyond it.
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1000004, 1.10020));
    EXPECT_EQ(h.tile.SellDirection(), 0);
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.10003, 1.10020));
    EXPECT_EQ(h.tile.SellDirection(), 1);
    EXPECT_EQ(h.tile.SellImageKind(), 3);  // rising, colour convention set
    // Still above the very first price of 1.10000 but below the last one of 1.10003: the direction
    // is taken against the previous quote.
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.10001, 1.10020));
    EXPECT_EQ(h.tile.SellDirection(), -1);
    EXPECT_EQ(h.tile.SellImageKind(), 4);

    // Values that are no price change nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bad floats are read as 0, which leaves bid and spread at 0. The direction stays at -1
    // from the fall before, since a missing price is not a move.
    MarketInfo broken = Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002);
    broken.SetF(quote_record::kSell, nan);
    broken.SetF(quote_record::kBuy, std::numeric_limits<float>::infinity());
    h.tile.ApplyQuote(broken);
    EXPECT_EQ(h.tile.SellDirection(), -1);
    EXPECT_EQ(h.tile.Quote().bid, 0);
    EXPECT_EQ(h.tile.Quote().spread, 0);
}

TEST_F(TradeCellTest, AFirstSnapshotTakesTheStoresHintWhenItIsOne)
{
    {
        OneTileHost h;
        // A new tile has no earlier price to compare with, so the direction comes from the hint,
        // which holds one byte for each side. In 0xFF01 the low byte 0x01 gives the buy side 1,
        // and the next byte 0xFF, read as signed, gives the sell side -1.
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002, 0x0000FF01u));
        EXPECT_EQ(h.tile.SellDirection(), -1);
        EXPECT_EQ(h.tile.SellImageKind(), 4);
        EXPECT_EQ(h.tile.BuyDirection(), 1);
        EXPECT_EQ(h.tile.BuyImageKind(), 5);
    }
    {
        OneTileHost h;
        // Neither byte here is 1 or -1, so the hint is ignored and both sides start as unchanged.
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002, 0x00005A5Au));
        EXPECT_EQ(h.tile.SellDirection(), 0);
        EXPECT_EQ(h.tile.BuyDirection(), 0);
    }
}

TEST_F(TradeCellTest, ButtonImagesFollowSkinAndColourConvention)
{
    // Id 1 is the buy button and 2 the sell button. Clearing the flag swaps rising and falling: in
    // the light skin a rising sell button is 8 with the flag and 6 without, and 6 is also the
    // falling one with it. A kind does not tell the direction by itself, as 12 stands for a rising
    // buy button in the light skin and an idle one in the dark.
    struct Case {
        int id, direction;
        bool light, flag;
        int kind;
    };
    const Case cases[] = {
        {2, 1, true, true, 8},   {2, -1, true, true, 6},   {2, 0, true, false, 7},  {2, 1, true, false, 6},
        {2, 1, false, true, 3},  {2, -1, false, false, 3}, {2, 0, false, true, 11},
        {1, 1, true, true, 12},  {1, -1, true, false, 12}, {1, 0, true, true, 5},
        {1, 1, false, true, 5},  {1, -1, false, true, 6},  {1, 0, false, false, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTradeCell::ButtonImageKind(c.id, c.direction, c.light, c.flag), c.kind)
            << c.id << " " << c.direction << " " << c.light << " " << c.flag;
}

// Real mouse input on the buttons; trades are recorded.
TEST_F(TradeCellTest, TradeModeAndGesture)
{
    const int32_t code = CodeIdFromString(QStringLiteral("EURUSD"));
    // An expected trade lists code, side and lots, with side 0 for buy and 1 for sell. Mode 1
    // trades on a single click, and a double click there must still give one trade. Mode 2 trades
    // on a double click alone. Mode 0 passes -1 for the lots where the other two pass the 0.1 from
    // the box.
    struct Case {
        int mode;
        bool doubleClick;
        int buttonRect;
        std::vector<RecordedTrade> expected;
    };
    const std::vector<Case> cases = {
        {1, false, CTradeCell::kBuyPrice, {{code, 0, 0.1}}},
        {1, true, CTradeCell::kBuyPrice, {{code, 0, 0.1}}},
        {2, false, CTradeCell::kSellPrice, {}},
        {2, true, CTradeCell::kSellPrice, {{code, 1, 0.1}}},
        {0, false, CTradeCell::kSellPrice, {{code, 1, -1}}},
        {0, false, CTradeCell::kBuyPrice, {{code, 0, -1}}},
        {1, false, CTradeCell::kSpreadBadge, {}},
    };
    for (const Case& c : cases) {
        OneTileHost h;
        GetTradeData()->Settings().tradeMode = c.mode;
        // The mode is read from the shared settings, so it has to be set before this call.
        h.tile.ApplyTradeSettings();
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002));
        trades.clear();
        // Some cases expect no trade. These checks make sure that such a result comes from the
        // mode or the place clicked, and not from a disabled, empty or hidden button.
        ASSERT_TRUE(h.tile.IsOpenAllowed(QStringLiteral("EURUSD")));
        ASSERT_TRUE(h.tile.BuyButton().IsEnabled());
        ASSERT_FALSE(h.tile.BuyButton().Region().isEmpty()) << h.tile.BuyButton().ImageWidth();
        ASSERT_TRUE(h.tile.IsVisibleInTree());
        const QPoint at = h.Centre(c.buttonRect);
        if (c.doubleClick)
            h.DoubleClick(at);
        else
            h.Click(at);
        EXPECT_EQ(trades, c.expected) << "mode " << c.mode << " double " << c.doubleClick << " rect " << c.buttonRect;
    }
}

TEST_F(TradeCellTest, AClosedProductTradesNothingAndGreysItsButtons)
{
    // Set before the quote is applied, so that the tile already finds the product closed when it
    // sets up its buttons.
    eurusd->symbol->uTradeState = 3;  // close only
    GetTradeData()->Settings().tradeMode = 1;
    OneTileHost h;
    h.tile.ApplyTradeSettings();
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002));
    EXPECT_FALSE(h.tile.SellButton().IsEnabled());
    EXPECT_FALSE(h.tile.IsProductTradable());
    // In mode 1 either gesture trades on an open product, so an empty record here is due to the
    // trade state.
    h.Click(h.Centre(CTradeCell::kBuyPrice));
    h.DoubleClick(h.Centre(CTradeCell::kSellPrice));
    EXPECT_TRUE(trades.empty());
}

TEST_F(TradeCellTest, TypedLotsBecomeTheProductsDefaultAboveZero)
{
    GetTradeData()->Settings().tradeMode = 1;
    OneTileHost h;
    h.tile.ApplyTradeSettings();
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002));
    CTileLotsBox* box = h.tile.LotsBox();
    ASSERT_NE(box, nullptr);
    // The text is the product's default of 0.1 lots, shown with two decimals.
    EXPECT_EQ(box->currentText(), QStringLiteral("0.10"));
    EXPECT_EQ(box->count(), 3);
    EXPECT_DOUBLE_EQ(box->m_dMax, 50);

    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("0"));
    // Zero counts as the tile's lots but is not written to the product, so an emptied or
    // half-typed box cannot wipe out the default.
    EXPECT_EQ(h.tile.Lots(), 0);
    EXPECT_DOUBLE_EQ(eurusd->defaultLots, 0.1);

    box->lineEdit()->selectAll();
    // The keys arrive one by one, so the box passes through 0 and then 0. before it reaches 0.5;
    // the default follows once the value is above zero.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(h.tile.Lots(), 0.5);
    EXPECT_DOUBLE_EQ(eurusd->defaultLots, 0.5);
    // More than two decimals is refused by the box.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("55"));
    // The first 5 turns 0.5 into 0.55. The second would make 0.555, so that key is dropped and the
    // text stays as it was.
    EXPECT_EQ(box->currentText(), QStringLiteral("0.55"));
    QTest::keyClicks(box->lineEdit(), QStringLiteral("5"));
    EXPECT_EQ(box->currentText(), QStringLiteral("0.55"));
}

// A one-click tile's lots box shows the whole text it holds in its font
// (the Chinese and the larger English one), and its selection only while it
// has the focus, in both skins.
TEST_F(TradeCellTest, LotsBoxShowsItsWholeTextAndASelectionOnlyWithTheFocus)
{
    GetTradeData()->Settings().tradeMode = 1;
    for (auto [language, skin] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{2, 0}, std::pair{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "language " << language << " skin " << skin);
        ASSERT_TRUE(GetLangPublic()->SetLanguage(language));
        // The skin is kept in two places, the colour manager and the configuration. They are set
        // together here and put back together after the loop, since both outlive the test.
        GetColorManager()->m_nSkin = skin;
        GetConfig()->m_nSkin = skin;
        OneTileHost h;
        h.tile.ApplyTradeSettings();
        h.tile.SetLotsBoxShown(true);  // as the panel does in a one-click mode
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002));
        (void)h.host.grab();  // the tile gives the box its colours when it paints
        CTileLotsBox* box = h.tile.LotsBox();
        ASSERT_TRUE(box && box->isVisible() && box->lineEdit());
        QLineEdit* edit = box->lineEdit();
        ASSERT_EQ(edit->text(), QStringLiteral("0.10"));
        // The text must really be selected at this point; without a selection the check that none
        // is painted would prove nothing.
        ASSERT_TRUE(edit->hasSelectedText());
        const QColor back = platform::ToQColor(box->m_clrBack);
        const QColor highlight = QApplication::palette(edit).color(QPalette::Active, QPalette::Highlight);
        // The edit's geometry is relative to the box, so it can be used directly as an area in the
        // picture grabbed from the box.
        const QRect field = edit->geometry();

        const QImage shown = box->grab().toImage();
        const QRect ink = InkBox(shown, field, back.rgb());
        // Uses the edit's own font, as its size changes with the language. Clipped text would show
        // up as ink narrower than this.
        const QRect want = TextInk(edit->text(), edit->font(), platform::ToQColor(box->m_clrText), back);
        EXPECT_FALSE(HasColour(shown, field, highlight)) << "an unfocused box shows no selection";
        EXPECT_NEAR(ink.width(), want.width(), 1) << "the text drawn is the text held, uncut";
        EXPECT_GT(ink.left(), field.left()) << "nothing is cut at the field's left";

        // The same box is grabbed a second time, now with the focus. The text is selected again
        // because taking the focus can change the selection.
        box->activateWindow();
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        EXPECT_TRUE(HasColour(box->grab().toImage(), field, highlight)) << "with the focus it does";
    }
    GetLangPublic()->SetLanguage(0);
    GetColorManager()->m_nSkin = 0;
    GetConfig()->m_nSkin = 0;
}

TEST_F(TradeCellTest, AProductTheTradeSideLacksShowsDashesForLots)
{
    GetTradeData()->Settings().tradeMode = 1;
    OneTileHost h;
    h.tile.ApplyTradeSettings();
    // GBPUSD is quoted but has no trade product here. The dashes must read as 0 lots, and the
    // upper limit is 1.0 instead of the 50 that EURUSD gets from its product.
    h.tile.ApplyQuote(Snapshot(QStringLiteral("GBPUSD"), 1.3, 1.3002));
    EXPECT_EQ(h.tile.LotsBox()->currentText(), QStringLiteral("---"));
    EXPECT_EQ(h.tile.Lots(), 0);
    EXPECT_DOUBLE_EQ(h.tile.LotsBox()->m_dMax, 1.0);
}

TEST_F(TradeCellTest, HandCursorAndTipOverTheButtonsInOneClickModes)
{
    GetTradeData()->Settings().tradeMode = 2;
    OneTileHost h;
    h.tile.ApplyTradeSettings();
    h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.1, 1.1002));
    QTest::mouseMove(h.window(), h.Centre(CTradeCell::kBuyPrice));
    // The move is delivered through the event loop, so cursor and tip are up to date only after
    // this.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.host.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(h.host.Tips()->isVisible());
    // Leaving for a part that does not trade has to undo both. The checks before this line prove
    // that there was something to undo.
    QTest::mouseMove(h.window(), h.Centre(CTradeCell::kSpreadBadge));
    QCoreApplication::processEvents();
    EXPECT_NE(h.host.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(h.host.Tips()->isVisible());
}

// The sell price's colour and image after a rise and a fall, and the
// selected frame, in both skins: on a button filled with a direction's
// colour the price is white.
TEST_F(TradeCellTest, GrabShowsDirectionColoursAndTheSelectedFrame)
{
    for (int skin : {0, 1}) {
        GetColorManager()->m_nSkin = skin;
        GetConfig()->m_nSkin = skin;
        OneTileHost h;
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.10000, 1.10020));
        // The first quote only gives a price to compare with; this one lies 0.0005 higher and
        // makes the direction rising.
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.10050, 1.10070));
        h.tile.Select();
        const QPoint origin = h.tile.LocalToHost(QPoint(0, 0));
        // Counts exact matches inside the sell price's rectangle, moved from tile to host
        // coordinates. Smoothed glyph edges blend with the button, so the tests ask for more than
        // 10 pixels and not for an exact number.
        auto countColour = [&](const QImage& image, COLORREF c) {
            const QRect area = h.tile.LayoutRect(CTradeCell::kSellPrice).ToQRect().translated(origin);
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += image.pixelColor(x, y) == platform::ToQColor(c);
            return n;
        };
        h.tile.ApplyButtonImages();
        EXPECT_EQ(h.tile.SellImageKind(), skin == 1 ? 8 : 3);
        const COLORREF rising = 0xFFFFFF;
        QImage grab = h.host.grab().toImage();
        EXPECT_GT(countColour(grab, rising), 10) << skin;
        // The tile's top left pixel belongs to its frame. A COLORREF holds blue in the high byte
        // and red in the low one, so 0x548CAC is red 0xAC, green 0x8C and blue 0x54.
        EXPECT_EQ(grab.pixelColor(origin), platform::ToQColor(skin == 1 ? 0x548CAC : 0x477CA1)) << skin;

        // A fall from 1.10050 to 1.09000. The tile is deselected as well, so the corner pixel must
        // go back to the plain frame colour.
        h.tile.ApplyQuote(Snapshot(QStringLiteral("EURUSD"), 1.09000, 1.09020));
        h.tile.Deselect();
        EXPECT_EQ(h.tile.SellImageKind(), skin == 1 ? 6 : 4);
        const COLORREF falling = 0xFFFFFF;
        grab = h.host.grab().toImage();
        EXPECT_GT(countColour(grab, falling), 10) << skin;
        EXPECT_EQ(grab.pixelColor(origin), platform::ToQColor(skin == 1 ? 0xCCCCCC : 0x494A4A)) << skin;
        // Unchanged: the idle picture, the price in the unchanged colour.
        MarketInfo flat = Snapshot(QStringLiteral("GBPUSD"), 1.3, 1.3002);
        h.tile.ResetQuote();
        // The first tile has already seen prices move. A new one has no history, so its first
        // quote leaves the direction unchanged and the idle picture is painted.
        OneTileHost fresh;
        fresh.tile.ApplyQuote(flat);
        fresh.tile.ApplyButtonImages();
        // countColour is tied to the first tile and its host, so the area and the count are worked
        // out again for this one.
        const QRect area = fresh.tile.LayoutRect(CTradeCell::kSellPrice).ToQRect().translated(
            fresh.tile.LocalToHost(QPoint(0, 0)));
        const QImage flatGrab = fresh.host.grab().toImage();
        int unchanged = 0;
        // The light skin paints an unchanged price in white as well; in the dark skin it takes the
        // palette's colour 27.
        const QColor expected = platform::ToQColor(skin == 1 ? 0xFFFFFF : GetPublicDraw()->GetColor(27));
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                unchanged += flatGrab.pixelColor(x, y) == expected;
        EXPECT_GT(unchanged, 10) << skin;
    }
    GetColorManager()->m_nSkin = 0;
    GetConfig()->m_nSkin = 0;
}

}  // namespace
