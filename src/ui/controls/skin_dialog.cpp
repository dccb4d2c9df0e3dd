/*
 * Gives the frameless dialogs their frame, caption, close button and window dragging, plus helpers
 * that draw cells and spin arrows and step an edit's value. The mouse handlers keep m_nHotItem and
 * m_bPressed up to date and ask for a repaint, and the drawing code picks its images from those
 * two fields. Item 0 is the close button, -1 is nothing, and positive numbers are left for derived
 * dialogs. Images and fonts come from one shared resource set, which must be loaded before the
 * dialogs paint with their intended fonts.
 */
#include "ui/controls/skin_dialog.h"

#include "platform/locale_numbers.h"
#include "platform/paint/images.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace {

TradeDialogResources g_resources;

}  // namespace

void LoadTradeDialogResources()
{
    TradeDialogResources& r = g_resources;
    r.closeImages.Create(paint::LoadBitmapResource(33522), 16, 16, paint::kKeyWhite);
    r.upArrowImages.Create(paint::LoadBitmapResource(643), 12, 10, paint::kKeyBlack);
    r.downArrowImages.Create(paint::LoadBitmapResource(642), 12, 10, paint::kKeyBlack);
    const QString face = QStringLiteral("宋体");
    r.textLogFont = MakeLogFont(face, 14, 400);
    r.textLogFont2 = MakeLogFont(face, 14, 400);
    r.captionFont = FontFromLogFont(MakeLogFont(face, 13, 700));
    r.textFont = FontFromLogFont(r.textLogFont);
    r.textFont2 = FontFromLogFont(r.textLogFont2);
    // Set last: drawing code uses the fonts only when this is true and otherwise keeps the font
    // already selected.
    r.loaded = true;
}

void FreeTradeDialogResources() { g_resources = TradeDialogResources(); }

// The reference stays valid for the life of the program, but loading or freeing replaces what it
// refers to.
const TradeDialogResources& GetTradeDialogResources() { return g_resources; }

IBaseSkinDialog::IBaseSkinDialog(int templateId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), templateId_(templateId)
{
    // Without tracking, moves arrive only while a button is held and the close button would never
    // light up on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void IBaseSkinDialog::OnInitDialog()
{
    m_nHotItem = -1;
    m_bTracked = false;
    m_bPressed = false;
    m_rcClose = paint::Rect();
    // A 15 by 15 square tied to the right edge: in a dialog 300 wide it spans x 280 to 295.
    m_rcClose = paint::Rect(width() - 20, 3, width() - 5, 18);
}

void IBaseSkinDialog::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        // Set before the call, so a show triggered from inside OnInitDialog does not run it a
        // second time. Later shows skip it as well.
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

bool IBaseSkinDialog::IsCaptionPoint(const QPoint& pos) const
{
    // The close button lies inside the caption strip and is excluded, so pressing it does not
    // start a window move.
    return pos.y() >= 0 && pos.y() < kCaptionHeight && !m_rcClose.Contains(pos);
}

void IBaseSkinDialog::SetHotItem(int item)
{
    if (item != m_nHotItem) {
        m_nHotItem = item;
        update();
    }
}

void IBaseSkinDialog::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    DrawFrame(mem, RGB(212, 208, 199), true);
}

void IBaseSkinDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The button hangs on the right edge, so its rectangle must follow each new width, or clicks
    // would be tested at the old place.
    m_rcClose = paint::Rect(width() - 20, 3, width() - 5, 18);
}

void IBaseSkinDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    // A press outside the close button clears a hot close button but keeps a derived dialog's
    // positive item: 3 stays 3, 0 becomes -1.
    SetHotItem(m_rcClose.Contains(pos) ? 0 : (m_nHotItem > 0 ? m_nHotItem : -1));
    if (m_nHotItem == 0) {
        m_bPressed = true;
        update();
    } else if (IsCaptionPoint(pos)) {
        mover_.Press(this, event);
    }
    QDialog::mousePressEvent(event);
}

void IBaseSkinDialog::mouseMoveEvent(QMouseEvent* event)
{
    // While the window follows the pointer, hover states are left alone.
    if (mover_.IsDragging()) {
        mover_.Move(this, event);
        return;
    }
    if (!m_bTracked) {
        m_bTracked = true;
        update();
    }
    const QPoint pos = event->position().toPoint();
    // Leaving the close button clears item 0 only; a positive item is for the derived dialog to
    // clear.
    if (m_rcClose.Contains(pos))
        SetHotItem(0);
    else if (m_nHotItem == 0)
        SetHotItem(-1);
    QDialog::mouseMoveEvent(event);
}

void IBaseSkinDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Comes before the button test, so the release of any button ends the drag.
    mover_.Release();
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        update();
        // Both press and release must be on the close button, so sliding off it cancels. hide()
        // emits neither finished() nor rejected(), so owners cannot rely on those signals here.
        if (m_rcClose.Contains(event->position().toPoint()) && m_nHotItem == 0)
            hide();
    }
    QDialog::mouseReleaseEvent(event);
}

void IBaseSkinDialog::leaveEvent(QEvent* event)
{
    m_nHotItem = -1;
    m_bTracked = false;
    m_bPressed = false;
    update();
    QDialog::leaveEvent(event);
}

