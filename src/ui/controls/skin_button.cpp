/*
 * Paints the skinned buttons, check boxes and radio buttons, and decides when a press or release
 * notifies the parent. StateRow turns the enabled, hover and pressed flags into a row number that
 * picks either a row of the state strip or a plain fill colour. The derived classes reuse
 * PaintBody and PaintCaption or replace them with their own layout, and override the press and
 * release handlers where their click rules differ. CRadioEx stands apart: it handles no input and
 * draws straight from its public fields.
 */
#include "ui/controls/skin_button.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/images.h"
#include "platform/window_message.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr uint32_t kCaptionFormat = paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS;

// 0 idle, 1 hovered or pressed, 2 both, 3 disabled.
int StateRow(bool enabled, bool hover, bool pressed)
{
    // Disabled wins over the other flags, so a control disabled while hovered or pressed still
    // shows row 3.
    if (!enabled)
        return 3;
    if (hover && pressed)
        return 2;
    return (hover || pressed) ? 1 : 0;
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : COwnerDrawnControl(parent)
{
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 14, 400));
}

void CSkinButton::SetBitmap(const QImage* bitmap, bool fourState)
{
    // Only the stored copy is dropped here. HasStrip tests that copy, not the size fields, so the
    // old sizes can stay without causing a draw.
    if (!bitmap || bitmap->isNull()) {
        strip_ = QImage();
    } else {
        strip_ = paint::ApplyColorKey(*bitmap, paint::kKeyMagenta);
        m_nStripWidth = bitmap->width();
        m_nStripHeight = bitmap->height();
        m_bFourState = fourState;
    }
    update();
}

void CSkinButton::SetBitmap(const QImage* bitmap, int layout1, int layout2, bool fourState)
{
    m_nLayout1 = layout1;
    m_nLayout2 = layout2;
    SetBitmap(bitmap, fourState);
}

void CSkinButton::SetButtonText(const QString& text)
{
    setWindowTitle(text);
    update();
}

void CSkinButton::EnableButton(bool enable)
{
    setEnabled(enable);
    update();
}

int CSkinButton::StripRowTop() const
{
    // Multiplies before dividing so the remainder is not lost early: with a height of 90, row 2
    // starts at 45, where 2 * (90 / 4) would give 44.
    return StateRow(isEnabled(), m_bHover, m_bPressed) * m_nStripHeight / 4;
}

int CSkinButton::StripRowHeight() const { return m_bFourState ? m_nStripHeight / 4 : m_nStripHeight / 3; }

void CSkinButton::Paint(paint::Dc& dc)
{
    PaintBody(dc);
    PaintCaption(dc, ClientRect());
}

void CSkinButton::PaintBody(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    if (HasStrip()) {
        // The chosen row is stretched over the whole client area. Returning here means the icon
        // appears only on buttons without a strip.
        dc.DrawImage(client, strip_, QRect(0, StripRowTop(), m_nStripWidth, StripRowHeight()));
        return;
    }
    // Indexed by StateRow: idle, hovered or pressed, both, disabled.
    static constexpr COLORREF kFill[] = {RGB(60, 60, 60), RGB(90, 90, 90), RGB(40, 40, 40), RGB(247, 243, 247)};
    dc.SelectPen({paint::PenStyle::Solid, 1, isEnabled() ? RGB(159, 159, 159) : RGB(206, 203, 206)});
    dc.SelectBrush(kFill[StateRow(isEnabled(), m_bHover, m_bPressed)]);
    dc.Rectangle(client);
    if (m_bShowIcon && !m_icon.isNull()) {
        // The icon's key colour equals the idle fill, so its background drops out and the hover,
        // pressed or disabled fill shows through.
        const QImage keyed = paint::ApplyColorKey(m_icon, RGB(60, 60, 60));
        // Keeps 5 pixels free at the right edge and centres the icon vertically.
        dc.DrawImage(width() - 5 - keyed.width(), (height() - keyed.height()) / 2, keyed);
    }
}

