// What the order window paints between its controls: the tab strip, the
// labels, the prices of the market page, the pending type boxes, the range
// and hint texts, the spin frames, the stop section and the failure pages.
#include "orders/gui/order_dialog.h"
#include "orders/core/order_texts.h"
#include "orders/gui/order_window_parts.h"
#include "orders/gui/timeout_notice.h"

#include "orders/core/order_input_rules.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "data/server_clock.h"
#include "platform/locale_numbers.h"
#include "platform/paint/images.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"

#include <QFontMetrics>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

// Paints one frame of the order window and is made anew for each paint event. It owns nothing: the
// dialog, the device context and the ticket are references, so it reads the current state and must
// not outlive the call that made it. Paint picks the page and the page methods place their texts
// at fixed pixel positions, which have to agree with where the dialog lays out its controls.
class OrderDialogPainter {
public:
    OrderDialogPainter(CDlgOdd& w, paint::Dc& dc) : w_(w), dc_(dc), t_(w.ticket_) {}

    void Paint()
    {
        const int W = w_.width(), H = w_.height();
        dc_.FillSolidRect(paint::Rect(0, 0, W, H), Entry(CLR_ORDER_BACK));
        PaintBody();
        // Three questions choose the page: is there a result, did it succeed, and was it a market
        // order. A changed order has no page of its own and shares the one for pending orders.
        const bool result = t_.requestState == OrderRequestState::ResultPage;
        if (!result)
            PaintPage();
        else if (!w_.successPage_)
            PaintFailurePage();
        else if (w_.resultKind_ == kRequestMarketOrder)
            PaintMarketResultPage();
        else
            PaintPendingResultPage();
    }

private:
    static QString Text(int id) { return OrderDialogText(id); }
    COLORREF Entry(int id) const { return GetColorManager()->GetColor(id); }
    int Mode() const { return GetUserUsageHabit()->m_nUpDownColorMode; }
    // Values within 0.0001 of zero count as flat, so a rounding remainder such as 0.00005 is not
    // coloured as a gain. A non-zero mode swaps the rising and falling colours.
    COLORREF SignColor(double v) const
    {
        if (v > 0.0001)
            return Entry(Mode() ? CLR_DOWN : CLR_UP);
        if (v < -0.0001)
            return GetColorManager()->GetDownColor(Mode());
        return Entry(CLR_FLAT);
    }
    QString Price(double v) const { return QString::fromStdString(platform::FormatFixed(v, t_.product.digits)); }

    // Draws one line, centred vertically and cut with an ellipsis when too long. The font is put
    // back afterwards, but text colour and background mode are not, so code that draws without
    // Label has to set both itself.
    void Label(const QString& text, paint::Rect rect, COLORREF colour, int fontKind, bool left = true)
    {
        const QFont previous = dc_.SelectFont(w_.Font(CDlgOdd::FontKind(fontKind)));
        dc_.SetTextColor(colour);
        dc_.SetBkMode(paint::TRANSPARENT);
        dc_.DrawText(text, rect,
                     paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS |
                         (left ? paint::DT_LEFT : paint::DT_CENTER));
        dc_.SelectFont(previous);
    }

    // The tab strip, 30 pixels high: solid fills in both skins; the dark
    // skin's tab pictures (green and blue) left the grey caption of the
    // other tab at 1.2:1.
    void PaintBody()
    {
        const int W = w_.width(), H = w_.height();
        const int area = w_.TabAreaWidth();
        const bool market = t_.IsMarket();
        dc_.FillSolidRect(paint::Rect(0, 0, area, 30), Entry(CLR_ORDER_PANEL));
        // The current tab is half of the tab area, painted over the strip. The fills depend on
        // this order, each covering part of the one before.
        const int half = area / 2;
        dc_.FillSolidRect(market ? paint::Rect(0, 0, half, 30) : paint::Rect(half, 0, area, 30),
                          Entry(CLR_DIALOG_PANEL));
        // Comes after the tabs, so everything right of x = 160 has the panel colour whatever width
        // TabAreaWidth returned. In modify mode there is a single tab and the limit is 80.
        dc_.FillSolidRect(paint::Rect(t_.modify ? 80 : 160, 0, W, 30), Entry(CLR_ORDER_PANEL));
        dc_.FillSolidRect(paint::Rect(0, 30, W, H), Entry(CLR_ORDER_BACK));
    }

