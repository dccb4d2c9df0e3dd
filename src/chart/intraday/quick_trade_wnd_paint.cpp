// CTradeWndEx: the painting of layer 0 (its buttons paint themselves).
#include "chart/intraday/quick_trade_wnd.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/quote_panel_values.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/controls/trade_edit.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <cmath>

namespace {

// Paints the panel's layer 0 from state that other methods have prepared: the rectangles in
// m_layout, the values in m_quote and the loaded images. OnDraw fills the backgrounds first and
// then calls one method per part, each selecting its own font. Texts go through m_text together
// with the area and colour they lie on, so a changed background must be changed in both places.
// Prices take their colour from GetCompareColor against the previous close.
constexpr uint32_t kLeftLine = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;
constexpr COLORREF kEditFrame = 0x994101;
// COLORREF keeps blue in the high byte and red in the low one, so the disabled back is red D4,
// green D0, blue C8.
constexpr COLORREF kEditBack = 0xFFFFFF, kEditBackDisabled = 0xC8D0D4;
// Grid labels: high, open, low, previous close.
constexpr int kTextHigh = 7135, kTextOpen = 7132, kTextLow = 7138, kTextPrevClose = 7141;
constexpr int kLangShortSwap = 315, kLangLongSwap = 314;
const QString kExpiryLabel = QStringLiteral("到期时间");

// In these pairs the first colour belongs to the dark skin and the second to the light one; Label
// runs the other way, light then dark, to stand out as text.
COLORREF Back() { return quote_panel::SkinColour(0x1A1A1A, 0xF7F7F7); }
COLORREF Band() { return quote_panel::SkinColour(0x282828, 0xECE8E2); }
COLORREF Line() { return quote_panel::SkinColour(0x505050, 0xCBC4B9); }
COLORREF PriceButtonBack() { return quote_panel::SkinColour(0x3C3C3C, 0x8F8A84); }
COLORREF Label() { return quote_panel::SkinColour(0xCCCCCC, 0x333333); }

// "%0.<digits>f" of a number; within 1e-8 of 0 it prints as 0.
QString Fixed(double value, int digits)
{
    // Negative zero, or a tiny negative left by a subtraction, would otherwise print with a minus
    // sign.
    if (std::fabs(value) < 1e-8)
        value = 0;
    // A negative precision counts as none given in printf, which would print six decimals; hence
    // the floor of 0.
    return QString::asprintf("%.*f", std::max(0, digits), value);
}

}  // namespace

void CTradeWndEx::OnDraw(int layer, paint::Dc* dc)
{
    if (!dc)
        return;
    // Selected ahead of the layer test, so the dc has this pen for other layers too, though
    // nothing is drawn on them here.
    dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, Line()});
    if (layer != 0)
        return;
    // The band follows the layout: it starts 4 below the price buttons and ends 6 below the first
    // lot button.
    const int bandTop = m_layout.sellButton.bottom + 4, bandBottom = m_layout.lotButtons[0].bottom + 6;
    // The order matters: the band covers part of the full background, and the dividing line lies
    // on the band's top row.
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), Back());
    dc->FillSolidRect(paint::Rect(0, bandTop, m_nWidth, bandBottom), Band());
    dc->MoveTo(0, bandTop);
    dc->LineTo(m_nWidth, bandTop);
    // Before the first price move a button has no background of its own;
    // its white text needs one on the light skin too.
    for (const CPriceButtonEx* b : {&m_sellButton, &m_buyButton})
        if (b->m_bitmap.isNull())
            dc->FillSolidRect(b == &m_sellButton ? m_layout.sellButton : m_layout.buyButton, PriceButtonBack());
    // The part methods each leave their own font selected, so the caller's is kept here and put
    // back at the end.
    const QFont old = dc->GetFont();
    dc->SetBkMode(paint::TRANSPARENT);
    // Without a product only the title is left out; the other parts are still drawn.
    if (m_bHasProduct)
        DrawTitle(dc);
    DrawLastPrice(dc);
    DrawLotsLabel(dc);
    if (m_bShowExpiry)
        DrawExpiry(dc);
    DrawQuoteGrid(dc);
    DrawEditFrame(dc);
    dc->SelectFont(old);
}