void IBaseSkinDialog::DrawFrame(paint::Dc& dc, COLORREF body, bool innerPanel)
{
    const paint::Rect client(0, 0, width(), height());
    dc.SelectPen({paint::PenStyle::Solid, 1, RGB(0, 0, 0)});
    dc.SelectBrush(body);
    dc.Rectangle(client);
    DrawCaption(dc);
    // The close images run normal, hot, pressed; the pressed one needs the button to be hot too.
    const int image = m_nHotItem != 0 ? 0 : (m_bPressed ? 2 : 1);
    g_resources.closeImages.Draw(&dc, image, m_rcClose.left, m_rcClose.top);
    if (innerPanel) {
        dc.SelectPen({paint::PenStyle::Solid, 1, RGB(0, 0, 0)});
        dc.SelectBrush(RGB(0, 0, 0));
        // Leaves 7 pixels at the sides and bottom and 45 at the top for the caption: 300 by 200
        // gives (7, 45) to (293, 193).
        dc.Rectangle(paint::Rect(client.left + 7, client.top + 45, client.right - 7, client.bottom - 7));
    }
}

void IBaseSkinDialog::DrawCaption(paint::Dc& dc)
{
    paint::Rect caption(1, 1, width() - 1, 1 + kCaptionHeight);
    dc.SelectPen({paint::PenStyle::Solid, 1, RGB(212, 208, 199)});
    dc.SelectBrush(RGB(50, 73, 165));
    dc.Rectangle(caption);
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    const QFont previous = dc.SelectFont(g_resources.loaded ? g_resources.captionFont : dc.GetFont());
    caption.left += 10;
    dc.DrawText(windowTitle(), caption, paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS);
    // The caller's font is put back, since derived dialogs may go on drawing with the same dc.
    dc.SelectFont(previous);
}

void IBaseSkinDialog::DrawEditSpinFrame(QWidget* edit, paint::Dc& dc, int arrowIndex)
{
    if (!edit || !edit->isVisible())
        return;
    paint::Rect r = paint::Rect::FromQRect(QRect(edit->mapTo(this, QPoint(0, 0)), edit->size()));
    const bool enabled = edit->isEnabled();
    dc.SelectBrush(enabled ? RGB(255, 255, 255) : RGB(212, 208, 200));
    dc.SelectPen({paint::PenStyle::Solid, 1, RGB(1, 65, 153)});
    r.left -= 1;
    r.top -= 1;
    // One pixel of border plus 12 for the arrows. An edit from x 100 to 160 gets a frame from 99
    // to 173, with the arrows at 160.
    r.right += 13;
    r.bottom += 1;
    dc.Rectangle(r);
    const int x = r.right - 13;
    // Image 0 serves both a disabled edit and the arrow being pressed. The up arrow answers to
    // arrowIndex and the down arrow to the next number, so each edit takes two item numbers.
    auto image = [&](int item) { return (!enabled || (m_nHotItem == item && m_bPressed)) ? 0 : 1; };
    g_resources.upArrowImages.Draw(&dc, image(arrowIndex), x, r.top + 1);
    g_resources.downArrowImages.Draw(&dc, image(arrowIndex + 1), x, r.top + 11);
}

void IBaseSkinDialog::DrawCellText(const QString& text, const paint::Rect& rect, COLORREF color, paint::Dc* dc,
                                   int fontKind, bool leftAligned)
{
    if (!dc || !dc->IsValid())
        return;
    // Kind 1 is the bold caption font, 2 the second text font, and any other value the first.
    const QFont& font = fontKind == 1 ? g_resources.captionFont
                        : fontKind == 2 ? g_resources.textFont2
                                        : g_resources.textFont;
    const QFont previous = dc->SelectFont(g_resources.loaded ? font : dc->GetFont());
    dc->SetTextColor(color);
    dc->SetBkMode(paint::TRANSPARENT);
    dc->DrawText(text, rect,
                 paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS |
                     (leftAligned ? paint::DT_LEFT : paint::DT_CENTER));
    dc->SelectFont(previous);
}

// Empty text: up writes 0, down leaves it. A value of exactly 0: down
// empties the edit, up writes the step. Anything else moves by the step, also
// below zero (the order dialogs clamp on their own).
void IBaseSkinDialog::StepEditValue(QLineEdit* edit, bool up, int decimals, double step)
{
    if (!edit)
        return;
    const QString text = edit->text();
    // A negative count of decimals is treated as none.
    const int d = std::max(0, decimals);
    if (text.isEmpty()) {
        if (up)
            edit->setText(QString::fromStdString(platform::FormatFixed(0.0, d)));
        return;
    }
    const double v = platform::LeadingDouble(text.toStdString());
    if (v == 0.0) {
        edit->setText(up ? QString::fromStdString(platform::FormatFixed(step, d)) : QString());
        return;
    }
    // With step 0.01 and two decimals, 0.01 steps down to 0.00, the next step down empties the
    // edit, and two steps up bring back 0.00 and then 0.01.
    edit->setText(QString::fromStdString(platform::FormatFixed(up ? v + step : v - step, d)));
}
