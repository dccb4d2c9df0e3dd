// CPriceWnd: the level buttons, the quote's best prices and the painting.
#include "chart/intraday/depth_panel_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/intraday/quick_orders.h"
#include "chart/intraday/quote_panel_values.h"
#include "data/day_sessions.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_request_counter.h"
#include "ui/virtual/virtual_screen.h"

#include <cmath>

namespace {

// COLORREF order is blue, green, red, so 0x51FEFF is a light yellow.
constexpr COLORREF kTitleDark = 0x51FEFF, kTitleLight = 0x333333;
constexpr COLORREF kLabelDark = 0xCCCCCC, kLabelLight = 0x333333;
constexpr uint32_t kLine = paint::DT_VCENTER | paint::DT_SINGLELINE;

int SkinBitmap() { return GetConfig()->IsWhiteSkin() ? CPriceWnd::kLightBitmap : CPriceWnd::kDarkBitmap; }

}  // namespace

CPriceWnd::CPriceWnd()
{
    for (int i = 0; i < kLevels; ++i) {
        // Buy buttons have the ids from 0, sell buttons those from kLevels; OnPriceButtonClicked
        // tells the side from this.
        m_buyButtons[i].m_nId = i;
        m_sellButtons[i].m_nId = kLevels + i;
    }
}

CPriceWnd::~CPriceWnd()
{
    // The request is cancelled by request id and product, and without a product there is no code
    // to name.
    if (m_bHasProduct)
        tick_list::CancelTickRequest(m_nRequestId, m_nCodeId);
}

void CPriceWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    // While this is false LoadQuote marks the quote invalid without reading the market data;
    // Refresh sets it.
    m_bActive = false;
    m_bHasProduct = false;
    m_nRequestId = 0;
    const int bitmap = SkinBitmap();
    for (int i = 0; i < 2 * kLevels; ++i) {
        CPriceButton& b = i < kLevels ? m_buyButtons[i] : m_sellButtons[i - kLevels];
        b.m_nId = i;
        b.m_pHandler = this;
        b.SetBitmap(bitmap);
        b.m_nFontIndex = kButtonFont;
        b.m_nColorIndex = 36;
        b.m_strText.clear();
        // The buttons share the panel's text object by pointer, so m_text must stay in place as
        // long as they use it.
        b.m_pText = &m_text;
        if (host) {
            // Added hidden and at the origin: the number of rows depends on the product, so
            // SetProduct shows and places them.
            host->AddVirtualWnd(&b, this, false, paint::Rect(0, 0, kButtonWidth, kRowHeight));
            b.Invalidate();
        }
    }
}

void CPriceWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    // Without a product there is nothing to place yet; SetProduct will use the size stored here.
    if (m_bHasProduct)
        PlaceButtons();
}

void CPriceWnd::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CPriceWnd::Refresh()
{
    // Set even without a product, so that a later SetProduct can load its quote at once.
    m_bActive = true;
    if (!m_bHasProduct)
        return;
    LoadQuote(true);
    LoadLevels();
    Redraw();
}

void CPriceWnd::SetProduct(int32_t codeId)
{
    m_bHasProduct = true;
    // The code comes first because GetRowCount and LoadQuote read it, and the digits before
    // LoadLevels, which formats prices with them.
    m_nCodeId = codeId;
    m_nPriceDigits = GetProductPriceDigits(codeId);
    ShowRows();
    PlaceButtons();
    LoadQuote(true);
    LoadLevels();
    Redraw();
}

void CPriceWnd::UpdateData(int32_t codeId, bool newRequest)
{
    // A code of -1 addresses whatever product is shown; any other code must match it.
    if (!m_bHasProduct || (codeId != -1 && codeId != m_nCodeId))
        return;
    // Remembered before LoadQuote overwrites it, to notice a change between valid and invalid.
    const int wasValid = m_quote.valid;
    LoadQuote(newRequest);
    LoadLevels();
    // The buttons repaint what changed; the panel itself only shows the
    // volumes by the valid flag.
    if (m_quote.valid != wasValid)
        Redraw();
}

void CPriceWnd::UpdateLayout()
{
    // Moves nothing: it marks the buttons for repainting and then the panel's visible area on
    // layer 0.
    for (int i = 0; i < kLevels; ++i) {
        m_buyButtons[i].Invalidate();
        m_sellButtons[i].Invalidate();
    }
    if (m_pHost && m_pHost->IsVirtualWndVisible(this))
        m_pHost->InvalidateLayerRect(0, m_pHost->GetVisibleRect(this));
}

