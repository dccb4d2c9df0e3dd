// What the stop-loss / take-profit window paints between its controls: the
// range hints, the spin frames and the profit line of the input page, and
// the success, failure and time-out result pages.
#include "orders/gui/stops_dialog.h"
#include "orders/gui/timeout_notice.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/shared_draw/public_draw.h"
#include "data/server_clock.h"
#include "platform/price_text.h"
#include "trade/hub/trade_result_texts.h"
#include "ui/controls/draw_helpers.h"

#include <QPaintEvent>

#include <cmath>

// Each paintEvent builds one of these on the stack, fills the whole window and draws a single page
// from the state it finds there. Until the request cycle reaches kCycleResult that page is the
// input page with its profit line; after that it is one of three result pages, chosen by success()
// first and by the result code second. Levels, cycle and result record are read through references
// and not copied, so a changed value appears only with the next repaint.
class StopsDialogPainter {
public:
    StopsDialogPainter(CDlgSettingStopLoseWin& w, paint::Dc& dc) : w_(w), dc_(dc), l_(w.levels_) {}

    void Paint()
    {
        dc_.FillSolidRect(paint::Rect(0, 0, w_.width(), w_.height()), Entry(CLR_SLTP_BACK));
        if (w_.cycle_->state() == kCycleResult) {
            ResultPage();
            return;
        }
        InputPage();
        ProfitLine();
    }

private:
    static constexpr int kShift = 110;  // the result rectangles' shift to the right
    static QString Text(int id) { return StopsDialogText(id); }
    COLORREF Entry(int id) const { return GetColorManager()->GetColor(id); }
    COLORREF Secondary() const { return Entry(CLR_SLTP_3); }

    // Amounts within 0.0001 of zero count as flat, so rounding noise in a computed profit does not
    // flicker between the up and down colours: 0.00005 gets CLR_FLAT, 0.01 the up colour.
    COLORREF SignColor(double v) const
    {
        const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
        if (v > 0.0001)
            return GetColorManager()->GetUpColor(mode);
        if (v < -0.0001)
            return GetColorManager()->GetDownColor(mode);
        return Entry(CLR_FLAT);
    }

    void PageText(const QString& text, paint::Rect rect, COLORREF colour, const QFont& font)
    {
        // Later draws share this dc, so the font is put back at the end. Text colour and
        // background mode are not, which is why each direct text draw here sets its own.
        const QFont previous = dc_.SelectFont(font);
        dc_.SetTextColor(colour);
        dc_.SetBkMode(paint::TRANSPARENT);
        dc_.DrawText(text, rect, paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS | paint::DT_LEFT);
        dc_.SelectFont(previous);
    }

    void Cell(const QString& text, paint::Rect rect) { w_.DrawCellText(text, rect, Secondary(), &dc_, 0, true); }

    // R1..R8 shifted to the right.
    static paint::Rect Shifted(int l, int t, int r, int b, int up = 0)
    {
        // Only x moves by kShift, while up lifts the row: Shifted(30, 92, 110, 112, 10) gives
        // (140, 82, 220, 102).
        return paint::Rect(l + kShift, t - up, r + kShift, b - up);
    }

    void InputPage()
    {
        PageText(l_.stopLossHint, paint::Rect(210, 31, 270, 51), Secondary(), w_.font12_);
        PageText(l_.takeProfitHint, paint::Rect(210, 71, 270, 91), Secondary(), w_.font12_);
        w_.DrawEditSpinFrame(w_.stopLossEdit_, dc_, CDlgSettingStopLoseWin::kStopLossUp);
        w_.DrawEditSpinFrame(w_.takeProfitEdit_, dc_, CDlgSettingStopLoseWin::kTakeProfitUp);
    }

