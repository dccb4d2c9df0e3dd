/*
 * Answers Enter, Escape and the page keys for a chart, paints the cursor's info box and moves the
 * pointer to a point in a pane. The three jobs don't call each other; keys act through the view
 * link, and the box takes its frame and fill colours by role at paint time. The only state kept
 * between calls is the pointer hook, which replaces the real cursor move while set.
 */
#include "chart/kline/chart_cursor_pieces.h"

#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/chart_view_link.h"
#include "platform/paint/dc.h"
#include "ui/grid/grid_kept_text.h"
#include "ui/virtual/virtual_screen.h"

#include <QCursor>

#include <algorithm>

#include <utility>

namespace {

// Empty until a hook is set, which selects the real cursor.
std::function<void(QPoint)>& PointerMoveHook()
{
    static std::function<void(QPoint)> hook;
    return hook;
}

}  // namespace

// Returns whether the key was used up. The handled keys count as used even with a null view,
// except Escape while the cross cursor shows, which is left to the caller.
bool HandleChartViewKey(IChartViewLink* view, uint32_t key, bool crossCursorShown)
{
    using namespace chart_keys;
    switch (key) {
    case kEnter:
        if (view)
            view->ToggleMode(1);
        return true;
    case kEscape:
        if (crossCursorShown)
            return false;
        if (view) {
            const int previous = view->TakePreviousMode();
            // A negative value means no earlier mode: nothing switches, yet Escape is still used
            // up.
            if (previous >= 0)
                view->SwitchMode(previous);
        }
        return true;
    case kPageUp:
    case kPageDown:
        if (view)
            view->NextProduct(key == kPageDown ? 1 : 0);
        return true;
    default:
        return false;
    }
}

void DrawCursorInfoBox(paint::Dc* dc, const QFont& font, int rowHeight, QPoint origin, int width,
                       const std::vector<CursorInfoItem>& items, const GridKeptText* kept)
{
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const QFont oldFont = dc->SelectFont(font);
    const int count = int(items.size());
    // The height follows the item count: five rows of 18 make 90.
    const paint::Rect box(origin.x(), origin.y(), origin.x() + width, origin.y() + rowHeight * count);
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::InfoFrame)});
    dc->SelectBrush(ChartRoleColour(ChartColourRole::InfoFill));
    dc->Rectangle(box);
    const COLORREF oldText = dc->GetTextColor();
    // Inside the one-pixel frame the fill is solid.
    const GridTextUnder under{QRect(box.left + 1, box.top + 1, box.Width() - 2, box.Height() - 2),
                              ChartRoleColour(ChartColourRole::InfoFill)};
    for (int i = 0; i < count; ++i) {
        dc->SetTextColor(items[size_t(i)].colour);
        const paint::Rect row(box.left, box.top + i * rowHeight, box.right, box.top + (i + 1) * rowHeight);
        constexpr uint32_t kFormat = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;
        // Only plain ASCII: a fallback font's glyphs (the labels in Chinese)
        // land otherwise from a kept line than drawn.
        const QString& text = items[size_t(i)].text;
        // Empty text also passes as ASCII.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (kept && ascii && dc->painter())
            DrawKeptText(dc, *kept, text, row, kFormat, &under);
        else
            dc->DrawText(text, row, kFormat);
    }
    dc->SetTextColor(oldText);
    dc->SelectPen(oldPen);
    dc->SelectFont(oldFont);
    dc->SetBkMode(oldMode);
}

// The hook receives host coordinates and is called even for a hidden host; the real cursor needs
// global ones.
void MovePointerToPane(CVirtualScreen* host, CVirtualWnd* pane, QPoint local)
{
    if (!host)
        return;
    const QPoint at = host->VirtualToHost(pane, local);
    if (PointerMoveHook()) {
        PointerMoveHook()(at);
        return;
    }
    // Offscreen there is no pointer to move.
    if (host->isVisible())
        QCursor::setPos(host->mapToGlobal(at));
}

// The hook stays until replaced; an empty function brings the real cursor back.
void SetPointerMoveHookForTesting(std::function<void(QPoint hostPoint)> hook) { PointerMoveHook() = std::move(hook); }