    // The entry pages pass 0 and the result pages 5, which moves the captions down a little there.
    void TabCaptions(int top)
    {
        const QString blanks = QStringLiteral("  ");
        if (t_.modify) {
            // Language code 1 gets 60 pixels more, so the caption may reach x = 150 instead of 90.
            // There is room because the second caption is not painted in modify mode.
            const int extra = w_.LanguageCode() == 1 ? 60 : 0;
            Label(blanks + Text(16009), paint::Rect(10, top, 90 + extra, top + 30), Entry(CLR_ORDER_4), 1);
            return;
        }
        const bool market = t_.IsMarket();
        Label(blanks + Text(23684), paint::Rect(10, top, 90, top + 30), Entry(market ? CLR_ORDER_4 : CLR_ORDER_3), 1);
        Label(blanks + Text(16009), paint::Rect(90, top, 170, top + 30), Entry(market ? CLR_ORDER_3 : CLR_ORDER_4), 1);
    }

    void ProductRow()
    {
        Label(Text(61635), paint::Rect(23, 40, 93, 64), Entry(CLR_ORDER_TEXT), 0);
        // The name is painted as text only while an order is being changed; for a new order just
        // the caption is drawn.
        if (t_.modify)
            Label(w_.services_.store->GetProductShowName(t_.product.code), paint::Rect(93, 40, 343, 68),
                  Entry(CLR_ORDER_TEXT), 0);
    }

    void PaintPage()
    {
        if (t_.IsMarket())
            PaintMarketPage();
        else
            PaintPendingPage();
    }

    void SpinFrame(OrderEdit edit, int arrow) { w_.DrawEditSpinFrame(w_.Edit(edit), dc_, arrow); }

    void PaintMarketPage()
    {
        TabCaptions(0);
        ProductRow();
        const COLORREF text = Entry(CLR_ORDER_TEXT);
        // Direction row: both prices in one colour, the arrows after them.
        Label(Text(86001), paint::Rect(23, 69, 93, 93), text, 0);
        // Until the price has changed, both prices are flat coloured and arrow stays null, which
        // also skips the images below.
        COLORREF priceColour = Entry(CLR_FLAT);
        const QImage* arrow = nullptr;
        if (t_.priceChanged) {
            const bool swapped = Mode() != 0;
            priceColour = t_.priceRising ? GetColorManager()->GetUpColor(Mode()) : GetColorManager()->GetDownColor(Mode());
            arrow = &w_.images_->Arrow(t_.priceRising, swapped);
        }
        // Each price rectangle ends where its arrow starts, at x = 208 and x = 353. One of them
        // cannot move without the other.
        Label(Price(t_.quote.ask), paint::Rect(148, 69, 208, 93), priceColour, 0);
        Label(Price(t_.quote.bid), paint::Rect(293, 69, 353, 93), priceColour, 0);
        if (arrow && !arrow->isNull()) {
            dc_.DrawImage(208, 74, *arrow);
            dc_.DrawImage(353, 74, *arrow);
        }
        Label(Text(7724), paint::Rect(23, 98, 93, 122), text, 0);
        Label(t_.bandRangeText, paint::Rect(93, 89, 245, 130), text, 0);
        Label(Text(61524), paint::Rect(23, 132, 93, 156), text, 0);
        Label(VolumeRange(), paint::Rect(225, 134, 295, 154), text, 3);
        SpinFrame(OrderEdit::Lots, 52);
        // Only the separator's height differs between the two pages, 228 here and 243 on the
        // pending page. The rest of the section sits at the same place on both.
        if (w_.expanded_)
            StopSection(228, t_.marketProfits);
    }

    QString VolumeRange() const
    {
        // The minimum has two decimals and the maximum none: 0.01 and 20 give "(0.01-20)".
        return QString::asprintf("(%.2f-%.0f)", t_.product.minVolume, t_.product.maxVolume);
    }