void CPriceWnd::ApplySettings()
{
    // The skin decides which bitmap the buttons use, so after a change each one gets it anew and
    // is repainted.
    const int bitmap = SkinBitmap();
    for (int i = 0; i < kLevels; ++i) {
        m_buyButtons[i].SetBitmap(bitmap);
        m_sellButtons[i].SetBitmap(bitmap);
        m_buyButtons[i].Invalidate();
        m_sellButtons[i].Invalidate();
    }
}

int CPriceWnd::GetRowCount() const
{
    const int kind = tick_list::ProductKind(m_nCodeId);
    // Products of kind 4 and 8 have one row per side, the others kLevels.
    return kind == 4 || kind == 8 ? 1 : kLevels;
}

void CPriceWnd::OnPriceButtonClicked(int id)
{
    // The id gives the side alone, 0 for the buy buttons and 1 for the sell buttons; the level
    // clicked is not passed on. Other ids are ignored.
    if (id >= 0 && id < kLevels)
        QuickOrders()->OpenOrderDialog(m_nCodeId, 0, 0);
    else if (id >= kLevels && id < 2 * kLevels)
        QuickOrders()->OpenOrderDialog(m_nCodeId, 1, 0);
}

void CPriceWnd::ShowRows()
{
    if (!m_pHost)
        return;
    const int rows = GetRowCount();
    // Runs over all levels, not just the used ones, so a change from many rows to one hides the
    // rest and a change back shows them again.
    for (int i = 0; i < kLevels; ++i) {
        m_pHost->ShowVirtualWnd(&m_buyButtons[i], i < rows);
        m_pHost->ShowVirtualWnd(&m_sellButtons[i], i < rows);
    }
}

void CPriceWnd::PlaceButtons()
{
    if (!m_pHost)
        return;
    const int n = GetRowCount();
    // The column is 54 pixels wide and ends 6 left of the middle: a width of 200 gives 40 to 94.
    const int left = m_nWidth / 2 - 60, right = m_nWidth / 2 - 6;
    for (int i = 0; i < n; ++i) {
        // Sell levels count upwards from the middle and buy levels downwards, so the best prices
        // meet there. If n is 5, sell 0 is in row 4 and buy 0 in row 5; with n = 1 the rows are 0
        // and 1. OnDraw uses the same order.
        const int sellTop = kTitleHeight + (n - 1 - i) * kRowHeight;
        const int buyTop = kTitleHeight + (n + i) * kRowHeight;
        m_pHost->MoveVirtualWnd(&m_sellButtons[i], paint::Rect(left, sellTop, right, sellTop + kRowHeight));
        m_pHost->MoveVirtualWnd(&m_buyButtons[i], paint::Rect(left, buyTop, right, buyTop + kRowHeight));
    }
}

bool CPriceWnd::LoadQuote(bool newRequest)
{
    if (!m_bActive) {
        m_quote.valid = 0;
        return false;
    }
    // Without a new request the former id stays, the one the destructor would cancel.
    if (newRequest)
        m_nRequestId = QuoteRequestCounter::Next();
    if (!GetData()->MarketData().GetOneMarket(m_nCodeId, m_quote)) {
        // The level prices keep their old values on failure, so readers must check the valid flag
        // first, as SetLevelText does.
        m_quote.valid = 0;
        return false;
    }
    // Value 9 becomes the first buy price and value 10 the first sell price; the other levels are
    // not written here.
    m_buy[0].price = quote_panel::Value(m_quote, 9);
    m_sell[0].price = quote_panel::Value(m_quote, 10);
    return true;
}

int CPriceWnd::DigitsOfDay() const
{
    DaySessions day;
    // Three digits are the fallback, set before the call and returned when no session is found.
    day.digits = 3;
    if (!GetData()->GetDaySessionTime(0, m_nCodeId, day))
        return 3;
    return day.digits;
}

int CPriceWnd::GetCompareColorIndex(float price, float reference) const
{
    return quote_panel::CompareColorIndex(price, reference, DigitsOfDay());
}