void CSkinButton::PaintCaption(paint::Dc& dc, const paint::Rect& rect)
{
    const QString text = windowTitle();
    if (text.isEmpty())
        return;
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(isEnabled() ? m_crText : m_crDisabledText);
    dc.SelectFont(CaptionFont());
    if (!m_bVerticalText) {
        paint::Rect r = rect;
        if (m_bLeftText)
            r.left += 10;
        dc.DrawText(text, r, kCaptionFormat | (m_bLeftText ? paint::DT_LEFT : paint::DT_CENTER));
        return;
    }
    const QSize extent = dc.GetTextExtent(text);
    const int n = static_cast<int>(text.size());
    // n cannot be zero, because an empty caption has already returned.
    const int cellW = extent.width() / n + 5;
    const int cellH = extent.height() + 8;
    const int x = rect.left + (rect.Width() - cellW) / 2;
    int y = rect.top + (rect.Height() - cellH * (n - 1)) / 2;
    int step = cellH;
    if (cellH * n > rect.Height()) {
        // A long caption (a word in letters) closes up to fit the button.
        step = rect.Height() / n;
        // The cells keep their full height and overlap; the last term centres each letter in its
        // smaller step. Three letters with cellH 22 in a height of 60 need 66, so step is 20 and y
        // starts at top - 1.
        y = rect.top + (rect.Height() - step * n) / 2 - (cellH - step) / 2;
    }
    for (const QChar ch : text) {
        dc.DrawText(QString(ch), paint::Rect(x, y, x + cellW, y + cellH),
                    paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_CENTER);
        y += step;
    }
}

void CSkinButton::OnRelease(const QPoint&)
{
    // A release with no press recorded on this button must not notify.
    if (!m_bPressed)
        return;
    m_bPressed = false;
    // m_bHover decides whether this counts as a click: a release after the pointer has left only
    // clears the pressed look.
    if (m_bHover)
        PostNotify();
    update();
}

// ---- CButtonEx

void CButtonEx::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    // The keyed strip has transparent pixels, so the background has to be laid down first.
    dc.FillSolidRect(client, m_crBack);
    if (HasStrip()) {
        const int rowH = m_nStripHeight / 3;
        // Passing true keeps the disabled row 3 out of play, since this strip has three rows only.
        const int y = std::min(StateRow(true, m_bHover, m_bPressed), 2) * rowH;
        const int lc = std::clamp(m_nLeftCap, 0, m_nStripWidth);
        // The left cap is served first and the right one gets what remains: with a strip 20 wide,
        // caps of 15 and 10 become 15 and 5.
        const int rc = std::clamp(m_nRightCap, 0, m_nStripWidth - lc);
        const int w = width(), h = height();
        dc.DrawImage(paint::Rect(0, 0, lc, h), Strip(), QRect(0, y, lc, rowH));
        // The middle stretches the single column just after the left cap. When that cap takes the
        // whole strip there is no such column, so the step is skipped.
        if (lc < m_nStripWidth)
            dc.DrawImage(paint::Rect(lc, 0, w - rc, h), Strip(), QRect(lc, y, 1, rowH));
        dc.DrawImage(paint::Rect(w - rc, 0, w, h), Strip(), QRect(m_nStripWidth - rc, y, rc, rowH));
    } else {
        PaintBody(dc);
    }
    const QString text = windowTitle();
    if (text.isEmpty())
        return;
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(isEnabled() ? m_crText : m_crDisabledText);
    dc.SelectFont(CaptionFont());
    // Word-wrapped and centred as a block.
    paint::Rect measure = client;
    // DT_CALCRECT draws nothing; it only resizes measure to the wrapped text. The height is needed
    // because DT_VCENTER works on single lines only. A block 28 high in a client of 40 then starts
    // at 6.
    dc.DrawText(text, measure, paint::DT_CALCRECT | paint::DT_WORDBREAK | paint::DT_CENTER);
    const int top = (client.Height() - measure.Height()) / 2;
    dc.DrawText(text, paint::Rect(client.left, top, client.right, top + measure.Height()),
                paint::DT_WORDBREAK | paint::DT_CENTER);
}

// ---- CSkinButtonEx

bool CSkinButtonEx::Create(const QString& caption, const QRect& rect, QWidget* parent)
{
    return CSkinButton::Create(caption, rect, parent, kControlId, kNotifyMessage);
}

void CSkinButtonEx::OnRelease(const QPoint& pos)
{
    if (!m_bPressed)
        return;
    m_bPressed = false;
    // Tests the release position instead of m_bHover, so leaving the button and coming back while
    // pressed still counts as a click.
    if (rect().contains(pos))
        PostNotify();
    update();
}