    // The expanded stop section: separator, spin frames, hints, profit line.
    void StopSection(int separatorY, const StopProfits& profits)
    {
        const COLORREF text = Entry(CLR_ORDER_TEXT);
        Separator(separatorY);
        SpinFrame(OrderEdit::TakeProfit, 56);
        SpinFrame(OrderEdit::StopLoss, 54);
        Label(t_.stopLossHint, paint::Rect(226, 253, 296, 273), text, 3);
        Label(t_.takeProfitHint, paint::Rect(226, 287, 296, 307), text, 3);
        ProfitLine(profits);
    }

    void Separator(int y)
    {
        dc_.SelectPen({paint::PenStyle::Solid, 1, RGB(0x4B, 0x4B, 0x4B)});
        dc_.MoveTo(7, y);
        dc_.LineTo(w_.width() - 15, y);
    }

    void PaintPendingPage()
    {
        TabCaptions(0);
        ProductRow();
        const COLORREF text = Entry(CLR_ORDER_TEXT);
        Label(Text(63444), paint::Rect(23, 69, 93, 93), text, 0);
        // The limit and stop boxes, their first 40 pixels a coloured tag.
        for (const paint::Rect& box : {paint::Rect(93, 71, 242, 95), paint::Rect(252, 71, 401, 95)})
            dc_.FrameRect(box, Entry(CLR_BORDER));
        // A COLORREF keeps blue in its high byte, so this is the blue (27, 119, 178), and 0x2727D8
        // below is the red (216, 39, 39). Read as ordinary RGB the two would seem exchanged.
        dc_.FillSolidRect(paint::Rect(93, 71, 133, 95), 0xB2771B);
        Label(Text(86004), paint::Rect(93, 71, 133, 95), RGB(255, 255, 255), 0, false);
        dc_.FillSolidRect(paint::Rect(252, 71, 292, 95), 0x2727D8);
        Label(Text(86005), paint::Rect(252, 71, 292, 95), RGB(255, 255, 255), 0, false);
        Label(Text(46210), paint::Rect(23, 101, 93, 125), text, 0);
        Label(PendingPriceHint(), paint::Rect(231, 102, 397, 123), text, 3);
        SpinFrame(OrderEdit::BandOrPrice, 50);
        Label(Text(61524), paint::Rect(23, 136, 93, 160), text, 0);
        Label(VolumeRange(), paint::Rect(225, 136, 295, 156), text, 3);
        SpinFrame(OrderEdit::Lots, 52);
        Label(Text(86002), paint::Rect(23, 185, 93, 209), text, 0);
        if (w_.expanded_)
            StopSection(243, t_.pendingProfits);
    }

    // "≤" below the buy limit and the sell stop, "≥" above the others.
    QString PendingPriceHint() const
    {
        const int type = t_.pendingType;
        // The bounds are stored in the order buy limit, buy stop, sell stop, sell limit, which the
        // code filling pendingBands has to keep. A sell stop with a bound of 1.095 and four digits
        // reads index 2 and shows "≤1.0950".
        const double bound = t_.pendingBands[size_t(type == kBuyLimit ? 0 : type == kBuyStop ? 1
                                                    : type == kSellStop ? 2 : 3)];
        const bool atMost = type == kBuyLimit || type == kSellStop;
        return (atMost ? QStringLiteral("≤") : QStringLiteral("≥")) + Price(bound);
    }

    // Paints stop loss, slash and take profit side by side in three colours, which a single Label
    // cannot do. Each part is measured first, and its right edge gives the start of the next.
    void ProfitLine(const StopProfits& profits)
    {
        Label(Text(61527), paint::Rect(23, 352, 103, 376), Entry(CLR_ORDER_TEXT), 0);
        // Selected before the first measurement, because the widths depend on the font.
        const QFont previous = dc_.SelectFont(w_.Font(CDlgOdd::kLabelFont));
        dc_.SetBkMode(paint::TRANSPARENT);
        const uint32_t fmt = paint::DT_SINGLELINE | paint::DT_VCENTER;
        // Starts with no width and is widened by DT_CALCRECT. If the first text is 40 pixels wide,
        // it ends at 143 and the slash starts at 145; a slash 5 wide ends at 150 and the take
        // profit starts at 154.
        paint::Rect r(103, 354, 103, 374);
        dc_.DrawText(profits.stopLossText, r, fmt | paint::DT_CALCRECT);
        dc_.SetTextColor(SignColor(profits.stopLoss));
        dc_.DrawText(profits.stopLossText, r, fmt);
        paint::Rect slash(r.right + 2, 354, r.right + 2, 374);
        dc_.DrawText(QStringLiteral("/"), slash, fmt | paint::DT_CALCRECT);
        dc_.SetTextColor(Entry(CLR_ORDER_6));
        dc_.DrawText(QStringLiteral("/"), slash, fmt);
        paint::Rect tp(slash.right + 4, 354, slash.right + 4, 374);
        dc_.DrawText(profits.takeProfitText, tp, fmt | paint::DT_CALCRECT);
        // Each amount is coloured by its own sign, so a profit and a loss can stand next to each
        // other in different colours.
        dc_.SetTextColor(SignColor(profits.takeProfit));
        dc_.DrawText(profits.takeProfitText, tp, fmt);
        dc_.SelectFont(previous);
    }

