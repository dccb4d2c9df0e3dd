/*
 * Decides whether a text is too wide for its place and, if so, lays a tip window over it. Create
 * must come first, because Show maps the given rectangles through the parent to global
 * coordinates. The resulting hover area, kept in m_rectTitle, is what the later mouse checks
 * compare against.
 */
#include "ui/controls/title_tip.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "ui/controls/log_font.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPalette>
#include <QStyleHints>

namespace CtrlDll3 {

CTitleTip::CTitleTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_dwDblClickMsecs = QApplication::styleHints()->mouseDoubleClickInterval();
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), 18, 400, 136));
    m_showFont = m_font;
}

CTitleTip::~CTitleTip() = default;

// While created, a call with another parent changes nothing; the new one is taken only after
// DestroyWindow, which hides the widget but does not delete it.
bool CTitleTip::Create(QWidget* parent)
{
    if (m_bCreated)
        return true;
    m_pParentWnd = parent;
    m_bCreated = true;
    return true;
}

void CTitleTip::DestroyWindow()
{
    m_bCreated = false;
    hide();
}

void CTitleTip::Show(const QString& text, const paint::Rect* hover, const LogFontRecord* font, COLORREF textClr,
                     COLORREF backClr, const paint::Rect& title)
{
    // A visible tip keeps its text and place, so it must be hidden before another can be shown.
    if (title.IsEmpty() || isVisible() || !m_pParentWnd)
        return;
    const paint::Rect h = hover ? *hover : title;
    const QPoint origin = m_pParentWnd->mapToGlobal(QPoint(0, 0));
    // The area grows by one pixel right and down.
    m_rectTitle = QRect(QPoint(h.left, h.top) + origin, QPoint(h.right, h.bottom) + origin);
    m_text = QLatin1Char(' ') + text + QLatin1Char(' ');
    // Without a font the parent's is used, not m_font, so the measurement matches text drawn in
    // the parent's font.
    m_showFont = font ? FontFromLogFont(*font) : m_pParentWnd->font();
    const int textWidth = QFontMetrics(m_showFont).horizontalAdvance(m_text);
    // The two added spaces count: a title 80 wide shows no tip for a padded text of 80, but does
    // for 81. On this return the area, text and font have already been replaced, though nothing is
    // shown.
    if (title.Width() >= textWidth)
        return;
    m_ownBack = backClr != CLR_DEFAULT;
    m_ownText = textClr != CLR_DEFAULT;
    m_crBack = backClr;
    m_crText = textClr;
    m_rectDisplay = QRect(title.left + origin.x(), title.top + origin.y(), textWidth, title.Height());
    setGeometry(m_rectDisplay);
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
    return m_pParentWnd && m_rectTitle.contains(m_pParentWnd->mapToGlobal(parentPoint));
}

void CTitleTip::OnOwnerMouseMove(const QPoint& globalPos)
{
    if (isVisible() && !m_rectTitle.contains(globalPos))
        Hide();
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    paint::Dc dc(static_cast<QPaintDevice*>(this));
    const paint::Rect r(0, 0, width(), height());
    const QPalette pal = QApplication::palette();
    // The default colours are looked up at each paint, so they follow a palette change.
    dc.FillSolidRect(r, m_ownBack ? m_crBack : platform::FromQColor(pal.color(QPalette::ToolTipBase)));
    dc.SetTextColor(m_ownText ? m_crText : platform::FromQColor(pal.color(QPalette::ToolTipText)));
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(m_showFont);
    // DT_NOPREFIX keeps an ampersand in the text as a character instead of an underline mark.
    dc.DrawText(m_text, r, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOPREFIX);
}

}  // namespace CtrlDll3
