#include "orders/gui/timeout_notice.h"

#include "app/color/fixed_text_colours.h"
#include "app/lang/lang_public.h"

#include <QStringList>

#include <algorithm>

namespace {

// Each piece is a whole text: cut texts garble in other wordings.
enum : int {
    kFirstLine = 62141, kSameRow = 86010, kLine2 = 86011, kLine2Tail = 62147, kLine3 = 62150, kLine4 = 62153,
    kLine5 = 86012, kLine6 = 86013, kLine6Tail = 86014, kLine7 = 86015,
};

QString Piece(int id) { return LoadTextRes(id); }

// Measured with word breaks from the top-left, then drawn there.
paint::Rect DrawLine(paint::Dc& dc, const QString& text, int left, int top, int width, int height)
{
    paint::Rect r(left, top, left + width, top + height);
    if (text.isEmpty())
        return paint::Rect(left, top, left, top - 5);  // no line: the next one keeps its place
    dc.DrawText(text, r, paint::DT_WORDBREAK | paint::DT_CALCRECT);
    dc.DrawText(text, r, paint::DT_WORDBREAK);
    return r;
}

}  // namespace

COLORREF TimeoutFirstLineColor() { return CurrentSkinColour(kTimeoutWarningText); }

COLORREF TimeoutNoticeColor() { return CurrentSkinColour(kTimeoutNoticeText); }

int DrawTimeoutNotice(paint::Dc& dc, QPoint origin, TimeoutNoticeWidths widths, const QFont& font)
{
    const QFont previous = dc.SelectFont(font);
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(TimeoutFirstLineColor());
    const int x = origin.x(), w = widths.line, h = widths.height;
    paint::Rect first = DrawLine(dc, Piece(kFirstLine), x, origin.y(), w, h);
    dc.SetTextColor(TimeoutNoticeColor());
    // On the first line's row, in what is left of the width.
    const int sameRowLeft = first.right + 3;
    paint::Rect r = DrawLine(dc, Piece(kSameRow), sameRowLeft, first.top, std::max(40, x + w - sameRowLeft), h);
    int bottom = std::max(first.bottom, r.bottom);
    r = DrawLine(dc, JoinTextPieces(Piece(kLine2), Piece(kLine2Tail)), x, bottom + 5, w, h);
    r = DrawLine(dc, Piece(kLine3), x, r.bottom + 5, w, h);
    r = DrawLine(dc, Piece(kLine4), x, r.bottom + 5, w, h);
    r = DrawLine(dc, Piece(kLine5), x, r.bottom + 10, w, h);
    r = DrawLine(dc, JoinTextPieces(Piece(kLine6), Piece(kLine6Tail)), x, r.bottom + 5, w, h);
    r = DrawLine(dc, Piece(kLine7), x, r.bottom + 5, w, h);
    dc.SelectFont(previous);
    return r.bottom;
}