    // Colours of the success pages: the dialog's text colour and its result
    // title colour (entries 114 and 119 are white on the light skin and
    // black on the dark one: unreadable there).
    static constexpr int kResultTextColour = CLR_ORDER_TEXT;
    static constexpr int kResultTitleColour = CLR_ORDER_5;

    void PaintMarketResultPage()
    {
        const int W = w_.width();
        const OrderResultFields& f = w_.resultFields_;
        // In the collapsed window the second stop line would run under the
        // action buttons: the page moves up by 30 pixels there.
        const int up = w_.expanded_ ? 0 : 30;
        TabCaptions(5);
        // With the window collapsed the title's top moves from 90 to 60. All rectangles of this
        // page subtract the same amount, so the distances between the lines stay the same.
        DrawResultTitle(paint::Rect(120, 90 - up, W + 85, 115 - up));
        DrawResultNumberAndTime(paint::Rect(115, 140 - up, 215, 165 - up), W + 80);
        DrawResultDeal(paint::Rect(115, 165 - up, W + 80, 190 - up));
        // Both stop lines are left out when neither level reaches 0.001. The pending page always
        // draws them and shows the not-set text instead.
        if (std::fabs(f.stopLoss) >= 0.001 || std::fabs(f.takeProfit) >= 0.001)
            DrawResultStops(paint::Rect(115, 190 - up, W + 80, 220 - up));
    }

    void PaintPendingResultPage()
    {
        TabCaptions(5);
        DrawResultTitle(paint::Rect(130, 50, 210, 75));
        DrawResultNumberAndTime(paint::Rect(120, 100, 220, 125), 520);
        DrawResultDeal(paint::Rect(120, 125, 420, 150));
        DrawResultStops(paint::Rect(120, 150, 420, 175));
    }

    // Only left, top and bottom of the rectangle are used: the caption is always 90 pixels wide,
    // from left + 45. It sits 25 pixels below the rectangle, so a top of 50 puts it at 75.
    void DrawResultTitle(paint::Rect r)
    {
        // Without the picture the caption keeps its place and the page still names the result.
        if (!w_.images_->successIcon.isNull())
            dc_.DrawImage(r.left, r.top + 20, w_.images_->successIcon);
        // Any kind other than a market order or a change gets the text for a new pending order.
        const int title = w_.resultKind_ == kRequestMarketOrder ? 46198
                          : w_.resultKind_ == kRequestModifyOrder ? 46201
                                                                  : 46204;
        Label(Text(title), paint::Rect(r.left + 45, r.top + 25, r.left + 135, r.bottom + 25), Entry(kResultTitleColour),
              2);
    }

    // The order number in its box, the fill time on the same line from the
    // box's right edge up to timeRight. A number too long for the box (the
    // ids run up to ten digits, the English label is longer) widens it: the
    // time moves right instead of being painted over the number.
    void DrawResultNumberAndTime(paint::Rect number, int timeRight)
    {
        constexpr int kGap = 8;
        const QString text = Text(7612) + QStringLiteral("#") + w_.resultFields_.number;
        const int width = QFontMetrics(w_.Font(CDlgOdd::kLabelFont)).horizontalAdvance(text);
        // For a box from 115 to 215 and a text 120 wide, the right edge becomes 115 + 120 + 8 =
        // 243 and the time starts there. A shorter text leaves the box at 215. The measured font
        // has to be the one Label draws with, or the gap is wrong.
        number.right = std::max(number.right, number.left + width + kGap);
        Label(text, number, Entry(kResultTextColour), 0);
        if (w_.resultFields_.time > 0)  // unknown: no time rather than 1970
            Label(FormatDisplayTime(w_.resultFields_.time), paint::Rect(number.right, number.top, timeRight, number.bottom),
                  Entry(kResultTextColour), 0);
    }

