// What the close window paints between its controls: the input rows (title,
// quote row with both prices and their trend, lots spin frame, range and
// estimated profit) and the success, failure and time-out pages.
#include "orders/gui/close_dialog.h"
#include "orders/core/order_texts.h"
#include "orders/gui/order_window_parts.h"
#include "orders/gui/timeout_notice.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "app/gui/shared_draw/public_draw.h"
#include "data/server_clock.h"
#include "platform/locale_numbers.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"

#include <QPaintEvent>

#include <cmath>

class CloseDialogPainter {
public:
    CloseDialogPainter(CDlgPingCang& w, paint::Dc& dc) : w_(w), dc_(dc), t_(w.ticket_) {}

    void Paint()
    {
        dc_.FillSolidRect(paint::Rect(0, 0, w_.width(), w_.height()), Entry(CLR_ORDER_BACK));
        if (w_.cycle_->state() != kCycleResult && w_.batch_)
            PaintBatchInput();
        else if (w_.cycle_->state() != kCycleResult)
            PaintInput();
        else if (w_.success_)
            PaintSuccess();
        else
            PaintFailure();
    }

private:
    static QString Text(int id) { return OrderDialogText(id); }
    COLORREF Entry(int id) const { return GetColorManager()->GetColor(id); }
    int Mode() const { return GetUserUsageHabit()->m_nUpDownColorMode; }
    // Some labels carry their colon already.
    static QString WithColon(const QString& text)
    {
        return text.endsWith(QLatin1Char(':')) || text.endsWith(QStringLiteral("：")) ? text
                                                                                    : text + QStringLiteral("：");
    }
    QString Price(double v) const { return QString::fromStdString(platform::FormatFixed(v, t_.product.digits)); }

    void Label(const QString& text, paint::Rect rect, COLORREF colour, int font = 0)
    {
        const QFont previous = dc_.SelectFont(w_.fonts_[size_t(font)]);
        dc_.SetTextColor(colour);
        dc_.SetBkMode(paint::TRANSPARENT);
        dc_.DrawText(text, rect, paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_LEFT | paint::DT_END_ELLIPSIS);
        dc_.SelectFont(previous);
    }

    void PaintInput()
    {
        const COLORREF label = Entry(CLR_ORDER_TEXT);
        const int W = w_.width();
        Label(WithColon(Text(61635)) + QStringLiteral("   ") + w_.productName_, paint::Rect(13, 6, W - 10, 28), label,
              1);

        // Quote row: both prices in one colour, each followed by its arrow.
        Label(WithColon(Text(61518)), paint::Rect(13, 24, 98, 46), label);
        COLORREF priceColour = Entry(CLR_FLAT);
        const QImage* arrow = nullptr;
        if (t_.priceChanged) {
            const bool swapped = Mode() != 0;
            priceColour = t_.priceRising ? GetColorManager()->GetUpColor(Mode())
                                         : GetColorManager()->GetDownColor(Mode());
            arrow = &w_.images_->Arrow(t_.priceRising, swapped);
        }
        Label(Price(t_.quote.ask), paint::Rect(98, 24, 163, 46), priceColour);
        Label(Price(t_.quote.bid), paint::Rect(232, 24, 297, 46), priceColour);
        if (arrow && !arrow->isNull()) {
            dc_.DrawImage(163, 29, *arrow);
            dc_.DrawImage(297, 29, *arrow);
        }

        Label(Text(61524), paint::Rect(13, 83, 97, 103), label);
        w_.DrawEditSpinFrame(w_.lotsEdit_, dc_, CDlgPingCang::kHitLotsUp);

        // The range the close may fill in: the account kind's slippage
        // either side of the close price (none for other kinds).
        const QMR7_DATA_SYMBOL* symbol = w_.Symbol();
        const int kind = t_.accountKind;
        const int points = symbol && (kind == 0 || kind == 2 || kind == 4) ? SymbolSlippageForKind(*symbol, kind) : 0;
        const double close = w_.ClosePrice(), spread = points * t_.product.pipValue;
        Label(QStringLiteral("%1(%2 - %3)").arg(Text(13033), Price(close - spread), Price(close + spread)),
              paint::Rect(13, 113, W - 10, 133), label);

        Label(Text(61527), paint::Rect(13, 140, 97, 162), label);
        const double profit = std::round(w_.profit_ * 100) / 100;
        const COLORREF colour = profit > 0.001    ? GetColorManager()->GetUpColor(Mode())
                                : profit < -0.001 ? GetColorManager()->GetDownColor(Mode())
                                                  : Entry(CLR_FLAT);
        Label(QString::asprintf("%.2f", profit), paint::Rect(97, 140, W - 10, 162), colour);
    }

