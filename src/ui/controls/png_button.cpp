/*
 * Draws picture buttons and posts the control id when a press is released over the button. The
 * base class supplies the pressed and hover flags. CPngButtonEx and CPngCheckBox turn their state
 * into an image number and paint through the memory surface, while CPngButton2 cuts the state out
 * of a strip picture and paints straight on the window. Captions come from the window title.
 * ApplyPngButtonSkin works only after Create and replaces the picture, font and colours set before
 * it.
 */
#include "ui/controls/png_button.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"

#include <QCursor>
#include <QImageReader>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

constexpr uint32_t kCaptionFormat = paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS;

// Shared by all CPngButtonEx buttons and held as a plain pointer, so the overlay must stay alive
// as long as a button may paint with it.
const CImageObj* g_hoverOverlay = nullptr;

COLORREF Brighter(COLORREF c)
{
    // The cap keeps a bright channel from running past one byte: 180 becomes 230, but 230 becomes
    // 255.
    auto up = [](int v) { return std::min(v + 50, 255); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

}  // namespace

CPngButtonEx::CPngButtonEx(QWidget* parent) : COwnerDrawnControl(parent)
{
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("微软雅黑"), 20, 400));
}

void CPngButtonEx::SetHoverOverlay(const CImageObj* overlay) { g_hoverOverlay = overlay; }
const CImageObj* CPngButtonEx::HoverOverlay() { return g_hoverOverlay; }

bool CPngButtonEx::EnableButton(bool enable)
{
    const bool wasDisabled = !isEnabled();
    setEnabled(enable);
    // Moves are ignored while the button is disabled, so a pointer already resting on it would
    // otherwise show no hover until it moved.
    if (enable && (underMouse() || rect().contains(mapFromGlobal(QCursor::pos()))))
        m_bHover = true;
    update();
    return wasDisabled;
}

bool CPngButtonEx::SetTipText(const QString& text, int delayMs)
{
    if (!COwnerDrawnControl::SetTipText(text))
        return false;
    m_nTipDelayMs = delayMs;
    return true;
}

int CPngButtonEx::CurrentState() const
{
    // The order of the tests sets the precedence: disabled wins over all else, toggle mode ignores
    // press and hover, and a press hides the hover look.
    if (!isEnabled())
        return 3;
    if (m_bToggleMode)
        return m_bToggled ? 1 : 0;
    if (m_bPressed)
        return 1;
    return m_bHover ? 2 : 0;
}

void CPngButtonEx::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    dc.FillSolidRect(client, m_bFramed && m_bPressed ? m_crPressedBack : m_crBack);
    // A swatch button shows a colour field in place of both picture and caption; the 15 pixels at
    // its right leave room for the arrow.
    if (m_bSwatch)
        dc.FillSolidRect(paint::Rect(client.left + 3, client.top + 3, client.right - 15, client.bottom - 3),
                         m_crSwatch);
    else
        m_image.DrawPng(&dc, client, std::min(CurrentState(), std::max(0, m_image.Count() - 1)));  // fewer states: the last
    if (m_bFramed)
        dc.FrameRect(client, m_crFrame);
    if (m_bArrow) {
        const int r = client.right;
        // Centres the triangle, which is 4 pixels high: a height of 24 puts its top at 10 and its
        // tip at 14.
        const int t = client.top + (client.Height() - 4) / 2;
        const QPolygon triangle({QPoint(r - 12, t), QPoint(r - 4, t), QPoint(r - 8, t + 4)});
        QPainter* p = dc.painter();
        p->save();
        p->setPen(platform::ToQColor(m_bHover ? Brighter(m_crArrowFrame) : m_crArrowFrame));
        p->setBrush(platform::ToQColor(m_bHover ? Brighter(m_crArrow) : m_crArrow));
        p->drawPolygon(triangle);
        p->restore();
    }
    const QString text = windowTitle();
    if (!m_bSwatch && !text.isEmpty()) {
        dc.SetBkMode(paint::TRANSPARENT);
        dc.SetTextColor(isEnabled() ? m_crText : m_crDisabledText);
        dc.SelectFont(CaptionFont());
        paint::Rect r = client;
        if (m_bLeftText) {
            r.left += 10;
            dc.DrawText(text, r, kCaptionFormat | paint::DT_LEFT);
        } else {
            // Keeps a centred caption off the arrow, whose left corner lies 12 pixels from the
            // right edge.
            if (m_bArrow)
                r.right -= 12;
            dc.DrawText(text, r, kCaptionFormat | paint::DT_CENTER);
        }
    }
    // Drawn last so that the overlay lies above picture, frame, arrow and caption.
    if (m_bHoverOverlay && m_bHover && g_hoverOverlay)
        g_hoverOverlay->DrawPng(&dc, client, 0);
}

void CPngButtonEx::OnRelease(const QPoint& pos)
{
    if (!m_bPressed || !isEnabled())
        return;
    m_bPressed = false;
    m_bToggled = !m_bToggled;  // also on a release outside: owners rely on it
    // Dragging off the button before letting go ends the press without a notify.
    if (rect().contains(pos))
        PostNotify(static_cast<platform::WPARAM>(m_nId));
    update();
}

