/*
 * Paints three simple panes and turns mouse events into pane state, repaints and handler calls.
 * Create() stores the host pointer and size, and OnSize() keeps the size current; painting and hit
 * tests use that size in the pane's own coordinates, with 0,0 at its top left. Painting happens on
 * layer 0 only. State changes ask the host for a repaint instead of drawing directly, and without
 * a host they still update the pane's fields.
 */
#include "ui/virtual/virtual_controls.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "platform/paint/dc.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"
#include "ui/virtual/virtual_screen.h"

#include <QPainter>

#include <algorithm>

void CVirtualBorderWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
}

void CVirtualBorderWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
}

void CVirtualBorderWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    // The colour is looked up at each paint, so a changed border colour shows at the next one.
    // Being optional, the override can also be black, whose value is 0.
    const COLORREF color = m_crColor ? *m_crColor : GetColorManager()->GetColor(CLR_BORDER);
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), color);
}

void CVirtualButton::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    // Only the mouse and check state is reset; images, text, id and handler set before Create()
    // survive it.
    m_bPressed = m_bHover = m_bChecked = false;
}

void CVirtualButton::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
}

void CVirtualButton::Invalidate()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CVirtualButton::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    const paint::Rect all(0, 0, m_nWidth, m_nHeight);
    if (m_pImage && !m_pImage->isNull()) {
        // Pressed and checked share the strip's last state: with a height of 20 and 4 states, y is
        // 60.
        const int y = (m_bPressed || m_bChecked) ? m_nHeight * (m_nStates - 1) : 0;
        dc->DrawImage(all, *m_pImage, QRect(0, y, m_nWidth, m_nHeight));
    } else if (!m_bitmap.isNull()) {
        // Used only when there is no m_pImage. Here the second state stands for checked alone, and
        // a press does not change the picture.
        const int y = m_bChecked ? m_nHeight : 0;
        dc->DrawImage(all, paint::ApplyColorKey(m_bitmap.copy(0, y, m_nWidth, m_nHeight), paint::kKeyMagenta),
                      QRect(0, 0, m_nWidth, m_nHeight));
    }
    if (!m_strText.isEmpty()) {
        const CConfig* config = GetConfig();
        const int font = std::clamp(m_nFontIndex, 0, kFontCount - 1);
        // Out-of-range indexes fall back to the nearest entry. The colour table needs at least one
        // entry, since clamp requires an upper bound not below the lower.
        const int color = std::clamp(m_nTextColorIndex, 0, static_cast<int>(config->m_colors.size()) - 1);
        dc->SetBkMode(paint::TRANSPARENT);
        const QFont old = dc->SelectFont(FontFromLogFont(config->m_fonts[font]));
        dc->SetTextColor(config->m_colors[color]);
        dc->DrawText(m_strText, all, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
        // Puts the previous font back for whoever draws on this dc next.
        dc->SelectFont(old);
    }
}

bool CVirtualButton::OnSetCursor(int, int)
{
    if (m_pHost)
        m_pHost->SetCursorShape(Qt::ArrowCursor);
    return true;
}

void CVirtualButton::OnMouseEnter()
{
    m_bHover = true;
    if (m_pHost)
        m_pHost->UpdateTipText(m_strTip);
    Invalidate();
}

void CVirtualButton::OnMouseLeave()
{
    m_bHover = false;
    if (m_pHost)
        m_pHost->UpdateTipText(QString());
    Invalidate();
}

void CVirtualButton::OnLButtonDown(int, int)
{
    m_bPressed = true;
    // The handler runs before the repaint request, so a change it makes to m_bChecked is covered
    // by it. It must not destroy this button, whose members are read afterwards.
    if (m_pHandler)
        m_pHandler->OnButtonClicked(m_nId);
    Invalidate();
}

void CVirtualButton::OnLButtonUp(int, int)
{
    m_bPressed = false;
    Invalidate();
}

void CVirtualSplitterWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
}

void CVirtualSplitterWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
}

void CVirtualSplitterWnd::OnDraw(int layer, paint::Dc* dc)
{
    // Outside a drag nothing is painted, which keeps the bar invisible.
    if (layer == 0 && dc && m_bDragging)
        dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), m_crDrag);
}

bool CVirtualSplitterWnd::OnSetCursor(int x, int y)
{
    // During a drag the pointer may run ahead of the bar, so the resize shape is kept even outside
    // the rectangle.
    if (!m_bDragging && !paint::Rect(0, 0, m_nWidth, m_nHeight).Contains(x, y))
        return false;
    if (m_pHost && m_nOrientation == 0)
        m_pHost->SetCursorShape(Qt::SizeVerCursor);
    else if (m_pHost && m_nOrientation == 1)
        m_pHost->SetCursorShape(Qt::SizeHorCursor);
    return true;
}

void CVirtualSplitterWnd::OnMouseMove(int x, int y)
{
    if (!m_bDragging || !m_pHost || (m_nOrientation != 0 && m_nOrientation != 1))
        return;
    const bool vertical = m_nOrientation == 1;
    // The inner max keeps the bounds valid for clamp: limits of 10 and 4 pin f to 10.
    const int f = std::clamp(vertical ? x : y, m_nLowerLimit, std::max(m_nLowerLimit, m_nUpperLimit));
    m_nLowerLimit -= f;
    m_nUpperLimit -= f;
    // The bar is centred on f: with a width of 6 and f at 20, an offset of 150 becomes 167.
    QPoint origin = m_pHost->GetVirtualWndOffset(this);
    if (vertical)
        origin.rx() += f - m_nWidth / 2;
    else
        origin.ry() += f - m_nHeight / 2;
    // In the parent's coordinates: the host's offset of the parent is the
    // difference between this pane's offset and its own rectangle's origin.
    const paint::Rect own = m_pHost->GetVirtualWndRect(this);
    // Continuing that example, an own left edge of 30 puts the parent at 120, so the bar moves to
    // 47 within it.
    const QPoint parentOrigin = m_pHost->GetVirtualWndOffset(this) - own.TopLeft();
    origin -= parentOrigin;
    m_pHost->MoveVirtualWnd(this, paint::Rect(origin.x(), origin.y(), origin.x() + m_nWidth, origin.y() + m_nHeight));
}

void CVirtualSplitterWnd::OnLButtonDown(int, int)
{
    if (m_bDragging)
        return;
    m_bDragging = true;
    // The repaint makes the bar appear in m_crDrag.
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CVirtualSplitterWnd::OnLButtonUp(int, int)
{
    if (!m_bDragging)
        return;
    // Cleared before the handler runs, so it sees a finished drag and a repeated release returns
    // early. The handler is told once per drag, not on each move, and must leave this pane alive.
    m_bDragging = false;
    if (m_pHandler)
        m_pHandler->OnSplitterMoved(m_nId);
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}
