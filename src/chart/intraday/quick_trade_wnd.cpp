// CTradeWndEx: children, layout, the quote and the product's trade symbol.
#include "chart/intraday/quick_trade_wnd.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/intraday/quote_panel_values.h"
#include "chart/intraday/tick_list_paint.h"
#include "data/day_sessions.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_request_counter.h"
#include "data/server_clock.h"
#include "libs/controls/trade_edit.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

namespace {

constexpr int kModeButtonFrames = 2;
constexpr int kLotButtonFrames = 3;
const char* const kInitialLotLabels[CTradeWndEx::kLotButtons] = {"0.05", "0.1", "0.5", "1", "2", "5", "10", "20"};
// The panel's CJK face, as the system names it.
const QString kFace = QStringLiteral("宋体");

// The edit sits inside the frame the panel paints; it shows its own
// background in the frame's colours.
const QString kEditStyle = QStringLiteral("QLineEdit { background: #FFFFFF; color: #000000; border: none; padding: 0; }"
                                          "QLineEdit:disabled { background: #D4D0C8; color: #808080; }");

}  // namespace

CTradeWndEx::CTradeWndEx()
    : m_titleFont(paint::MakeFont(kFace, 25, 700)),
      m_lastFont(paint::MakeFont(kFace, 22, 700)),
      m_smallFont(paint::MakeFont(kFace, 12, 400)),
      m_editFont(paint::MakeFont(kFace, 13, 400)),
      m_buttonFont(paint::MakeFont(kFace, 16, 400)),
      m_gridFont(paint::MakeFont(kFace, 12, 700)),
      m_changeFont(paint::MakeFont(QStringLiteral("Arial"), 15, 700))
{
    m_sellButton.m_nId = kSellButtonId;
    m_buyButton.m_nId = kBuyButtonId;
    m_modeButton.m_nId = kModeButtonId;
    // Lot button ids are consecutive, so an id minus kFirstLotButtonId is the index in
    // m_lotButtons.
    for (int i = 0; i < kLotButtons; ++i)
        m_lotButtons[size_t(i)].m_nId = kFirstLotButtonId + i;
    LoadImages();
}

CTradeWndEx::~CTradeWndEx()
{
    // The quote request is cancelled at the server, as every pane does.
    if (m_bHasProduct)
        tick_list::CancelTickRequest(m_nRequestId, m_nCodeId);
    // The edits belong to the host; one that outlives the panel goes with it.
    delete m_pLotsEdit.data();
    delete m_pSlippageEdit.data();
}

void CTradeWndEx::LoadImages()
{
    // The loop runs over m_arrows and indexes this list, so that array must not grow beyond eight
    // without more ids here.
    const int ids[8] = {5644, 5646, 587, 588, 707, 708, 709, 710};
    for (size_t i = 0; i < m_arrows.size(); ++i)
        m_arrows[i] = paint::LoadPngResource(ids[i]);
    m_spinUp = paint::LoadBitmapResource(kSpinUpBitmap, paint::kKeyWhite);
    m_spinDown = paint::LoadBitmapResource(kSpinDownBitmap, paint::kKeyWhite);
}