    QString ResultPrice(double v) const
    {
        // Uses the digits stored with the result, not those of the ticket's product as Price does,
        // so the page shows the precision of the order it reports.
        return QString::fromStdString(platform::FormatFixed(v, w_.resultFields_.digits));
    }

    void DrawResultDeal(paint::Rect r)
    {
        const OrderResultFields& f = w_.resultFields_;
        // Direction 1 takes the first text and any other the second. Both placeholders are filled
        // in one arg call, so a percent sign in the unit text would not be taken for a
        // placeholder.
        const QString line = Text(f.direction == 1 ? 12033 : 12036) +
                             QStringLiteral(" %1 %2  ").arg(QString::fromStdString(platform::FormatFixed(f.lots, 2)), Text(kTextLotsUnit)) +
                             f.productName + QStringLiteral(" @") + ResultPrice(f.price);
        Label(line, r, Entry(kResultTextColour), 0);
    }

    QString StopValue(double price, uint16_t points) const
    {
        // Not set means that level and points are both zero, since an order given in points may
        // have no level. Level 0 with 50 points in points mode shows 50 and the unit; a level of
        // 1.2 in price mode shows " @" and the price.
        if (std::fabs(price) < 0.001 && points == 0)
            return Text(43141);
        if (w_.resultFields_.points)
            return QString::number(points) + Text(9872);
        return QStringLiteral(" @") + ResultPrice(price);
    }

    void DrawResultStops(paint::Rect r)
    {
        const OrderResultFields& f = w_.resultFields_;
        Label(Text(30162) + QStringLiteral(": ") + StopValue(f.stopLoss, f.stopLossPoints), r, Entry(kResultTextColour), 0);
        // The take profit line is 30 pixels lower. On the collapsed market page the two lines
        // start at 160 and 190.
        const paint::Rect second(r.left, r.top + 30, r.right, r.bottom + 30);
        Label(Text(kTextTakeProfitLabel) + StopValue(f.takeProfit, f.takeProfitPoints), second, Entry(kResultTextColour), 0);
    }

    void PaintFailurePage()
    {
        TabCaptions(5);
        const int W = w_.width();
        // A timeout has a page of its own with a standing notice, and returns before FailureText
        // is asked for a message.
        if (w_.resultCode_ == kResultTimeout) {
            if (!w_.images_->timeoutIcon.isNull())
                dc_.DrawImage(130, 40, w_.images_->timeoutIcon);
            Label(Text(7748), paint::Rect(175, 45, 375, 70), Entry(CLR_ORDER_5), 2);
            DrawTimeoutNotice(dc_, QPoint(80, 80), {}, w_.Font(CDlgOdd::kLabelFont));
            return;
        }
        if (!w_.images_->failureIcon.isNull())
            dc_.DrawImage(130, 90, w_.images_->failureIcon);
        Label(Text(7745), paint::Rect(175, 95, 375, 120), Entry(CLR_ORDER_5), 2);
        const QString message = w_.FailureText();
        const QFont previous = dc_.SelectFont(w_.Font(CDlgOdd::kLabelFont));
        dc_.SetTextColor(Entry(CLR_ORDER_5));
        dc_.SetBkMode(paint::TRANSPARENT);
        DrawWrappedText(&dc_, message, paint::Rect(message.size() > 15 ? 85 : 130, 130, W - 40, 230));
        dc_.SelectFont(previous);
    }

    CDlgOdd& w_;
    paint::Dc& dc_;
    const OrderTicket& t_;
};

// Repaints the whole window whatever region the event names, since Paint works out every position
// from the full width and height.
void CDlgOdd::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    // Paint fills the background before it draws texts over it, and the memory context keeps those
    // steps off the screen. It is declared after target and therefore destroyed first, while the
    // context it draws for still exists.
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    OrderDialogPainter(*this, mem).Paint();
}