void CSkinButtonEx::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    if (HasStrip()) {
        // A row height set by the owner takes precedence; zero or less means a quarter of the
        // strip.
        const int rowH = m_nRowHeight > 0 ? m_nRowHeight : m_nStripHeight / 4;
        const int y = StateRow(isEnabled(), m_bHover, m_bPressed) * rowH;
        if (m_nLeftCap > 0 || m_nRightCap > 0) {
            const int lc = std::clamp(m_nLeftCap, 0, m_nStripWidth);
            const int rc = std::clamp(m_nRightCap, 0, m_nStripWidth - lc);
            const int w = width(), h = height();
            dc.FillSolidRect(client, m_crBack);
            dc.DrawImage(paint::Rect(0, 0, lc, h), Strip(), QRect(0, y, lc, rowH));
            // Here the middle is everything between the caps, stretched, not one column as in
            // CButtonEx.
            dc.DrawImage(paint::Rect(lc, 0, w - rc, h), Strip(), QRect(lc, y, m_nStripWidth - lc - rc, rowH));
            dc.DrawImage(paint::Rect(w - rc, 0, w, h), Strip(), QRect(m_nStripWidth - rc, y, rc, rowH));
        } else {
            // Without caps the row is drawn unstretched at the top left, and m_crFill covers
            // whatever part of the button it leaves free.
            dc.FillSolidRect(client, m_crFill);
            dc.DrawImage(paint::Rect(0, 0, m_nStripWidth, rowH), Strip(), QRect(0, y, m_nStripWidth, rowH));
        }
    } else {
        PaintBody(dc);
    }
    const bool vertical = m_bVerticalText;
    // PaintCaption reads this flag, so it is switched off for the call and put back after it: the
    // caption is horizontal here whatever the owner set.
    m_bVerticalText = false;
    PaintCaption(dc, client);
    m_bVerticalText = vertical;
}

// ---- check boxes

void CSkinCheckBox::OnPress(const QPoint& pos)
{
    // The state flips on the press. If the pointer leaves before the release, the new state stays
    // but no notification is posted.
    m_nCheck = m_nCheck ? 0 : 1;
    update();
    COwnerDrawnControl::OnPress(pos);
}

void CMySkinCheckBox::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    // Pen and brush share one colour, so the fill shows no border.
    dc.SelectPen({paint::PenStyle::Solid, 1, m_crBackColor});
    dc.SelectBrush(m_crBackColor);
    dc.Rectangle(client);
    paint::Rect text = client;
    if (m_bBoxLeft) {
        // With a height of 22 the image starts at y 4, which leaves 4 pixels below a 14-pixel
        // cell. The text begins at 19, clear of it.
        m_checkImages.Draw(&dc, m_nCheck ? 1 : 0, 2, (height() - 18) / 2 + 2);
        text.left = 19;
    } else {
        m_checkImages.Draw(&dc, m_nCheck ? 1 : 0, width() - 14 + 2, 2);
        text.right = width() - 14;
    }
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(m_crTextColor);
    dc.SelectFont(CaptionFont());
    dc.DrawText(windowTitle(), text, paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_LEFT);
}

QImage UncheckedFirstCheckImages(const QImage& picture)
{
    // A picture too small to hold two 14-pixel cells is returned unchanged.
    if (picture.width() < 28 || picture.height() < 14)
        return picture;
    QImage cells(picture.size(), picture.format());
    // A new QImage has undefined pixels and the cells are blended onto it, so it must be cleared
    // first. Anything beyond the first 28 by 14 pixels stays transparent.
    cells.fill(Qt::transparent);
    QPainter p(&cells);
    p.drawImage(QPoint(0, 0), picture, QRect(14, 0, 14, 14));
    p.drawImage(QPoint(14, 0), picture, QRect(0, 0, 14, 14));
    return cells;
}

void SetCheckBoxState(CSkinCheckBox* box, int state)
{
    if (!box)
        return;
    // Any nonzero state is drawn as checked. No notification is posted, so owners can set the box
    // without hearing back from it.
    box->m_nCheck = state;
    box->update();
}

// ---- radio button