// Adds the panel's children to the host. The rectangles given here are provisional or empty; the
// RecalcLayout call at the end places the children, so it has to follow the last add.
void CTradeWndEx::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    // Without a host only the size is kept, and neither edit is created.
    if (!host)
        return;
    host->AddVirtualWnd(&m_border1, this, true, paint::Rect(0, 0, width, 3));
    host->AddVirtualWnd(&m_border2, this, true, paint::Rect(0, 3, width, 6));
    // The maximum keeps the bottom from rising above the top edge of 6 in a very low panel.
    if (m_pFenBiWnd)
        host->AddVirtualWnd(m_pFenBiWnd, this, true, paint::Rect(0, 6, width, std::max(height, 6)));

    const QImage lotImage = paint::LoadPngResource(kLotImageTheme);
    for (int i = 0; i < kLotButtons; ++i) {
        CPriceButtonEx& b = m_lotButtons[size_t(i)];
        b.m_nId = kFirstLotButtonId + i;
        b.m_pHandler = this;
        b.m_image = lotImage;
        b.m_nFrameCount = kLotButtonFrames;
        b.m_textFont = m_smallFont;
        b.m_strText = QString::fromLatin1(kInitialLotLabels[i]);
        host->AddVirtualWnd(&b, this, false, paint::Rect());
    }

    m_pLotsEdit = new CTradeEdit2(host);
    m_pLotsEdit->setFont(m_editFont);
    m_pLotsEdit->setStyleSheet(kEditStyle);
    m_pLotsEdit->setFrame(false);
    // Marked visible now: it shows once laid out, and only while the panel is.
    host->AttachChildControl(this, m_pLotsEdit, kLotsEditId, true, QString(), paint::Rect());
    m_pLotsEdit->SetWindowTextW(QStringLiteral("0.05"));
    m_pSlippageEdit = new CTradeEdit2(host);
    m_pSlippageEdit->setFont(m_editFont);
    // Slippage takes values from 0 to 65535.
    m_pSlippageEdit->SetRange(0, 0xFFFF, 0);
    host->AttachChildControl(this, m_pSlippageEdit, kSlippageEditId, false, QString(), paint::Rect());

    for (CPriceButtonEx* b : {&m_sellButton, &m_buyButton}) {
        b->m_pHandler = this;
        b->m_textFont = m_buttonFont;
        // Split drawing expects a label character, a separator and then the price, which is how
        // UpdatePriceButtons builds the text.
        b->m_bSplit = true;
        host->AddVirtualWnd(b, this, false, paint::Rect());
    }
    // Sell stands on the left with its price at the right, and buy is its mirror image, so the two
    // prices meet around the gap in the middle.
    m_sellButton.m_nSplitLayout = 0;
    m_buyButton.m_nSplitLayout = 1;

    SetModeTexts(GetTradeData()->Settings().tradeMode, true);
    m_modeButton.m_pHandler = this;
    m_modeButton.m_textFont = m_smallFont;
    m_modeButton.m_image = paint::LoadPngResource(kModeImage);
    m_modeButton.m_nFrameCount = kModeButtonFrames;
    host->AddVirtualWnd(&m_modeButton, this, false, paint::Rect());
    UpdateEnableState();
    RecalcLayout();
}

void CTradeWndEx::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    RecalcLayout();
}

// Works from the width and height alone. Most rows sit at fixed heights, and only some parts
// follow the width. At width 300 the sell button spans 5 to 147 and the buy button 153 to 295,
// with 6 pixels between them.
CTradeWndEx::Layout CTradeWndEx::ComputeLayout(int w, int h)
{
    Layout l;
    l.border1 = paint::Rect(0, 165, w, 166);
    l.tickList = paint::Rect(0, 1, w, std::max(h, 1));
    l.border2 = paint::Rect(0, h - 1, w, h);
    l.lastPrice = paint::Rect(10, 40, (w - 25) / 2 - 15, 65);
    // The arrow hangs on the right edge of the last price, so it moves along when the width
    // changes: at width 300 the price ends at 122 and the arrow spans 124 to 137.
    l.arrow = paint::Rect(l.lastPrice.right + 2, 42, l.lastPrice.right + 15, 62);
    l.change = paint::Rect(w / 2, 40, w / 2 + 60, 65);
    l.changePercent = paint::Rect(w / 2 + 65, 40, w / 2 + 115, 65);
    const int half = (w - 15) / 2;
    l.sellButton = paint::Rect(5, 70, 5 + half, 108);
    l.buyButton = paint::Rect(w - 5 - half, 70, w - 5, 108);
    l.modeButton = paint::Rect(6, 117, 72, 137);
    l.lotsLabel = paint::Rect(77, 117, 107, 137);
    l.lotsEdit = paint::Rect(110, 120, 160, 136);
    l.spinUp = paint::Rect(160, 120, 172, 128);
    l.spinDown = paint::Rect(160, 128, 172, 136);
    // Each button gets an equal whole-pixel step, of which the last 3 pixels are the gap. With
    // eight buttons at width 300 the step is 36, and the last button spans 257 to 290.
    const int a = (w - 10) / kLotButtons;
    for (int i = 0; i < kLotButtons; ++i)
        l.lotButtons[size_t(i)] = paint::Rect(5 + i * a, 145, 5 + i * a + a - 3, 159);
    // Three rows of 20 start at 168, 188 and 208 and end at 228, exactly where the expiry row
    // begins. Moving one means moving the other.
    for (int r = 0; r < 3; ++r) {
        const int y = 168 + 20 * r;
        l.grid[size_t(r)] = {paint::Rect(5, y, 55, y + 20), paint::Rect(60, y, 150, y + 20),
                             paint::Rect(150, y, 200, y + 20), paint::Rect(200, y, 290, y + 20)};
    }
    l.expiryLabel = paint::Rect(5, 228, 55, 248);
    // To the panel's width: the time would be cut at the height.
    l.expiryValue = paint::Rect(60, 228, w - 10, 248);
    return l;
}