void CPngButtonEx::OnHoverMove(bool inside)
{
    if (inside && !m_bHover) {
        m_bHover = true;
        update();
    } else if (!inside) {
        m_bHover = false;  // no repaint until the next paint
    }
}

// ---- CPngCheckBox

void CPngCheckBox::OnPress(const QPoint& pos)
{
    // The check flips on the press, before the base class repaints, so the new picture shows at
    // once; the notify follows only on release.
    m_nCheck = m_nCheck ? 0 : 1;
    CPngButtonEx::OnPress(pos);
}

void CPngCheckBox::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    dc.FillSolidRect(client, m_crBack);
    // Hover and press have no picture of their own here: only images 0, 1 and 3 are asked for.
    m_image.DrawPng(&dc, client, !isEnabled() ? 3 : (m_nCheck ? 1 : 0));
    const QString text = windowTitle();
    if (text.isEmpty())
        return;
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(m_crText);
    dc.SelectFont(CaptionFont());
    paint::Rect r = client;
    // A text top inside the control picks a band 23 pixels high, so 40 gives 40 to 63. A negative
    // value, or one at or below the bottom edge, centres the caption in the whole control.
    if (m_nTextTop >= 0 && m_nTextTop < client.bottom)
        r = paint::Rect(1, m_nTextTop, client.right - 1, m_nTextTop + 23);
    dc.DrawText(text, r, kCaptionFormat | paint::DT_CENTER);
}

// ---- CPngButton2

CPngButton2::CPngButton2(QWidget* parent) : COwnerDrawnControl(parent)
{
    // Drawn straight on the window: what is not picture shows the parent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 14, 400));
}

void CPngButton2::SetImage(const QString& path, int count, bool vertical)
{
    m_strImage = path;
    // Paint divides by the count, so it must not be 0.
    m_nCount = std::max(1, count);
    m_bVertical = vertical;
    picture_ = paint::LoadImageFile(path);
    m_nImageWidth = picture_.width();
    m_nImageHeight = picture_.height();
    update();
}

int CPngButton2::StateIndex() const
{
    // A strip with fewer than four pictures shows its first one when disabled. Note the order:
    // hover is 1 and pressed is 2, the reverse of CPngButtonEx.
    if (!isEnabled())
        return m_nCount >= 4 ? 3 : 0;
    if (m_bPressed)
        return 2;
    return m_bHover ? 1 : 0;
}

void CPngButton2::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    if (!picture_.isNull()) {
        // The size of one state: a horizontal strip 240 wide with 4 states gives 60, and hover is
        // read from x = 60. The piece is drawn at this size in the top left corner, not stretched
        // to the control.
        const int w = m_bVertical ? m_nImageWidth : m_nImageWidth / m_nCount;
        const int h = m_bVertical ? m_nImageHeight / m_nCount : m_nImageHeight;
        const int i = StateIndex();
        const QRect src = m_bVertical ? QRect(0, i * h, w, h) : QRect(i * w, 0, w, h);
        dc.DrawImage(paint::Rect(0, 0, w, h), picture_, src);
    }
    const QString text = windowTitle();
    if (text.isEmpty())
        return;
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(isEnabled() ? m_crText : m_crDisabledText);
    dc.SelectFont(m_pFont ? *m_pFont : m_font);
    dc.DrawText(text, client, kCaptionFormat | paint::DT_CENTER);
}

void CPngButton2::paintEvent(QPaintEvent*)
{
    paint::Dc dc(this);
    Paint(dc);
}

void CPngButton2::OnRelease(const QPoint& pos)
{
    if (!m_bPressed || !isEnabled())
        return;
    m_bPressed = false;
    if (rect().contains(pos))
        PostNotify(static_cast<platform::WPARAM>(m_nId));
    update();
}

void CPngButton2::OnHoverMove(bool inside)
{
    if (!isVisible())
        return;
    if (inside && !m_bHover) {
        m_bHover = true;
        update();
    } else if (!inside && (m_bHover || m_bPressed)) {
        m_bHover = false;
        // Leaving also drops the press, so dragging out and back in before the release no longer
        // counts as a click.
        m_bPressed = false;
        update();
    }
}

void CPngButton2::leaveEvent(QEvent*)
{
    m_bHover = false;
    m_bPressed = false;
    update();
}

// ---- skin

void ApplyPngButtonSkin(const QFont* dialogFont, CPngButtonEx* button)
{
    if (!button || !button->IsCreated())
        return;
    const int theme = GetUserUsageHabit()->m_nTheme;
    button->m_image.SetImage(theme == 1 ? 640 : 645, 3, 1, QStringLiteral("png"));
    // The button keeps the pointer, not a copy, so the dialog's font must outlive its use here.
    button->m_pFont = dialogFont;
    CColorManager* colors = GetColorManager();
    button->m_crBack = colors->GetColor(CLR_DIALOG_BACK);
    button->m_crText = colors->GetColor(CLR_DIALOG_TEXT);
    // Disabled captions get the same colour as enabled ones.
    button->m_crDisabledText = colors->GetColor(CLR_DIALOG_TEXT);
    button->update();
}