QString CTradeWndEx::TitleText() const
{
    SymbolInfo info;
    // A product the dictionary does not know is titled with its code id as text.
    if (!GetData()->Dict().GetSymbolInfo(m_nCodeId, info))
        return CodeIdToString(m_nCodeId);
    const int mode = GetConfig()->m_nNameDisplay;
    QString name = info.name;
    // Name display 1 takes the second dictionary name, 2 a code, and any other value the plain
    // name.
    if (mode == 1) {
        name = info.names[1];
    } else if (mode == 2) {
        const QMR7_DATA_SYMBOL* symbol = TradeSymbol();
        QString contract;
        // The contract code needs a trade symbol of type 2 and a successful conversion; if either
        // fails, the part of the code after the slash is used.
        if (symbol && symbol->type == 2 && MakeContractCode(info.code, &contract))
            name = contract;
        else
            name = GetNameAfterSlash(info.code);
    }
    // A chosen name that is empty, such as a missing second name, falls back to the plain one.
    return name.isEmpty() ? info.name : name;
}

void CTradeWndEx::DrawTitle(paint::Dc* dc)
{
    const QString title = TitleText();
    dc->SelectFont(m_titleFont);
    // Centring a title that is too wide would cut both its ends; from the left its beginning stays
    // readable. The 0 is DT_LEFT.
    dc->SetTextColor(Label());
    // Centred when it fits, else from the left edge.
    const uint32_t align = dc->GetTextExtent(title).width() <= m_nWidth ? uint32_t(paint::DT_CENTER) : 0u;
    const GridTextUnder under{QRect(0, 0, m_nWidth, 40), Back()};
    m_text.Draw(dc, title, paint::Rect(0, 0, m_nWidth, 40), align | paint::DT_VCENTER | paint::DT_SINGLELINE, &under);
}

void CTradeWndEx::DrawArrow(paint::Dc* dc, int direction)
{
    if (direction == 0)
        return;
    const CUserUsageHabit* habit = GetUserUsageHabit();
    const bool theme = habit->m_nTheme != 0, mode1 = habit->m_nUpDownColorMode != 0;
    // m_arrows: 5644, 5646, 587, 588, 707, 708, 709, 710.
    const bool up = direction == 1;
    // Both images of the direction's theme pair must be loaded, 5644 and 588 for up, 5646 and 587
    // for down. They are required even when the other theme's image is the one to be drawn.
    const QImage& guard1 = up ? m_arrows[0] : m_arrows[1];
    const QImage& guard2 = up ? m_arrows[3] : m_arrows[2];
    if (guard1.isNull() || guard2.isNull())
        return;
    size_t index = 0;
    // Rising with theme 0 and colour mode 0 gives index 4, image 707; falling with the same
    // settings gives index 5, image 708.
    if (up)
        index = theme ? (mode1 ? 0 : 3) : (mode1 ? 6 : 4);
    else
        index = theme ? (mode1 ? 1 : 2) : (mode1 ? 7 : 5);
    const QImage& image = m_arrows[index];
    if (!image.isNull())
        dc->DrawImage(m_layout.arrow, image, image.rect());
}

void CTradeWndEx::DrawLastPrice(paint::Dc* dc)
{
    const float last = quote_panel::Value(m_quote, 4);
    int direction = 0;
    // One call yields both colour and direction, so the arrow cannot disagree with the price's
    // colour. Value 0 is the previous close, the same one the grid shows.
    const COLORREF colour = GetCompareColor(last, quote_panel::Value(m_quote, 0), &direction);
    dc->SelectFont(m_lastFont);
    dc->SetTextColor(colour);
    const GridTextUnder under{QRect(0, 0, m_nWidth, m_layout.sellButton.top), Back()};
    m_text.Draw(dc, FormatPrice(last, m_nPriceDigits, false), m_layout.lastPrice, kCentredLineFormat, &under);
    DrawArrow(dc, direction);

    // Only the font changes from here on: the change and the percentage keep the last price's
    // colour.
    dc->SelectFont(m_changeFont);
    const float change = quote_panel::Value(m_quote, 8);
    const QString changeText = quote_panel::Present(change) ? Fixed(change, m_nPriceDigits) : QStringLiteral("---");
    m_text.Draw(dc, changeText, m_layout.change, kCentredLineFormat, &under);
    const float ratio = quote_panel::Value(m_quote, 16);
    // The ratio is a fraction, and the small addition lifts halves that a float stores slightly
    // too low: 0.01235 becomes 1.2351 and prints "1.24%", where 1.23499 would print "1.23%".
    const QString percent = quote_panel::Present(ratio) ? Fixed(double(ratio) * 100 + 0.0001, 2) + QLatin1Char('%')
                                                        : QStringLiteral("---");
    m_text.Draw(dc, percent, m_layout.changePercent, kCentredLineFormat, &under);
}