    // The batch page: product, quote beside the side radios, ticked lots,
    // range with its price bounds, ticked profit and the ticked count.
    void PaintBatchInput()
    {
        const COLORREF label = Entry(CLR_ORDER_TEXT), grey = RGB(140, 140, 140);
        const int W = w_.width();
        Label(WithColon(Text(61635)) + QStringLiteral("   ") + w_.productName_, paint::Rect(13, 4, 380, 24), label, 1);

        // The quote: the close price of each side beside its radio.
        Label(WithColon(Text(61518)), paint::Rect(13, 53, 98, 79), label);
        COLORREF priceColour = Entry(CLR_FLAT);
        if (t_.priceChanged)
            priceColour = t_.priceRising ? GetColorManager()->GetUpColor(Mode())
                                         : GetColorManager()->GetDownColor(Mode());
        Label(Price(t_.quote.ask), paint::Rect(152, 53, 222, 79), priceColour);
        Label(Price(t_.quote.bid), paint::Rect(277, 53, 380, 79), priceColour);

        Label(Text(61524), paint::Rect(13, 88, 97, 106), label);
        w_.DrawEditSpinFrame(w_.lotsEdit_, dc_, CDlgPingCang::kHitLotsUp);

        // The range edit is never shown: its value, bounds and spin areas are painted.
        Label(WithColon(Text(61521)), paint::Rect(13, 117, 97, 135), grey);
        dc_.SelectBrush(Entry(CLR_ORDER_BACK));
        dc_.SelectPen({paint::PenStyle::Solid, 1, grey});
        dc_.Rectangle(paint::Rect(96, 116, 170, 136));
        dc_.MoveTo(157, 116);
        dc_.LineTo(157, 136);
        dc_.MoveTo(157, 126);
        dc_.LineTo(170, 126);
        Label(w_.rangeEdit_->text(), paint::Rect(100, 117, 156, 135), label);
        Label(QStringLiteral("\u25B4"), paint::Rect(159, 116, 170, 126), grey);
        Label(QStringLiteral("\u25BE"), paint::Rect(159, 126, 170, 136), grey);
        const int digits = t_.product.digits;
        const QString bounds = QStringLiteral("(%1,%2)").arg(QString::fromStdString(platform::FormatFixed(w_.boundLow_, digits)),
                                                            QString::fromStdString(platform::FormatFixed(w_.boundHigh_, digits)));
        Label(WithColon(Text(13033)) + bounds, paint::Rect(176, 117, 385, 135), RGB(204, 204, 204));

        Label(Text(61527), paint::Rect(13, 145, 97, 167), grey);
        if (w_.selectedCount_ == 0) {
            Label(QStringLiteral("---"), paint::Rect(97, 145, 385, 167), grey);
        } else {
            const double profit = w_.totalProfit_;
            const COLORREF colour = profit > 0.0001    ? RGB(0, 250, 0)
                                    : profit < -0.0001 ? RGB(250, 0, 0)
                                                       : RGB(255, 255, 255);
            Label(QString::asprintf("%.2f", profit), paint::Rect(97, 145, 385, 167), colour);
        }
        // Right of the side buttons, above the list.
        Label(FormatLangText(Text(kTextChosenCount), {w_.selectedCount_}), paint::Rect(W - 102, 27, W - 2, 51),
              RGB(212, 136, 19));
    }

    void PaintSuccess()
    {
        const COLORREF label = Entry(CLR_ORDER_TEXT);
        const int W = w_.width();
        const QImage& icon = w_.images_->successIcon;
        if (!icon.isNull())
            dc_.DrawImage(123, 25, icon);
        const int iconRight = 123 + (icon.isNull() ? 32 : icon.width()) + 8;
        Label(Text(23681), paint::Rect(iconRight, 25, W - 10, 25 + std::max(25, icon.height())), label, 1);
        const _st_Data2_Pos& p = w_.closedPosition_;
        const int64_t time = p.time > 0 ? p.time : w_.closedDeal_.time;
        if (time > 0)  // unknown: no time rather than 1970
            Label(FormatDisplayTime(time), paint::Rect(120, 65, W - 10, 85), label);
        const QString number = p.posid ? QString::number(p.posid) : w_.position_.idText;
        Label(QStringLiteral("%1 #%2").arg(w_.productName_, number), paint::Rect(120, 85, W - 10, 105), label);
        Label(w_.SuccessDealText(), paint::Rect(120, 110, W - 10, 132), label);
    }

    void PaintFailure()
    {
        const COLORREF title = Entry(CLR_ORDER_5);
        const bool timeout = w_.resultCode_ == kResultTimeout;
        const QImage& icon = timeout ? w_.images_->timeoutIcon : w_.images_->failureIcon;
        if (!icon.isNull())
            dc_.DrawImage(119, 30, icon);
        Label(Text(timeout ? 7748 : 46249), paint::Rect(165, 35, 295, 61), title, 1);
        if (timeout) {
            DrawTimeoutNotice(dc_, QPoint(40, 70), {320, 20}, w_.fonts_[0]);
            return;
        }
        const QString message = FormatTradeError(w_.resultCode_);
        const QFont previous = dc_.SelectFont(w_.fonts_[0]);
        dc_.SetTextColor(title);
        dc_.SetBkMode(paint::TRANSPARENT);
        DrawWrappedText(&dc_, message, FailureTextRect(message, w_.width()));
        dc_.SelectFont(previous);
    }

public:
    // A short text starts further right.
    static paint::Rect FailureTextRect(const QString& message, int width)
    {
        return paint::Rect(message.size() < 15 ? 141 : 101, 70, width - 10, 176);
    }

private:
    CDlgPingCang& w_;
    paint::Dc& dc_;
    const OrderTicket& t_;
};

void CDlgPingCang::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    CloseDialogPainter(*this, mem).Paint();
}