void CTradeWndEx::RecalcLayout()
{
    // The layout is computed before the host check, so m_layout is current even for a panel
    // without a host.
    m_layout = ComputeLayout(m_nWidth, m_nHeight);
    if (!m_pHost)
        return;
    m_pHost->MoveVirtualWnd(&m_border1, m_layout.border1);
    m_pHost->MoveVirtualWnd(&m_border2, m_layout.border2);
    if (m_pFenBiWnd)
        m_pHost->MoveVirtualWnd(m_pFenBiWnd, m_layout.tickList);
    const std::pair<CPriceButtonEx*, paint::Rect> shown[] = {{&m_sellButton, m_layout.sellButton},
                                                             {&m_buyButton, m_layout.buyButton},
                                                             {&m_modeButton, m_layout.modeButton}};
    for (const auto& [button, rect] : shown) {
        m_pHost->MoveVirtualWnd(button, rect);
        m_pHost->ShowVirtualWnd(button, true);
    }
    for (int i = 0; i < kLotButtons; ++i) {
        CPriceButtonEx& b = m_lotButtons[size_t(i)];
        m_pHost->MoveVirtualWnd(&b, m_layout.lotButtons[size_t(i)]);
        // Every lot button is placed, but only the first m_nQuickLotCount are shown: with 5,
        // indexes 0 to 4 are visible.
        m_pHost->ShowVirtualWnd(&b, i < m_nQuickLotCount);
    }
    PlaceLotsEdit();
}

void CTradeWndEx::PlaceLotsEdit()
{
    if (m_pHost && m_pLotsEdit)
        m_pHost->MoveChildControl(this, m_pLotsEdit, m_layout.lotsEdit);
}

void CTradeWndEx::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CTradeWndEx::SetProduct(int32_t codeId)
{
    // Refresh comes first because it sets m_bActive, without which LoadQuote below would give up.
    // If a product is already set, this still reloads the old one.
    Refresh();
    // The cancel needs the old code and request id, so it must run before m_nCodeId is overwritten
    // and before LoadQuote draws a new id.
    if (m_bHasProduct && codeId != m_nCodeId)
        tick_list::CancelTickRequest(m_nRequestId, m_nCodeId);
    m_nCodeId = codeId;
    m_bHasProduct = true;
    m_nPriceDigits = GetProductPriceDigits(codeId);
    // Another product's prices are no previous prices of this one.
    m_fPrevBuy = m_fPrevSell = 0.0f;
    // Marking the quote invalid stops LoadQuote from copying the old product's prices back into
    // the previous prices just cleared.
    m_quote.valid = 0;
    // The bitmaps show the direction of the last price move, which says nothing about the new
    // product. They stay empty until its price first moves.
    m_sellButton.m_bitmap = QImage();
    m_buyButton.m_bitmap = QImage();
    LoadTradeModeTexts();
    LoadQuote(true);
    LoadProductInfo();
    LoadOrderInputs();
    UpdatePriceButtons();
    UpdateEnableState();
    Redraw();
}