void CTradeWndEx::DrawLotsLabel(paint::Dc* dc)
{
    dc->SelectFont(m_smallFont);
    dc->SetTextColor(Label());
    // The label lies in the band, so its background is Band() and not Back().
    const GridTextUnder under{m_layout.lotsLabel.ToQRect(), Band()};
    m_text.Draw(dc, LoadTextRes(kTextLots), m_layout.lotsLabel, kLeftLine, &under);
}

void CTradeWndEx::DrawExpiry(paint::Dc* dc)
{
    dc->SelectFont(m_gridFont);
    dc->SetTextColor(Label());
    // Spans the panel's whole width at the label's height, so that one background serves both
    // label and value.
    const GridTextUnder under{QRect(0, m_layout.expiryLabel.top, m_nWidth, m_layout.expiryLabel.Height()), Back()};
    m_text.Draw(dc, kExpiryLabel, m_layout.expiryLabel, kLeftLine, &under);
    m_text.Draw(dc, m_strExpiry, m_layout.expiryValue, kLeftLine, &under);
}

void CTradeWndEx::DrawQuoteGrid(paint::Dc* dc)
{
    dc->SelectFont(m_gridFont);
    const float reference = quote_panel::Value(m_quote, 0);
    const COLORREF neutral = Label();
    // Starts at the first row's top with a fixed height of 60 for the three rows; a taller grid in
    // the layout needs this number raised too.
    const GridTextUnder under{QRect(0, m_layout.grid[0][0].top, m_nWidth, 60), Back()};
    const auto price = [&](const paint::Rect& rect, float value, bool compare) {
        // No arrow is drawn in the grid, so the direction is not asked for. The previous close is
        // itself the reference and stays neutral.
        dc->SetTextColor(compare ? GetCompareColor(value, reference, nullptr) : neutral);
        m_text.Draw(dc, FormatPrice(value, m_nPriceDigits, false), rect, kLeftLine, &under);
    };
    const auto label = [&](const paint::Rect& rect, const QString& text) {
        dc->SetTextColor(neutral);
        m_text.Draw(dc, text, rect, kLeftLine, &under);
    };
    const auto& g = m_layout.grid;
    label(g[0][0], LoadTextRes(kTextHigh));
    price(g[0][1], quote_panel::Value(m_quote, 2), true);
    label(g[0][2], LoadTextRes(kTextOpen));
    price(g[0][3], quote_panel::Value(m_quote, 1), true);
    label(g[1][0], LoadTextRes(kTextLow));
    price(g[1][1], quote_panel::Value(m_quote, 3), true);
    label(g[1][2], LoadTextRes(kTextPrevClose));
    price(g[1][3], reference, false);
    label(g[2][0], LoadLangString(kLangShortSwap));
    label(g[2][1], m_strBuyInterest);
    label(g[2][2], LoadLangString(kLangLongSwap));
    label(g[2][3], m_strSellInterest);
}

void CTradeWndEx::DrawEditFrame(paint::Dc* dc)
{
    // A missing or hidden edit takes its frame and spin arrows with it.
    if (!m_pLotsEdit || m_pLotsEdit->isHidden())
        return;
    const paint::Rect& e = m_layout.lotsEdit;
    const bool enabled = m_pLotsEdit->isEnabled();
    // One pixel outside the edit on three sides and 13 on the right: an edit from 100 to 150 gets
    // a frame from 99 to 163. The fill comes before the arrows because it would cover them.
    const paint::Rect frame(e.left - 1, e.top - 1, e.right + 13, e.bottom + 1);
    dc->FillSolidRect(frame, enabled ? kEditBack : kEditBackDisabled);
    dc->FrameRect(frame, kEditFrame);
    DrawSpinArrow(dc, m_spinUp, m_layout.spinUp, enabled);
    DrawSpinArrow(dc, m_spinDown, m_layout.spinDown, enabled);
}

void CTradeWndEx::DrawSpinArrow(paint::Dc* dc, const QImage& bitmap, const paint::Rect& rect, bool enabled)
{
    if (bitmap.isNull())
        return;
    // Two states side by side: disabled left, enabled right.
    const int half = bitmap.width() / 2;
    // A bitmap 24 wide has halves of 12: disabled copies from x 0, enabled from x 12.
    dc->DrawImage(rect, bitmap, QRect(enabled ? half : 0, 0, half, bitmap.height()));
}
