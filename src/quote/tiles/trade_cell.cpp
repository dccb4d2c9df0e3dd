/*
 * Shows one product's quote as a tile and turns clicks on its two price buttons into orders.
 * ApplyQuote stores a record beside the previous one, derives directions, digits and spread, and
 * marks the parts that moved; OnDraw later paints from those stored values. One table of
 * rectangles serves painting, hit tests and repaint marks, so they change together. Product data
 * is looked up in the trade store when needed, and lots entered in the box are written back there
 * as the product's default. Create has to come first, since it makes the buttons and the box.
 */
#include "quote/tiles/trade_cell.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "libs/langtext/text_res.h"
#include "libs/protocol/trade_records.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/paint/images.h"
#include "quote/tiles/tile_price_text.h"
#include "quote/tiles/trade_virtual_wnd.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QStaticText>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <map>

namespace {

QString Text(int id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

const QFont& Font(int kind)
{
    // Static, because the function returns a reference and the fallback must outlive the call.
    static const QFont fallback;
    const QFont* font = GetPublicDraw()->GetFont(&fallback, kind);
    return font ? *font : fallback;
}

COLORREF Colour(int kind) { return GetPublicDraw()->GetColor(kind); }

// Widths of the tile's texts by font kind: measuring shapes the text, and a
// repaint of a panel measures the same few labels and prices again and again.
int TextWidth(paint::Dc* dc, int fontKind, const QString& text);

// The fixed "unchanged" grey is made for dark grounds; on the light skin's
// white it would all but vanish.
COLORREF TextColour(int kind, bool light)
{
    // Kind 27 is the unchanged colour of prices and kind 30 that of captions; other kinds keep
    // their colour on both skins.
    if (light && (kind == 27 || kind == 30))
        return 0x333333;
    return Colour(kind);
}

bool LightColours() { return GetColorManager()->m_nSkin == 1; }

int ColourFlag() { return GetDeepReportData()->m_nColorFlag; }

// Colour kind of a direction: rising, falling, unchanged, the first two
// swapped by the colour convention.
int DirectionColourKind(int direction, int rising, int falling, int unchanged, bool swap)
{
    // With kinds 25, 26 and 27, a rise gives 25, or 26 when swapped; a fall gives the other one,
    // and direction 0 gives 27 either way.
    if (direction > 0)
        return swap ? falling : rising;
    if (direction < 0)
        return swap ? rising : falling;
    return unchanged;
}

// A skin bitmap of the light skin, loaded once per file.
const QImage* SkinBitmap(int kind)
{
    static std::map<QString, QImage> cache;
    const QString path = GetColorManager()->GetSkinBitmapPath(kind);
    if (path.isEmpty())
        return nullptr;
    // A file that fails to load is kept as a null image, so it is not tried again at each repaint.
    // Pointers to map entries stay valid when more are added, which lets the caller hold the
    // result.
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.emplace(path, QImage(path)).first;
    return it->second.isNull() ? nullptr : &it->second;
}

QRegion RoundRectRegion(const QRect& rect, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    // A region is made of whole pixels, so the curve is first turned into a polygon with integer
    // corners.
    return QRegion(path.toFillPolygon().toPolygon());
}

// One line of the tile's text with its layout kept: every tile of a panel
// draws the same labels, and prices that did not move, at every repaint;
// laying a text out again each time is most of a tile's paint.
const QStaticText& TextLayout(int fontKind, const QString& text)
{
    static QHash<QPair<int, QString>, QStaticText> layouts;
    const QFont& font = Font(fontKind);
    // The family is part of the key so that a font kind given another family does not draw with
    // layouts made for the old one.
    const QPair<int, QString> key(fontKind, font.family() + QLatin1Char('|') + text);
    auto it = layouts.find(key);
    if (it == layouts.end()) {
        // Moving prices keep adding new texts, so the cache is emptied as a whole once it holds
        // more than 4096; texts still on screen are laid out again at the next paint.
        if (layouts.size() > 4096)
            layouts.clear();
        QStaticText layout(text);
        // Plain text keeps a name with characters such as "<" from being read as markup.
        layout.setTextFormat(Qt::PlainText);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laying out in this font now makes size() give the width in it, which DrawTextLine and
        // TextWidth depend on.
        layout.prepare(QTransform(), font);
        it = layouts.insert(key, layout);
    }
    // The reference points into the hash, which the next call may rearrange or clear, so callers
    // use it at once and do not keep it.
    return *it;
}

// format: DT_LEFT, DT_RIGHT or DT_CENTER, and DT_VCENTER or DT_BOTTOM; never clipped.
void DrawTextLine(paint::Dc* dc, int fontKind, const QString& text, const paint::Rect& rect, COLORREF colour,
                  uint32_t format)
{
    QPainter* painter = dc->painter();
    if (text.isEmpty() || !painter)
        return;
    const QStaticText& layout = TextLayout(fontKind, text);
    const QFont& font = Font(fontKind);
    // Rounded up, so right-aligned text does not run over its edge by part of a pixel.
    const int width = static_cast<int>(std::ceil(layout.size().width()));
    const int height = QFontMetrics(font).height();
    int x = rect.left;
    if (format & paint::DT_CENTER)
        x = (rect.left + rect.right - width) / 2;
    else if (format & paint::DT_RIGHT)
        x = rect.right - width;
    // Without DT_BOTTOM the line is centred: 15 high between 24 and 44, it starts at (24 + 44 -
    // 15) / 2 = 26.
    const int y = (format & paint::DT_BOTTOM) ? rect.bottom - height : (rect.top + rect.bottom - height) / 2;
    painter->setFont(font);
    painter->setPen(platform::ToQColor(colour));
    painter->drawStaticText(QPoint(x, y), layout);
}

void DrawLabel(paint::Dc* dc, int fontKind, const QString& text, const paint::Rect& rect, COLORREF colour)
{
    DrawTextLine(dc, fontKind, text, rect, colour, paint::DT_LEFT | paint::DT_VCENTER);
}

int TextWidth(paint::Dc*, int fontKind, const QString& text)
{
    // Measures with the same cached layout that is painted, so the two widths agree; the first
    // parameter plays no part.
    return text.isEmpty() ? 0 : static_cast<int>(std::ceil(TextLayout(fontKind, text).size().width()));
}

QString LotsText(double lots) { return QString::asprintf("%.2f", lots); }

bool Contains(const paint::Rect& r, QPoint p)
{
    // Right and bottom edges are outside, so a point on the border between two touching rectangles
    // belongs to just one of them.
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

TileTradeActions& TradeActions()
{
    // Starts out empty, and Trade calls the real order functions for the entries that are empty.
    static TileTradeActions actions;
    return actions;
}

}  // namespace

// Passing an empty set of actions brings back the real order functions.
void SetTileTradeActionsForTesting(TileTradeActions actions) { TradeActions() = std::move(actions); }

CTradeCell::CTradeCell() = default;

CTradeCell::~CTradeCell()
{
    // The box is the host's child; it goes with the tile.
    delete m_pLotsBox.data();
}

// Looked up on each call instead of kept, so that a product removed from the store does not leave
// a stale pointer in the tile. The result is null for an empty tile or an unknown product, and
// callers have to test it.
TradeProduct* CTradeCell::Product() const
{
    if (m_cur.codeId == 0)
        return nullptr;
    return GetTradeData()->FindProductBySource(CodeIdToString(m_cur.codeId).toStdString());
}

// The two skins number their images separately: ApplySideImage uses the light numbers for files
// and the dark ones for shared bitmaps, so a 6 differs between them. For a rising sell side the
// light skin gives 6, or 8 with the flag, and the dark skin 4, or 3 with the flag. Direction 0
// ignores the flag: 7 and 5 for sell and buy on light, 11 and 12 on dark.
int CTradeCell::ButtonImageKind(int id, int direction, bool light, bool flag)
{
    if (id == kSellId) {
        if (light)
            return direction > 0 ? (flag ? 8 : 6) : direction < 0 ? (flag ? 6 : 8) : 7;
        return direction > 0 ? (flag ? 3 : 4) : direction < 0 ? (flag ? 4 : 3) : 11;
    }
    if (light)
        return direction > 0 ? (flag ? 12 : 10) : direction < 0 ? (flag ? 10 : 12) : 5;
    return direction > 0 ? (flag ? 5 : 6) : direction < 0 ? (flag ? 6 : 5) : 12;
}

void CTradeCell::Create(QWidget* host, int width, int height)
{
    CVirtualWndBase::Create(host, width, height, nullptr);
    Invalidate(false);
    // The buttons start with an empty rectangle; Layout below gives them their place and size.
    m_btnSell.Create(paint::Rect(), host, this, kSellId, this);
    m_btnSell.SetBitmap(GetPublicDraw()->GetBitmap(nullptr, 11), 8, 8);
    m_btnBuy.Create(paint::Rect(), host, this, kBuyId, this);
    m_btnBuy.SetBitmap(GetPublicDraw()->GetBitmap(nullptr, 12), 8, 8);
    // Click regions: round-cornered, less the notch the spread badge sits in.
    const QRegion base = QRegion(0, 0, 96, 81).intersected(RoundRectRegion(QRect(0, 0, 96, 81), 2));
    m_btnSell.SetRegion(base.subtracted(RoundRectRegion(QRect(76, 62, 20, 19), 2)));
    m_btnBuy.SetRegion(base.subtracted(RoundRectRegion(QRect(0, 62, 20, 19), 2)));
    // No quote has arrived yet, so both buttons start disabled until ApplyQuote brings a code and
    // asks again.
    UpdateButtons(0);
    Layout();
    AddChild(&m_btnSell, m_rc[kSellButton]);
    AddChild(&m_btnBuy, m_rc[kBuyButton]);
    m_btnSell.Show(1, 0);
    m_btnBuy.Show(1, 0);

    auto* box = new CTileLotsBox(host, kLotsBoxId);
    box->hide();
    box->setFont(Font(2));
    box->m_bNumeric = true;
    box->m_bDecimalPoint = true;
    box->m_nDecimals = 2;
    box->m_dMin = 0;
    // A wide limit until a product is known; FillLotsList and LoadDefaultLots replace it with the
    // product's own maximum.
    box->m_dMax = 9999;
    box->m_bMouseOpens = true;
    box->m_bOwnerPaint = true;
    // Through this handler a change in the box gets to OnComboChanged, which takes over the lots
    // for the next order.
    box->m_pHandler = this;
    m_pLotsBox = box;
    AddEmbeddedWindow(box, paint::Rect());
    UpdateLotsEnabled();
    // The first Layout ran before the box existed, so this second one is what puts it in its
    // place.
    Layout();
    Invalidate(false);
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

void CTradeCell::Layout()
{
    // The entries stand in the order of the layout indices, so a new index needs its rectangle at
    // the same position here. Coordinates count from the tile's top left corner. The halves match:
    // 3 to 97 and 101 to 195 are both 94 wide, with 4 between them.
    static constexpr paint::Rect kTable[kRectCount] = {
        {1, 1, 197, 23},     {},                  {},                  {},
        {1, 24, 197, 44},    {116, 0, 144, 22},   {144, 2, 196, 24},   {},
        {1, 24, 98, 44},     {98, 24, 197, 44},   {3, 44, 97, 106},    {101, 44, 195, 106},
        {13, 82, 43, 102},   {163, 82, 193, 102}, {3, 44, 97, 79},     {101, 44, 195, 79},
        {3, 44, 97, 106},    {101, 44, 195, 106}, {3, 108, 195, 127},  {3, 108, 99, 127},
        {99, 108, 195, 127}, {85, 93, 113, 109},  {37, 58, 161, 93},
    };
    // The panel only uses 198 x 130; other sizes keep the left-top anchored table.
    for (int i = 0; i < kRectCount; ++i)
        m_rc[static_cast<size_t>(i)] = kTable[i];
    // The same 94 x 62 that ApplySideImage gives for the dark skin's button images, and the size
    // of the button rectangles from y 44 to 106.
    m_btnSell.SetSize(94, 62);
    m_btnBuy.SetSize(94, 62);
    m_btnSell.SetRect(m_rc[kSellButton]);
    m_btnBuy.SetRect(m_rc[kBuyButton]);
    m_btnSell.Show(1, 0);
    m_btnBuy.Show(1, 0);
    if (m_pLotsBox)
        PlaceEmbeddedWindow(m_pLotsBox, m_rc[kLotsBox]);
}

void CTradeCell::SetSize(int width, int height)
{
    Invalidate(false);
    CVirtualWndBase::SetSize(width, height);
    if (m_pLotsBox) {
        if (QLineEdit* edit = m_pLotsBox->lineEdit())
            edit->selectAll();
        m_pLotsBox->update();
    }
    Layout();
}

int CTradeCell::Select()
{
    m_bSelected = 1;
    Invalidate(false);
    return 1;
}

int CTradeCell::Deselect()
{
    m_bSelected = 0;
    Invalidate(false);
    return 1;
}

void CTradeCell::OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (message == platform::WM_USER + 1 && wParam == platform::notice::BlockProductsChanged) {
        Invalidate(false);
    } else if (message == kQuoteMessage && lParam != 0 && IsVisibleInTree()) {
        ApplyQuote(*reinterpret_cast<const MarketInfo*>(lParam));
    }
}

void CTradeCell::OnLanguageChanged() { Invalidate(false); }

void CTradeCell::ResetQuote()
{
    // A tile that holds a product keeps it; the clearing below is for one that lacks a code id or
    // a code.
    if (m_cur.codeId != 0 && !m_cur.code.isEmpty())
        return;
    MarkLookChanged();
    m_cur = TileQuote();
    // Makes the next ApplyQuote set up digits, buttons and the lots list even if the code is the
    // same as before.
    m_bNeedsInit = 1;
    m_nBuyDir = m_nSellDir = 0;
    m_bBuyChanged = m_bSellChanged = 0;
    m_nDigits = 3;
    m_dLots = 0;
    m_bSelected = 0;
    m_bTradable = 0;
    m_nLastDir = 0;
    m_dLastRef = 0;
    // An empty rectangle takes the lots box off the tile while there is no product to trade.
    if (m_pLotsBox)
        PlaceEmbeddedWindow(m_pLotsBox, paint::Rect());
}

bool CTradeCell::IsOpenAllowed(const QString& code) const
{
    // An empty code is refused before the store is asked, so a tile without a quote cannot open an
    // order.
    return !code.isEmpty() && GetTradeData()->IsOpenAllowed(code.toStdString(), nullptr);
}

void CTradeCell::UpdateButtons(int enable)
{
    // The caller can ask for enabled buttons, but the store's permission has the last word; a
    // request to disable is carried out regardless.
    const int on = IsOpenAllowed(m_cur.code) ? enable : 0;
    m_btnSell.Enable(on);
    m_btnBuy.Enable(on);
}

void CTradeCell::UpdateLotsEnabled()
{
    const TradeProduct* product = Product();
    const QMR7_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
    // A known product, its enable mark and trade state 1 are all needed. The result drives the
    // state icon, the box, the tip and the cursor, while the buttons follow IsOpenAllowed instead.
    m_bTradable = symbol && symbol->Enable != 0 && symbol->uTradeState == 1 ? 1 : 0;
    if (m_pLotsBox) {
        m_pLotsBox->setEnabled(m_bTradable != 0);
        if (QLineEdit* edit = m_pLotsBox->lineEdit())
            edit->selectAll();
    }
    InvalidateLayoutRect(kTitle);
}

void CTradeCell::SetLotsBoxShown(bool shown)
{
    if (!m_pLotsBox)
        return;
    if (EmbeddedWindow* record = FindEmbeddedWindow(m_pLotsBox))
        record->shown = shown ? 1 : 0;
    if (shown)
        PlaceEmbeddedWindow(m_pLotsBox, m_rc[kLotsBox]);
    else
        m_pLotsBox->hide();
}

void CTradeCell::ApplyTradeSettings()
{
    // The tile works with its own copy of the mode, so a changed setting takes effect here just
    // after this call.
    m_nTradeMode = GetTradeData()->Settings().tradeMode;
    Layout();
    UpdateLotsEnabled();
    UpdateButtons(1);
    // Leaves the box hidden in every mode; a caller that wants it visible calls SetLotsBoxShown
    // afterwards.
    SetLotsBoxShown(false);
    InvalidateLayoutRect(kTitle);
    InvalidateLayoutRect(kLotsLabel);
    if (m_pLotsBox) {
        if (QLineEdit* edit = m_pLotsBox->lineEdit())
            edit->selectAll();
        // A hidden tile or one in dialog mode skips this, since its box is not in use.
        if (IsVisibleInTree() && m_nTradeMode != 0)
            LoadDefaultLots();
    }
}

void CTradeCell::LoadDefaultLots()
{
    if (!m_pLotsBox)
        return;
    // The dashes stay when the product is unknown or cannot be traded at present.
    QString text = QStringLiteral("---");
    if (const TradeProduct* product = Product()) {
        if (IsQuoteTradable(m_cur.codeId, nullptr))
            text = LotsText(product->defaultLots);
        if (product->symbol && product->symbol->maxVolume > 0)
            m_pLotsBox->m_dMax = product->symbol->maxVolume;
    }
    m_pLotsBox->PutQuietly(text);
    // Read back from the text and not from the product, so the order has the size the box shows: a
    // default of 0.126 is shown, and sent, as 0.13.
    m_dLots = platform::LeadingDouble(text);
    if (QLineEdit* edit = m_pLotsBox->lineEdit())
        edit->selectAll();
    m_pLotsBox->update();
}

void CTradeCell::FillLotsList(const QString& code)
{
    (void)code;  // the product is the tile's current one
    if (!m_pLotsBox)
        return;
    m_pLotsBox->clear();
    const TradeProduct* product = Product();
    // The limit is one lot when the product is unknown or states no maximum.
    double maximum = 1.0;
    if (product && product->symbol) {
        // Choices of 0.1, 0.5 and 1 are listed as 0.10, 0.50 and 1.00.
        for (const SymbolLotChoice& choice : product->symbol->lotChoices)
            m_pLotsBox->addItem(LotsText(choice.lots));
        if (product->symbol->maxVolume > 0)
            maximum = product->symbol->maxVolume;
    }
    m_pLotsBox->m_dMax = maximum;
    // Comes after the list is filled, because clearing and adding entries changes the current
    // text, which the default then replaces.
    LoadDefaultLots();
    m_dLots = platform::LeadingDouble(m_pLotsBox->currentText());
}

void CTradeCell::ApplySideImage(int id)
{
    // The skin is read from the configuration here, but from the colour manager in LightColours;
    // code that switches skins has to set both, or images and colours will not match.
    const bool light = GetConfig()->m_nSkin == 1;
    const bool flag = ColourFlag() != 0;
    CVirtualSkinButton& button = id == kSellId ? m_btnSell : m_btnBuy;
    const int kind = ButtonImageKind(id, id == kSellId ? m_nSellDir : m_nBuyDir, light, flag);
    // Light images come from skin files through SkinBitmap, which gives null for a file that is
    // missing or unreadable.
    if (light)
        button.SetBitmap(SkinBitmap(kind), 0, 0);
    else
        button.SetBitmap(GetPublicDraw()->GetBitmap(nullptr, kind), 94, 62);
    (id == kSellId ? m_nSellImage : m_nBuyImage) = kind;
    button.Invalidate(false);
}

void CTradeCell::ApplyButtonImages()
{
    ApplySideImage(kSellId);
    ApplySideImage(kBuyId);
}

// Handles just the sides that moved since the last tick. The directions themselves are not
// cleared, so a button keeps the colour of its last move.
void CTradeCell::OnDirectionTimer()
{
    if (m_bSellChanged) {
        m_bSellChanged = 0;
        ApplySideImage(kSellId);
    }
    if (m_bBuyChanged) {
        m_bBuyChanged = 0;
        ApplySideImage(kBuyId);
    }
}

bool CTradeCell::HitTestButtons(QPoint point) const
{
    for (const CVirtualSkinButton* button : {&m_btnSell, &m_btnBuy}) {
        // A button's region counts from the button's own corner, while its rectangle counts from
        // the tile's, so the region needs the shifted point and the rectangle the original one.
        const QPoint local = point - QPoint(button->GetRect().left, button->GetRect().top);
        if (button->HasRegion() ? button->Region().contains(local) : Contains(button->GetRect(), point))
            return true;
    }
    return false;
}

// A press on a button must stay a click, so dragging can start just from the rest of the tile.
int CTradeCell::CanStartDrag(int x, int y) { return HitTestButtons(QPoint(x, y)) ? 0 : 1; }

void CTradeCell::ApplyQuote(const MarketInfo& record)
{
    namespace q = quote_record;
    // Kept before a field is overwritten: the directions and the repaint tests further down
    // compare the new quote with this copy.
    m_prev = m_cur;
    TradeProduct* product =
        record.codeId == 0 ? nullptr
                           : GetTradeData()->FindProductBySource(CodeIdToString(record.codeId).toStdString());
    const QMR7_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
    // Taken from the symbol directly, because m_nDigits still belongs to the previous product at
    // this point. An unknown symbol counts as 3 digits.
    const int roundDigits = ClampTileDigits(symbol ? symbol->Digits : 3);

    m_cur.codeId = record.codeId;
    m_cur.code = record.code;
    m_cur.code2 = record.code;
    // The record names its prices from the trader's side: what one sells at is the bid, and what
    // one buys at is the ask.
    m_cur.bid = TileQuoteValue(record.F(q::kSell));
    m_cur.ask = TileQuoteValue(record.F(q::kBuy));
    m_cur.time = static_cast<int64_t>(q::GetU32(record.numeric.data(), q::kTime));
    m_cur.flags = q::GetU32(record.numeric.data(), q::kCategory76);
    m_cur.high = RoundPrice(roundDigits, TileQuoteValue(record.F(q::kHigh)));
    m_cur.low = RoundPrice(roundDigits, TileQuoteValue(record.F(q::kLow)));
    m_cur.reference = RoundPrice(roundDigits, TileQuoteValue(record.F(q::kPrevClose)));

    // Worked out once, before the flag is cleared below, so the first quote after a reset counts
    // as a new product.
    const bool newProduct = m_bNeedsInit || m_cur.codeId != m_prev.codeId;
    if (newProduct) {
        m_cur.name = record.name;
        if (symbol) {
            m_nDigits = symbol->Digits;
            // The large pip ratio stands in when the symbol gives no ratio of its own.
            m_nPipFactor = symbol->PipsRatio != 0 ? symbol->PipsRatio : static_cast<int>(symbol->LargePipsRatio);
        } else {
            CClientConfig* config = GetClientConfig();
            // Without a symbol the digits and the pip factor follow from the code itself and two
            // configuration entries.
            const TileCodeRule rule =
                TileRuleForCode(m_cur.code, config->GetConfigString(2), config->GetConfigString(3));
            m_nDigits = rule.digits;
            m_nPipFactor = rule.pipFactor;
        }
        m_nDigits = ClampTileDigits(m_nDigits);
    }
    // The flag is cleared here and not in the block above, since this test still needs it. The
    // product has to be in m_cur by now, as the three calls look it up there.
    if (m_bNeedsInit || m_cur.code != m_prev.code) {
        m_bNeedsInit = 0;
        UpdateButtons(1);
        UpdateLotsEnabled();
        FillLotsList(m_cur.code);
        Invalidate(false);
    }

    // Last price and its direction against the reference.
    const int lastDirBefore = m_nLastDir;
    const double last = TileQuoteValue(record.F(q::kLast));
    // A record without a last price leaves the direction and its reference as they were.
    if (last > 1e-6) {
        // The first last price becomes the reference, so it shows no direction yet.
        if (m_dLastRef == 0)
            m_dLastRef = last;
        const double now = RoundToDigitsDouble(m_nDigits, last);
        const double ref = RoundToDigitsDouble(m_nDigits, m_dLastRef);
        const double t = TileTolerance(m_nDigits);
        // The reference moves along just when the step exceeds the tolerance, so several tiny
        // steps the same way add up until they count. At 2 digits, 78.62 after a reference of
        // 78.41 gives direction 1 and makes 78.62 the new reference.
        if (ref - now > t) {
            m_nLastDir = -1;
            m_dLastRef = last;
        } else if (now - ref > t) {
            m_nLastDir = 1;
            m_dLastRef = last;
        }
    }
    m_cur.last = last;

    // One pip in price terms. With 5 digits and a factor of 10 it is 0.0001, so a bid of 1.08547
    // and an ask of 1.08565 give 0.00018 / 0.0001 = 1.8. A factor of zero divides by 1 instead,
    // and a missing side makes the spread 0.
    const double divisor = m_nPipFactor * std::pow(10.0, -m_nDigits);
    const double spread = RoundToDigitsDouble(m_nDigits, m_cur.ask) - RoundToDigitsDouble(m_nDigits, m_cur.bid);
    m_cur.spread = m_cur.ask > 1e-6 && m_cur.bid > 1e-6 ? spread / (divisor > 0 ? divisor : 1) : 0;

    if (m_cur.name != m_prev.name)
        InvalidateLayoutRect(kTitle);
    if (m_cur.time != m_prev.time)
        InvalidateLayoutRect(kTimeRow);

    // A side's direction: against the previous price, or the store's hint
    // for a first quote.
    auto sideDirection = [&](double now, double before, int hintByte) {
        // A side without a price has no direction, whatever it showed before.
        if (now <= 1e-6)
            return 0;
        if (std::fabs(before) > 1e-6)
            return TilePriceDirection(now, before, m_nDigits);
        return TileDirectionHint(m_cur.flags, hintByte);
    };
    // Direction 0 skips the block, so an unchanged price leaves the former direction and image in
    // place. The last argument chooses the hint byte: 1 for the bid, 0 for the ask.
    if (const int d = sideDirection(m_cur.bid, m_prev.bid, 1)) {
        m_nSellDir = d;
        m_bSellChanged = 1;
        ApplySideImage(kSellId);
    }
    if (const int d = sideDirection(m_cur.ask, m_prev.ask, 0)) {
        m_nBuyDir = d;
        m_bBuyChanged = 1;
        ApplySideImage(kBuyId);
    }

    // A coloured last price repaints only when it or its colour moved.
    if (m_nLastDir != 0 && (m_cur.last != m_prev.last || m_nLastDir != lastDirBefore))
        InvalidateLayoutRect(kLastRow);
    // Compared at the tile's digits, so a difference too small to be shown does not cause a
    // repaint.
    if (ComparePrices(m_nDigits, m_cur.high, m_prev.high) != 0)
        InvalidateLayoutRect(kHighBox);
    if (ComparePrices(m_nDigits, m_cur.low, m_prev.low) != 0)
        InvalidateLayoutRect(kLowBox);
    if (m_cur.spread != m_prev.spread)
        InvalidateLayoutRect(kSpreadBadge);
    // The button prices move with every quote.
    if (m_cur.bid != m_prev.bid)
        InvalidateLayoutRect(kSellArea);
    if (m_cur.ask != m_prev.ask)
        InvalidateLayoutRect(kBuyArea);
}

// Packs two settings that change the paint while the tile's own data stays the same: light skin
// with the colour flag gives 3, dark skin without it gives 0.
uint64_t CTradeCell::SharedLookKey() const { return (LightColours() ? 1u : 0u) | (ColourFlag() != 0 ? 2u : 0u); }

void CTradeCell::InvalidateLayoutRect(int index)
{
    // Marked even for a hidden tile, so the change is not lost; just the repaint request depends
    // on being visible.
    MarkLookChanged();
    if (IsVisibleInTree())
        InvalidateRect(m_rc[static_cast<size_t>(index)], false);
}

// ---- trading ----

void CTradeCell::OnClick(int id) { Trade(id, false); }

void CTradeCell::OnDblClick(int id) { Trade(id, true); }

// Both kinds of click end here, and the tile's mode decides which of them acts. Permission is
// asked again at this moment, because the store's answer may have changed since the buttons were
// last enabled.
void CTradeCell::Trade(int id, bool doubleClick)
{
    if (!IsOpenAllowed(m_cur.code))
        return;
    // The order functions take 0 for buy and 1 for sell.
    int side = 0;
    if (id == kBuyId)
        side = 0;
    else if (id == kSellId)
        side = 1;
    else
        return;
    // A click message has just the button's id, so the last pointer position tells whether it fell
    // on the spread badge, where nothing is traded.
    if (Contains(m_rc[kSpreadBadge], m_lastMouse))
        return;
    const TileTradeActions& actions = TradeActions();
    // In mode 0 a single and a double click both ask for the order dialog, and the lots of the
    // tile are not passed on.
    if (m_nTradeMode == 0) {
        if (actions.openOrderDialog)
            actions.openOrderDialog(m_cur.codeId, side, 0);
        else
            OpenOrderDialog(m_cur.codeId, side, 0);
    } else if ((m_nTradeMode == 1 && !doubleClick) || (m_nTradeMode == 2 && doubleClick)) {
        // Mode 1 sends on the single click and ignores the double, mode 2 the reverse, so a double
        // click does not send once for each message.
        if (actions.sendQuickMarketOrder)
            actions.sendQuickMarketOrder(m_cur.codeId, side, 0, m_dLots);
        else
            SendQuickMarketOrder(m_cur.codeId, side, 0, m_dLots);
    }
}

void CTradeCell::OnComboChanged(int id)
{
    if (id != kLotsBoxId || !m_pLotsBox)
        return;
    m_dLots = platform::LeadingDouble(m_pLotsBox->currentText());
    // An amount of zero is not saved as the default, though m_dLots has already taken it. The test
    // rounds to 4 digits: 0.0001 is saved, while 0.00004 becomes 0 and is not.
    if (RoundToDigitsDouble(4, m_dLots) > 1e-5 && m_cur.codeId != 0) {
        if (TradeProduct* product = Product())
            product->defaultLots = m_dLots;
    }
}

// ---- pointer ----

bool CTradeCell::OnTradeButtonArea(QPoint point) const
{
    // Leaves out the badge just as Trade does, so the tip and the hand cursor do not appear where
    // a click would do nothing.
    return (Contains(m_rc[kSellArea], point) || Contains(m_rc[kBuyArea], point)) &&
           !Contains(m_rc[kSpreadBadge], point);
}

void CTradeCell::OnMouseMove(int x, int y)
{
    m_lastMouse = QPoint(x, y);
    // The tip belongs to the tile panel; in another kind of host the tile works without one.
    if (auto* host = dynamic_cast<CTradeVirtualWnd*>(m_pHost)) {
        if (OnTradeButtonArea(m_lastMouse) && m_bTradable) {
            if (m_nTradeMode == 1 || m_nTradeMode == 2) {
                const QPoint at = LocalToHost(m_lastMouse);
                // Placed 20 below the pointer, so it does not cover the price being aimed at; the
                // text is cut to its first four characters.
                host->ShowTip(1, Text(m_nTradeMode == 1 ? 46129 : 46132).left(4), QRect(at.x(), at.y() + 20, 60, 20));
            }
        } else if (host->Tips()->isVisible()) {
            host->ShowTip(0, QString(), host->Tips()->geometry());
        }
    }
    CVirtualWndBase::OnMouseMove(x, y);
}

void CTradeCell::OnMouseLeave()
{
    // No rectangle of the layout contains this point, so later tests of the last position fail
    // until the pointer comes back.
    m_lastMouse = QPoint(-1, -1);
    CVirtualWndBase::OnMouseLeave();
}

int CTradeCell::OnSetCursor(QWidget* window, int, uint32_t)
{
    // Returning 0 leaves the cursor to the caller; the hand appears just where a click can send an
    // order directly, not in dialog mode.
    if (!window || !OnTradeButtonArea(m_lastMouse) || !m_bTradable || (m_nTradeMode != 1 && m_nTradeMode != 2))
        return 0;
    window->setCursor(Qt::PointingHandCursor);
    return 1;
}

void CTradeCell::OnLButtonDown(int x, int y)
{
    m_lastMouse = QPoint(x, y);
    // Permission is refreshed before the press is passed on, so the buttons react to it in their
    // current state.
    UpdateButtons(1);
    CVirtualWndBase::OnLButtonDown(x, y);
}

// ---- painting ----

void CTradeCell::OnDraw(paint::Dc* dc)
{
    // Later steps paint over earlier ones. The base class draws the buttons in the middle of the
    // sequence, so captions, prices and the spread have to come after it, or the button images
    // would hide them.
    const bool light = LightColours();
    const bool flag = ColourFlag() != 0;
    const paint::Rect client(0, 0, m_nWidth, m_nHeight);
    const COLORREF grey = 0x777777;
    dc->SetBkMode(paint::TRANSPARENT);

    // 1. Ground and title band.
    dc->FillSolidRect(client, light ? 0xFFFFFF : 0x171717);
    const paint::Rect& title = m_rc[kTitle];
    dc->FillSolidRect(title, light ? 0xF4F4F4 : 0x2E2E2E);
    dc->SelectFont(Font(2));

    // 2. State icon.
    if (const QImage* icon = GetPublicDraw()->GetBitmap(nullptr, m_bTradable ? 61 : 62); icon && !icon->isNull()) {
        // The magenta ground is made transparent once per bitmap. The image's cache key identifies
        // the result, so a replaced icon gets a new entry.
        static std::map<qint64, QImage> keyed;
        auto it = keyed.find(icon->cacheKey());
        if (it == keyed.end())
            it = keyed.emplace(icon->cacheKey(), paint::ApplyColorKey(*icon, paint::kKeyMagenta)).first;
        dc->DrawImage(title.left + 8, (title.top + title.bottom) / 2 - 5, it->second);
    }

    // 3. Product name, shown as text.
    static const QStringList kAlwaysWhite = {QStringLiteral("CLWTI"), QStringLiteral("USDX"),
                                             QStringLiteral("USDCNY"), QStringLiteral("USDHKD")};
    const QString& code = m_cur.code;
    // Grey marks a product that cannot be traded now. The four listed codes are exempt from this
    // test, but the quote-only test after it can still turn them grey.
    bool greyName = !code.isEmpty() && !kAlwaysWhite.contains(code) && !IsQuoteTradable(m_cur.codeId, nullptr);
    if (m_cur.codeId != 0 && IsQuoteOnlySymbol(m_cur.codeId))
        greyName = true;
    dc->SetTextColor(greyName ? grey : (light ? 0x000000 : 0xD6D6D6));
    paint::Rect nameRect = title;
    nameRect.left += 8 + 14;  // past the state icon
    // With the lots box in use the name must end before the lots label; otherwise it has the title
    // band nearly to its right edge.
    nameRect.right = m_nTradeMode != 0 ? m_rc[kLotsLabel].left : title.right - 4;
    dc->DrawText(m_cur.name, nameRect,
                 paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOCLIP | paint::DT_NOPREFIX | paint::DT_END_ELLIPSIS);

    // 4. Last price.
    paint::Rect lastRect = m_rc[kLastRow];
    lastRect.left += 8;
    const QString lastLabel = Text(301);
    DrawLabel(dc, 2, lastLabel, lastRect, grey);
    // The value starts at least 30 past the label: a label 20 wide gives 30, one 40 wide gives 44.
    lastRect.left += std::max(30, TextWidth(dc, 2, lastLabel) + 4);
    const int lastKind = m_nLastDir < 0 ? 25 : m_nLastDir > 0 ? 26 : 27;
    DrawTextLine(dc, 8, m_cur.last > 1e-6 ? TilePriceText(m_cur.last, m_nDigits) : QStringLiteral("---"), lastRect,
                 TextColour(lastKind, light), paint::DT_LEFT | paint::DT_VCENTER);

    // 5. Quote time in the display zone.
    paint::Rect timeRect = m_rc[kTimeRow];
    timeRect.right -= 8;
    dc->SetTextColor(light ? 0x333333 : 0x777777);
    QString timeText = QStringLiteral("---");
    if (m_cur.time != 0) {
        TimeInfo t;
        GetDisplayTimeFields(m_cur.time, t);
        timeText = QString::asprintf("%02d:%02d:%02d", t.hour, t.minute, t.second);
    }
    DrawTextLine(dc, 2, timeText, timeRect, light ? 0x333333 : 0x777777, paint::DT_RIGHT | paint::DT_VCENTER);

    // 6. Lots label and box colours.
    if (m_nTradeMode != 0) {
        DrawLabel(dc, 2, Text(50285), m_rc[kLotsLabel], light ? 0x333333 : 0xD6D6D6);
        // The box repaints itself on new colours: give them once per skin.
        if (m_pLotsBox && m_nLotsBoxSkin != (light ? 1 : 0)) {
            // Remembered so that the next paint leaves the box alone; setting colours during each
            // paint would make it repaint again and again.
            m_nLotsBoxSkin = light ? 1 : 0;
            if (light)
                m_pLotsBox->SetColors(0xFFFFFF, 0x333333, 0xAAAAAA, 0x333333);
            else
                m_pLotsBox->SetColors(0x2B2A2A, 0xFFFFFF, 0x4C4C4C, 0xCDCDCD);
        }
    }

    // 7. The buttons.
    CVirtualWndBase::OnDraw(dc);
    dc->SetBkMode(paint::TRANSPARENT);

    // 8. Captions.
    dc->SelectFont(Font(2));
    const auto captionColour = [&](int direction) {
        return light ? COLORREF(0xD1E9D6) : Colour(DirectionColourKind(direction, 28, 29, 30, flag));
    };
    DrawLabel(dc, 2, Text(339), m_rc[kSellCaption], captionColour(m_nSellDir));
    DrawLabel(dc, 2, Text(338), m_rc[kBuyCaption], captionColour(m_nBuyDir));

    // 9. Prices on the buttons. A button showing a direction is filled
    // with a colour of its own; the price on it goes white to stay readable.
    const auto priceColour = [&](int direction) {
        const int kind = DirectionColourKind(direction, 25, 26, 27, flag);
        return light || kind != 27 ? COLORREF(0xFFFFFF) : Colour(kind);
    };
    DrawBigPrice(dc, m_cur.bid, m_rc[kSellPrice], priceColour(m_nSellDir));
    DrawBigPrice(dc, m_cur.ask, m_rc[kBuyPrice], priceColour(m_nBuyDir));

    // 10. Low and high.
    DrawLowHigh(dc, light, flag);

    // 11. Spread badge.
    DrawTextLine(dc, 2, QString::asprintf("%.1f", m_cur.spread), m_rc[kSpreadBadge], grey,
                 paint::DT_CENTER | paint::DT_VCENTER);

    // 12. Frame.
    const COLORREF frame = m_bSelected ? (light ? 0x548CAC : 0x477CA1) : (light ? 0xCCCCCC : 0x494A4A);
    // Drawn last so that no other part covers the border, which also shows the selection.
    dc->FrameRect(client, frame);
}

void CTradeCell::DrawLowHigh(paint::Dc* dc, bool light, bool flag)
{
    const auto valueColour = [&](double value) {
        // The colour says where the value lies against the previous close: a high of 1.08946 over
        // a close of 1.08403 takes the rising kind.
        return TextColour(DirectionColourKind(ComparePrices(m_nDigits, value, m_cur.reference), 25, 26, 27, flag),
                          light);
    };
    const auto valueText = [&](double value) {
        return value > 1e-6 ? TilePriceText(value, m_nDigits) : QStringLiteral("---");
    };
    paint::Rect low = m_rc[kLowBox];
    // Two more at the bottom lower the centred text by one.
    low.bottom += 2;
    paint::Rect high = m_rc[kHighBox];
    high.bottom += 2;

    dc->SelectFont(Font(2));
    DrawLabel(dc, 2, Text(311), paint::Rect(low.left + 8, low.top, low.right, low.bottom), 0x777777);
    const QString highLabel = Text(310);
    DrawLabel(dc, 2, highLabel, high, 0x777777);
    // The value starts past the label, which is wider in some languages.
    const int highValueLeft = high.left + std::max(28, TextWidth(dc, 2, highLabel) + 4);
    // This label is drawn 8 in from the edge, so the 8 counts here too: a label 20 wide keeps the
    // minimum of 36, one 30 wide gives 42.
    const int lowValueLeft = low.left + std::max(36, 8 + TextWidth(dc, 2, Text(311)) + 4);
    dc->SelectFont(Font(8));
    DrawTextLine(dc, 8, valueText(m_cur.low), paint::Rect(lowValueLeft, low.top, low.right, low.bottom),
                 valueColour(m_cur.low), paint::DT_LEFT | paint::DT_VCENTER);
    DrawTextLine(dc, 8, valueText(m_cur.high), paint::Rect(highValueLeft, high.top, high.right - 2, high.bottom),
                 valueColour(m_cur.high), paint::DT_LEFT | paint::DT_VCENTER);
}

// Sets a price as three pieces side by side, a small head, the big digits and a small tail, and
// centres them as one group. Widths are measured first, because the position of each piece depends
// on those before it.
void CTradeCell::DrawBigPrice(paint::Dc* dc, double price, const paint::Rect& rect, COLORREF colour)
{
    SplitPriceText parts;
    // A missing price is drawn as dashes in the same three pieces, so the steps below need no
    // special case.
    if (price < 1e-6) {
        parts = {QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("-")};
    } else {
        parts = SplitPrice(TilePriceText(price, m_nDigits), m_nPipFactor);
    }
    const int smallHeight = QFontMetrics(Font(4)).height();
    const QSize head(TextWidth(dc, 4, parts.head), smallHeight);
    const QSize tail(TextWidth(dc, 4, parts.tail), smallHeight);
    const QSize smallSize(0, smallHeight);
    const QSize big(TextWidth(dc, 5, parts.big), QFontMetrics(Font(5)).height());
    const int w = head.width() + 1 + big.width() + 1 + tail.width();
    const int h = std::max(big.height(), smallSize.height() + 16);
    const int width = rect.Width();
    int x0 = rect.left + width / 2 - w / 2;
    // Counts the tail as 17 wide, whatever it measures. In a rectangle from 101 to 195 with pieces
    // of 30, 40 and 10, the group is 82 wide and starts at 107; with the allowance it is 89 wide
    // and would end at 196, past the edge, so it is centred anew and starts at 103.
    const int withoutTail = w - tail.width() + 17;
    if (x0 + withoutTail > rect.right && width - withoutTail > 0)
        x0 = rect.left + (width - withoutTail) / 2;
    const int centre = (rect.top + rect.bottom) / 2;
    const paint::Rect box(x0, centre - h / 2, rect.right, centre + h / 2);
    const uint32_t format = paint::DT_LEFT | paint::DT_BOTTOM;
    DrawTextLine(dc, 4, parts.head, box, colour, format);
    DrawTextLine(dc, 4, parts.tail,
                 paint::Rect(x0 + head.width() + 1 + big.width() + 1, box.top, rect.right + 20, box.bottom), colour,
                 format);
    // Bottom-aligned text hangs from the lower edge, so the 4 added there lowers the big digits
    // against the small pieces, and the 1 added at the top has no effect.
    DrawTextLine(dc, 23, parts.big, paint::Rect(x0 + head.width() + 3, box.top + 1, rect.right + 20, box.bottom + 4),
                 colour, format);
}
