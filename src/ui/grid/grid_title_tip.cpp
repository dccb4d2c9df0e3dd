/*
 * Shows a cell's text in a window of its own, placed in screen coordinates over the cell. Show
 * works out the hover rectangle, text and font, and opens the window only when the text is too
 * wide; paintEvent later draws from those stored values. SetParentWnd has to come first, because
 * Show and InHoverRect do nothing useful without a parent to map from.
 */
#include "ui/grid/grid_title_tip.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "ui/controls/log_font.h"
#include "ui/grid/grid_types.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPalette>

CTitleTip::CTitleTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void CTitleTip::Show(const QString& text, const paint::Rect* hover, const LogFontRecord* font, COLORREF textClr,
                     COLORREF backClr, const paint::Rect& title)
{
    // A visible tip is left as it is, so call Hide before showing another cell's text.
    if (title.IsEmpty() || isVisible() || !m_pParentWnd)
        return;
    paint::Rect h = hover ? *hover : title;
    h.right += 1;
    h.bottom += 1;
    const QPoint origin = m_pParentWnd->mapToGlobal(QPoint(0, 0));
    h.Offset(origin.x(), origin.y());
    m_rectHover = h;
    m_nTitleWidth = title.Width() + 1;
    m_nTitleHeight = title.Height() + 1;
    // The added spaces count in the width, so a text that only just fits without them still gets a
    // tip.
    m_text = QLatin1Char(' ') + text + QLatin1Char(' ');
    m_font = font ? FontFromLogFont(*font) : m_pParentWnd->font();
    const int textWidth = QFontMetrics(m_font).horizontalAdvance(m_text);
    // The hover rectangle and text are already stored here, so InHoverRect and Text answer for
    // this cell even when no window opens.
    if (title.Width() >= textWidth)
        return;
    m_ownBack = backClr != CLR_DEFAULT;
    m_ownText = textClr != CLR_DEFAULT;
    m_crBack = backClr;
    m_crText = textClr;
    setGeometry(title.left + origin.x(), title.top + origin.y(), textWidth, title.Height());
    show();
    raise();
    update();
}

void CTitleTip::Hide()
{
    if (isVisible())
        hide();
}

bool CTitleTip::InHoverRect(QPoint parentPoint) const
{
    if (!m_pParentWnd)
        return false;
    return m_rectHover.Contains(m_pParentWnd->mapToGlobal(parentPoint));
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    paint::Dc dc(static_cast<QPaintDevice*>(this));
    const paint::Rect r(0, 0, width(), height());
    const QPalette pal = QApplication::palette();
    // Default colours are looked up at each paint, so the tip follows a changed application
    // palette.
    dc.FillSolidRect(r, m_ownBack ? m_crBack : platform::FromQColor(pal.color(QPalette::ToolTipBase)));
    dc.SetTextColor(m_ownText ? m_crText : platform::FromQColor(pal.color(QPalette::ToolTipText)));
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(m_font);
    dc.DrawText(m_text, r, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOPREFIX);
}