void CTradeWndEx::UpdateData(int32_t codeId)
{
    // A code of -1 concerns every product; otherwise only the shown product's notice counts.
    if (!m_bHasProduct || (codeId != -1 && codeId != m_nCodeId))
        return;
    // No new request id is drawn for a notice, so the id held for a later cancel stays the same.
    LoadQuote(false);
    UpdatePriceButtons();
    RedrawQuote();
}

void CTradeWndEx::RedrawQuote()
{
    if (!m_pHost)
        return;
    // A quote changes only the last price row and the three grid rows, here y 40 to 65 and 168 to
    // 228 over the full width. The buy and sell buttons are windows of their own and are
    // invalidated in UpdatePriceButtons.
    const paint::Rect row(0, m_layout.lastPrice.top, m_nWidth, m_layout.lastPrice.bottom);
    const paint::Rect grid(0, m_layout.grid[0][0].top, m_nWidth, m_layout.grid[2][0].bottom);
    m_pHost->InvalidateVirtualWnd(0, this, &row);
    m_pHost->InvalidateVirtualWnd(0, this, &grid);
}

void CTradeWndEx::Refresh()
{
    m_bActive = true;
    // The active flag is set even without a product, so that the first SetProduct can load its
    // quote.
    if (!m_bHasProduct)
        return;
    LoadQuote(true);
    UpdatePriceButtons();
    Redraw();
}

// Finds the trading side's symbol through the product's code text. The result is null without a
// product or without a match, so callers have to test it.
const QMR7_DATA_SYMBOL* CTradeWndEx::TradeSymbol() const
{
    if (!m_bHasProduct)
        return nullptr;
    const TradeProduct* product = GetTradeData()->FindProductBySource(CodeIdToString(m_nCodeId).toStdString());
    return product ? product->symbol : nullptr;
}

void CTradeWndEx::SetShowExpiry(bool show)
{
    m_bShowExpiry = show;
    if (const QMR7_DATA_SYMBOL* symbol = TradeSymbol()) {
        if (symbol->starttime != 0 && symbol->endtime != 0)
            m_strExpiry = FormatDisplayTime(symbol->endtime);
    } else {
        m_strExpiry.clear();
    }
    Redraw();
}

void CTradeWndEx::UpdateSkin()
{
    // The image is loaded once and given to every lot button. Each one is then invalidated itself,
    // being a window of its own.
    const QImage image = paint::LoadPngResource(GetUserUsageHabit()->m_nTheme != 0 ? kLotImageTheme : kLotImage);
    for (CPriceButtonEx& b : m_lotButtons) {
        b.m_image = image;
        b.m_nFrameCount = kLotButtonFrames;
        b.Invalidate();
    }
}

bool CTradeWndEx::LoadQuote(bool newRequest)
{
    if (!m_bActive) {
        m_quote.valid = 0;
        return false;
    }
    if (newRequest)
        m_nRequestId = QuoteRequestCounter::Next();
    // The prices on show become the previous ones, so this has to run before GetOneMarket
    // overwrites m_quote. If sell goes from 1.1000 to 1.1002, m_fPrevSell holds 1.1000 afterwards.
    // An invalid quote leaves the previous prices alone.
    if (m_quote.valid) {
        m_fPrevBuy = quote_panel::Value(m_quote, 9);
        m_fPrevSell = quote_panel::Value(m_quote, 10);
    }
    if (!GetData()->MarketData().GetOneMarket(m_nCodeId, m_quote)) {
        // A failed read marks the quote invalid, which empties the buttons' texts and keeps its
        // numbers from serving as previous prices next time.
        m_quote.valid = 0;
        return false;
    }
    return true;
}