    void ProfitLine()
    {
        PageText(Text(61527), paint::Rect(30, 131, 100, 151), Secondary(), w_.font14_);
        const QFont previous = dc_.SelectFont(w_.font14_);
        dc_.SetBkMode(paint::TRANSPARENT);
        const uint32_t fmt = paint::DT_SINGLELINE | paint::DT_VCENTER;
        // Draws one piece and returns its right edge, from which the next piece is placed. The
        // rectangle starts with no width and DT_CALCRECT widens it to the text; top and bottom are
        // then reset, so DT_VCENTER centres in the full 20-pixel row and not in the measured
        // height.
        auto piece = [&](const QString& text, int left, COLORREF colour) {
            paint::Rect r(left, 131, left, 151);
            dc_.DrawText(text, r, fmt | paint::DT_CALCRECT);
            r.top = 131;
            r.bottom = 151;
            dc_.SetTextColor(colour);
            dc_.DrawText(text, r, fmt);
            return r.right;
        };
        // The pieces must be drawn left to right, as each start depends on the last width: a first
        // text 40 wide ends at 145, so the slash starts at 147.
        int x = piece(l_.stopLossProfitText, 105, SignColor(l_.stopLossProfit));
        x = piece(QStringLiteral("/"), x + 2, Secondary());
        piece(l_.takeProfitProfitText, x + 2, SignColor(l_.takeProfitProfit));
        dc_.SelectFont(previous);
    }

    QString LevelText(double level) const
    {
        // A level of zero means none is set and shows a text in place of a price; other levels use
        // the product's digits.
        return std::fabs(level) < 0.001 ? Text(43141) : platform::FormatPriceText(level, l_.product.digits);
    }

    void ResultPage()
    {
        const int code = w_.cycle_->resultCode();
        if (w_.cycle_->success()) {
            const _st_Data2_Pos& r = w_.resultRecord_;
            Icon(w_.successIcon_, 42);
            Cell(Text(86091), Shifted(70, 42, 370, 62));
            Cell(QStringLiteral("#%1").arg(l_.position.idText), Shifted(30, 92, 110, 112, 10));
            // Falls back to the record's own time when it carries no change time; with neither
            // above zero the time cell is left out.
            const int64_t time = r.stopsChangeTime > 0 ? r.stopsChangeTime : r.time;
            if (time > 0)
                Cell(FormatDisplayTime(time), Shifted(120, 92, 320, 112, 10));
            Cell(Text(30015) + QStringLiteral("："), Shifted(30, 112, 80, 132));
            Cell(LevelText(r.stoploss), Shifted(80, 112, 150, 132));
            Cell(Text(30018) + QStringLiteral("："), Shifted(160, 112, 210, 132));
            Cell(LevelText(r.takeprofit), Shifted(210, 112, 280, 132));
            return;
        }
        // Tested before the general failure page, which would show the code as an ordinary error
        // text. The notice starts at x 30 without the shift and wraps at the default width of 290.
        if (code == kResultTimeout) {
            Icon(w_.timeoutIcon_, 19);
            Cell(Text(7748), Shifted(70, 42, 370, 62, 20));
            DrawTimeoutNotice(dc_, QPoint(30, 52), {}, GetTradeDialogResources().textFont);
            return;
        }
        Icon(w_.failureIcon_, 42);
        Cell(Text(46255), Shifted(70, 42, 370, 62));
        const QString message = FormatTradeError(code);
        const QFont previous = dc_.SelectFont(GetTradeDialogResources().textFont);
        dc_.SetTextColor(Secondary());
        dc_.SetBkMode(paint::TRANSPARENT);
        // A long text starts further left, so more of it fits.
        const int left = message.size() > 15 ? 30 + 65 : 30 + kShift;
        // At the client width of 454 the text has 284 pixels from x 140, or 329 from x 95 once it
        // is longer than 15 characters.
        DrawWrappedText(&dc_, message, paint::Rect(left, 92, w_.width() - 30, 132));
        dc_.SelectFont(previous);
    }

    void Icon(const QImage& image, int top)
    {
        // Without a loaded picture the page still shows its texts.
        if (!image.isNull())
            dc_.DrawImage(30 + kShift, top, image);
    }

    CDlgSettingStopLoseWin& w_;
    paint::Dc& dc_;
    const StopLevels& l_;
};

void CDlgSettingStopLoseWin::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    // Drawing goes through mem, declared after target so that it is destroyed first, while target
    // still exists.
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    StopsDialogPainter(*this, mem).Paint();
}