void CMySkinRadioButton::SetCheck(bool check)
{
    if (check == IsChecked())
        return;
    // Flips checked and unchecked but keeps the lock: 0 and 1 swap, 2 and 3 swap. Code can thus
    // change a locked button, although a press cannot.
    static constexpr int kToggled[] = {1, 0, 3, 2};
    m_nState = kToggled[std::clamp(m_nState, 0, 3)];
    update();
}

void CMySkinRadioButton::OnPress(const QPoint& pos)
{
    if (m_nState == 2 || m_nState == 3)
        return;  // locked looks take no input
    if (rect().contains(pos)) {
        // A press only ever checks; unchecking, for example of the other buttons in a group, is
        // left to SetCheck.
        if (m_nState == 0) {
            m_nState = 1;
            update();
        }
        PostNotify();  // and once more on the release: owners count on both
    }
    COwnerDrawnControl::OnPress(pos);
}

void CMySkinRadioButton::Paint(paint::Dc& dc)
{
    const paint::Rect client = ClientRect();
    dc.SelectPen({paint::PenStyle::Solid, 1, m_crBack});
    dc.SelectBrush(m_crBack);
    dc.Rectangle(client);
    const int boxTop = (height() - 12) / 2;
    paint::Rect box, text;
    if (m_bLeftText) {
        box = paint::Rect(0, boxTop, 12, boxTop + 12);
        text = paint::Rect(14, 0, width(), height());
    } else {
        box = paint::Rect(width() - 12, boxTop, width() - 12, boxTop + 12);
        text = paint::Rect(15, 0, width() - 12, height());
    }
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(CaptionFont());
    dc.SetTextColor(IsChecked() ? m_crDisabledText : m_crText);
    const QString caption = windowTitle();
    if (IsChecked() && !caption.isEmpty()) {
        // The highlight reaches 3 pixels past the text on both sides but not past the text area:
        // text at 14 and 40 wide is backed from 11 to 57.
        const int tw = dc.GetTextExtent(caption).width();
        dc.FillSolidRect(paint::Rect(text.left - 3, text.top, std::min(text.left + tw + 3, text.right), text.bottom),
                         m_crHighlight);
    }
    dc.DrawText(caption, text, paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_LEFT);
    if (!box.IsEmpty())
        dc.FillSolidRect(box, RGB(255, 255, 255));
    const QImage& image = m_stateImages[static_cast<size_t>(std::clamp(m_nState, 0, 3))];
    if (!image.isNull())
        dc.DrawImage(0, boxTop, image);
}

// ---- CRadioEx

CRadioEx::CRadioEx(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CRadioEx::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    const paint::Rect client(0, 0, width(), height());
    CMemDCLy dc(&target, client);
    dc.FillSolidRect(client, m_crBack);
    // Selects the upper half of a picture for unchecked and the lower for checked. In a picture 24
    // high, the checked half starts at row 12.
    const int half = m_bChecked ? 1 : 0;
    if (!m_background.isNull()) {
        // Keyed again on every paint, so the owner can assign a new picture and call update() with
        // no setter.
        const QImage keyed = paint::ApplyColorKey(m_background, paint::kKeyMagenta);
        const int h = keyed.height() / 2;
        dc.DrawImage(client, keyed, QRect(0, half * h, keyed.width(), h));
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width(), height()), 2, 2);
        dc.painter()->fillPath(path, platform::ToQColor(m_crBack));
    }
    const int top = (height() - 12) / 2;
    if (!m_indicator.isNull()) {
        const QImage keyed = paint::ApplyColorKey(m_indicator, paint::kKeyMagenta);
        const int h = keyed.height() / 2;
        dc.DrawImage(paint::Rect(12, top, 24, top + 12), keyed, QRect(0, half * h, keyed.width(), h));
    } else if (m_bChecked) {
        // Without an indicator picture only the checked state draws a mark, a plain dot. Save and
        // restore keep its pen, brush and antialiasing from affecting the caption.
        QPainter* p = dc.painter();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(platform::ToQColor(m_crText));
        p->drawEllipse(QRect(6, top, 12, 12));
        p->restore();
    }
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(m_crText);
    dc.SelectFont(font());
    dc.DrawText(windowTitle(), client, kCaptionFormat | paint::DT_CENTER);
}