void CPriceWnd::SetLevelText(CPriceButton& button, float price, bool marketPriceKind, int digits)
{
    // The order matters: an invalid quote blanks the button whatever the stored price is, and the
    // market price marker must be caught before it is formatted as a number.
    if (!m_quote.valid) {
        button.SetText(QString(), 36);
        return;
    }
    // The marker 1e9 is exact in a float, whose neighbours there are at least 32 away, so the
    // tolerance accepts no other price.
    if (marketPriceKind && std::fabs(double(price) - 1e9) < 1e-8) {
        button.SetText(LoadTextRes(kMarketPriceText), 36);
        return;
    }
    const float reference = quote_panel::Value(m_quote, 0);
    // Colour 36 is the neutral one and stays when price or reference is zero, as a comparison
    // would mean nothing then.
    int colour = 36;
    if (quote_panel::NonZero(price) && quote_panel::NonZero(reference))
        colour = quote_panel::CompareColorIndex(price, reference, digits);
    // The text uses the product's price digits, while the colour was compared with the day's
    // digits passed in.
    button.SetText(FormatPrice(price, m_nPriceDigits, false), colour);
}

void CPriceWnd::LoadLevels()
{
    const int rows = GetRowCount();
    const int kind = tick_list::ProductKind(m_nCodeId);
    // Looked up once for all rows; an invalid quote shows no price, so the lookup is skipped.
    const int digits = m_quote.valid ? DigitsOfDay() : 3;
    for (int i = 0; i < rows; ++i) {
        // The market price text can appear on both sides for kind 2, but on the buy side alone for
        // kind 3.
        SetLevelText(m_sellButtons[i], m_sell[i].price, kind == 2, digits);
        SetLevelText(m_buyButtons[i], m_buy[i].price, kind == 2 || kind == 3, digits);
    }
}

void CPriceWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    const COLORREF back = GetColorManager()->GetColor(CLR_PANEL_BACK);
    // Ground and lines come before the product check, so an empty panel is painted too. The lines
    // stay at rows 40 and 140 whatever the number of rows.
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), back);
    dc->FillSolidRect(paint::Rect(0, 40, m_nWidth, 41), kLineColour);
    dc->FillSolidRect(paint::Rect(0, 140, m_nWidth, 141), kLineColour);
    if (!m_bHasProduct)
        return;
    const GridTextUnder under{QRect(0, 0, m_nWidth, m_nHeight), back};
    const QFont old = dc->GetFont();
    dc->SetBkMode(paint::TRANSPARENT);

    SymbolInfo info;
    // For an unknown symbol the title is empty.
    const QString title = GetData()->Dict().GetSymbolInfo(m_nCodeId, info) ? info.name : QString();
    // The font is selected before the title is measured, because the extent depends on the current
    // font.
    dc->SelectFont(m_text.Font(4));
    dc->SetTextColor(quote_panel::SkinColour(kTitleDark, kTitleLight));
    // Centred when it fits, else from the left edge.
    const uint32_t align = dc->GetTextExtent(title).width() <= m_nWidth ? uint32_t(paint::DT_CENTER) : 0u;
    m_text.Draw(dc, title, paint::Rect(0, 0, m_nWidth, kTitleHeight), kLine | align, &under);

    const int n = GetRowCount();
    const int kind = info.market[2];
    const bool volumes = m_quote.valid && kind != 4 && kind != 8;
    const QString sellLabel = LoadTextRes(6029), buyLabel = LoadTextRes(6030);
    dc->SetTextColor(quote_panel::SkinColour(kLabelDark, kLabelLight));
    const int half = m_nWidth / 2;
    const QFont& labelFont = m_text.Font(2);
    const QFont& volumeFont = m_text.Font(3);
    for (int row = 0; row < 2 * n; ++row) {
        const bool sell = row < n;
        const int y = kTitleHeight + row * kRowHeight;
        dc->SelectFont(labelFont);
        m_text.Draw(dc, sell ? sellLabel : buyLabel, paint::Rect(6, y, half - 6, y + kRowHeight), kLine, &under);
        if (!volumes)
            continue;
        // The upper half runs from the deepest sell level to the best: if n is 5, row 0 shows sell
        // 4, row 4 sell 0 and row 5 buy 0. This must match PlaceButtons, or volumes would stand
        // beside the wrong prices.
        const Level& level = sell ? m_sell[n - 1 - row] : m_buy[row - n];
        dc->SelectFont(volumeFont);
        // The right edge is 2 * half - 6: a width of 200 gives columns 106 to 194.
        m_text.Draw(dc, FormatVolume(level.volume), paint::Rect(half + 6, y, half + 6 + half - 12, y + kRowHeight),
                    paint::DT_RIGHT | paint::DT_NOCLIP | kLine, &under);
    }
    // Puts back the font the caller had selected; the returns above come before any font change.
    dc->SelectFont(old);
}