void CTradeWndEx::LoadProductInfo()
{
    SymbolInfo info;
    const QMR7_DATA_SYMBOL* symbol = TradeSymbol();
    if (!GetData()->Dict().GetSymbolInfo(m_nCodeId, info) || !symbol) {
        m_strBuyInterest.clear();
        m_strSellInterest.clear();
        return;
    }
    // The figures are shown as they stand with a percent sign, without scaling: -2.5 becomes
    // "-2.50%".
    m_strBuyInterest = QString::asprintf("%.2f%%", symbol->buyInterest);
    m_strSellInterest = QString::asprintf("%.2f%%", symbol->sellInterest);
    m_dLotStep = symbol->volumeStep;
    m_dMinLots = symbol->minVolume;
    const bool large = IsQuoteOnlySymbol(m_nCodeId);
    m_sellButton.m_bLargePrice = large;
    m_buyButton.m_bLargePrice = large;
}

COLORREF CTradeWndEx::GetCompareColor(float price, float reference, int* direction) const
{
    DaySessions day;
    day.digits = 3;
    // Without session data for the product, prices are compared at 3 digits.
    const int digits = GetData()->GetDaySessionTime(0, m_nCodeId, day) ? day.digits : 3;
    const int index = quote_panel::CompareColorIndex(price, reference, digits);
    const bool redRises = GetUserUsageHabit()->m_nUpDownColorMode != 0;
    constexpr COLORREF kGreen = 0x31B443, kRed = 0x3232D7;
    int d = 0;
    COLORREF colour = quote_panel::SkinColour(0xD7D1C7, 0x333333);
    // Index 35 is a rise and 37 a fall; any other index keeps the neutral skin colour and
    // direction 0. The user's setting swaps the colours but not the direction, so a caller can
    // rely on 1 for up and 2 for down in either mode.
    if (index == 35) {
        d = 1;
        colour = redRises ? kRed : kGreen;
    } else if (index == 37) {
        d = 2;
        colour = redRises ? kGreen : kRed;
    }
    if (direction)
        *direction = d;
    return colour;
}

int CTradeWndEx::GetPriceTickBitmap(float price, float previous) const
{
    // A first price has nothing to differ from.
    if (!quote_panel::NonZero(previous) || !quote_panel::Present(price))
        return 0;
    int direction = 0;
    GetCompareColor(price, previous, &direction);
    if (direction == 0)
        return 0;
    const CUserUsageHabit* habit = GetUserUsageHabit();
    const bool up = direction == 1;
    const bool mode1 = habit->m_nUpDownColorMode != 0;
    if (habit->m_nTheme != 0)
        return up != mode1 ? 683 : 682;
    return up != mode1 ? 703 : 702;
}

void CTradeWndEx::UpdatePriceButtons()
{
    if (!m_quote.valid) {
        // With an empty text the button paints its background alone, so no outdated price stays on
        // show.
        m_sellButton.m_strText.clear();
        m_buyButton.m_strText.clear();
    } else {
        const float sell = quote_panel::Value(m_quote, 10);
        const float buy = quote_panel::Value(m_quote, 9);
        // The side's first character, a separator and the price: the split
        // painter shows the character as the label in every language.
        const auto text = [this](int label, float price) {
            return LoadTextRes(label).left(1) + QLatin1Char(' ') + FormatPrice(price, m_nPriceDigits, false);
        };
        m_sellButton.m_strText = text(kTextSell, sell);
        m_buyButton.m_strText = text(kTextBuy, buy);
        // An id of 0 means no move, and the current bitmap is kept: the button holds the look of
        // the last move until the price changes again.
        if (const int id = GetPriceTickBitmap(sell, m_fPrevSell))
            m_sellButton.SetBitmap(id);
        if (const int id = GetPriceTickBitmap(buy, m_fPrevBuy))
            m_buyButton.SetBitmap(id);
    }
    // The texts are written straight into the buttons' fields, which triggers no repaint, so it is
    // asked for here in both cases.
    m_sellButton.Invalidate();
    m_buyButton.Invalidate();
}
