/*
 * Lays out, paints and hit-tests a row of tabs. Layout turns the stored texts into rectangles,
 * which both painting and the mouse handlers use, so it must run after a change of texts, sizes or
 * height-giving pictures. A mouse move records the tab under the pointer in m_nHover, and a press
 * passes that to SetCurSel, which repaints and notifies the parent. Colours are read at paint time
 * and need no new layout.
 */
#include "ui/controls/tab_bar.h"

#include "app/color/color_manager.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void DrawThreeSlices(paint::Dc& dc, const QImage& bitmap, const QRect& dst, int cap, int srcTop)
{
    if (bitmap.isNull() || dst.isEmpty())
        return;
    // Rows are never stretched: a destination taller than what the bitmap has below srcTop is
    // filled only that far down.
    const int h = std::min(dst.height(), bitmap.height() - srcTop);
    if (h <= 0)
        return;
    // The ends may not overlap in the source: a 10-pixel bitmap with cap 8 uses 5, so columns 0-4
    // form the left end and 5-9 the right.
    cap = std::min(cap, bitmap.width() / 2);
    const QImage left = paint::ApplyColorKey(bitmap.copy(0, srcTop, cap, h), paint::kKeyMagenta);
    const QImage right = paint::ApplyColorKey(bitmap.copy(bitmap.width() - cap, srcTop, cap, h), paint::kKeyMagenta);
    const int middle = dst.width() - 2 * cap;
    // A destination no wider than both ends gets no middle, and the right end is then drawn over
    // the left. The middle is drawn without the colour key.
    if (middle > 0 && cap < bitmap.width())
        dc.DrawImage(paint::Rect(dst.left() + cap, dst.top(), dst.left() + cap + middle, dst.top() + h), bitmap,
                     QRect(cap, srcTop, 1, h));
    dc.DrawImage(dst.left(), dst.top(), left);
    dc.DrawImage(dst.left() + dst.width() - cap, dst.top(), right);
}

CTabCtlBarEx::CTabCtlBarEx(QWidget* parent) : QWidget(parent)
{
    // Moves must arrive with no button held, because a press selects whatever tab the last move
    // found.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fontMeasure = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 14, 700));
    m_fontNormal = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 400));
    m_fontBold = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 700));
}

// Returns the new number of tabs, not the index: 1 for the first. Without relayout the tab keeps
// an empty rectangle, so it cannot be hit until Layout runs; this lets several tabs be added with
// one layout at the end.
int CTabCtlBarEx::AddTab(const QString& text, bool relayout)
{
    m_tabs.push_back(TabBarItem{text, QRect()});
    if (relayout)
        Layout();
    return static_cast<int>(m_tabs.size());
}

void CTabCtlBarEx::SetCurSel(int index)
{
    // A press beside the tabs passes -1 and leaves the selection alone. Choosing the current tab
    // again posts nothing, while a change made from code does notify the parent.
    if (index == m_nCurSel || index == -1)
        return;
    m_nCurSel = index;
    update();
    platform::PostWindowMessage(parentWidget(), m_nNotifyMessage, static_cast<platform::WPARAM>(index), 0);
}

void CTabCtlBarEx::Layout()
{
    int h;
    // A picture decides the height first, then the fixed height, then the style.
    if (const QImage* b = m_pSelTabBitmap ? m_pSelTabBitmap : m_pTabBitmap)
        h = b->height();
    else if (m_nFixedHeight != -1)
        h = m_nFixedHeight;
    else
        h = m_nStyle == 1 ? 24 : m_nStyle == 2 ? 22 : 20;
    // Measured in a larger bold font than the tabs are drawn with, so the switch to bold for a
    // selected picture tab does not change the layout. With the default margin 1 and gap 0, texts
    // 40 and 60 wide give tabs 50 and 70 wide, starting at 1 and 51.
    const QFontMetrics fm(m_fontMeasure);
    int left = m_nLeftMargin;
    const int top = height() - h;
    for (TabBarItem& tab : m_tabs) {
        const int w = m_nFixedWidth != -1 ? m_nFixedWidth : fm.horizontalAdvance(tab.text) + 10;
        tab.rect = QRect(left, top, w, h);
        left += w + m_nGap;
    }
    update();
}

void CTabCtlBarEx::resizeEvent(QResizeEvent*) { Layout(); }

void CTabCtlBarEx::DrawTab(paint::Dc& dc, int i)
{
    const TabBarItem& tab = m_tabs[i];
    const QRect& r = tab.rect;
    // Edges are computed as left plus width because QRect::right() is one pixel less. The last row
    // is left out and, in style 1, holds the underline.
    paint::Rect text(r.left() + 1, r.top(), r.left() + r.width() - 1, r.top() + r.height() - 1);
    const bool current = i == m_nCurSel;
    dc.SelectFont(m_fontNormal);
    dc.SetTextColor(current ? m_crSelText : m_crText);
    QPainter* p = dc.painter();
    // Rounded corners on top only: the lower half is united with a plain rectangle, which squares
    // the bottom ones.
    auto tabShape = [&r] {
        QPainterPath path;
        path.addRoundedRect(QRectF(r.left() - 0.5, r.top() + 0.5, r.width() + 1, r.height()), 3, 3);
        QPainterPath lower;
        lower.addRect(QRectF(r.left() - 0.5, r.top() + r.height() / 2.0, r.width() + 1, r.height() / 2.0));
        return path.united(lower);
    };
    if (current) {
        if (m_pSelTabBitmap) {
            DrawThreeSlices(dc, *m_pSelTabBitmap, r, 8, 0);
            dc.SelectFont(m_fontBold);
        } else if (m_nStyle == 1) {
            dc.FillSolidRect(text, m_crSelFill);
            dc.FillSolidRect(paint::Rect(r.left(), r.top() + r.height() - 1, r.left() + r.width(), r.top() + r.height()),
                             m_crSelUnderline);
        } else if (m_nStyle == 2) {
            const QPainterPath shape = tabShape();
            p->fillPath(shape, platform::ToQColor(m_crStyle2Fill));
            p->strokePath(shape, QPen(platform::ToQColor(m_crLine), 1));
            // Paints over the outline's bottom edge and the bar's bottom line, so the selected tab
            // looks open below.
            dc.FillSolidRect(paint::Rect(r.left(), r.top() + r.height() - 1, r.left() + r.width(), r.top() + r.height()),
                             m_crStyle2Fill);
        } else if (m_pMarkBitmap) {
            const int half = m_pMarkBitmap->height() / 2;
            dc.DrawImage(paint::Rect(r.left(), r.top() + 2, r.left() + 12, r.top() + 2 + half), *m_pMarkBitmap,
                         QRect(0, 0, m_pMarkBitmap->width(), half));
            text.left = r.left() + 14;
        }
    } else if (isEnabled()) {
        if (m_pTabBitmap) {
            // The picture holds two states, so only half its height is drawn, set on the bottom
            // edge. With a selected picture 30 high and this one 48, tabs are 30 high and an
            // unselected one starts 6 pixels lower.
            const int half = m_pTabBitmap->height() / 2;
            const QRect dst(r.left(), r.top() + r.height() - half, r.width(), half);
            DrawThreeSlices(dc, *m_pTabBitmap, dst, 8, i == m_nHover ? half : 0);
            text.top = dst.top() + 3;
        } else if (m_nStyle == 1) {
            dc.FillSolidRect(text, m_crBack);
        } else if (m_nStyle == 2) {
            if (i == m_nHover)
                p->strokePath(tabShape(), QPen(platform::ToQColor(m_crLine), 1));
        } else if (m_pMarkBitmap) {
            const int half = m_pMarkBitmap->height() / 2;
            dc.DrawImage(paint::Rect(r.left(), r.top() + 2, r.left() + 12, r.top() + 2 + half), *m_pMarkBitmap,
                         QRect(0, half, m_pMarkBitmap->width(), half));
            text.left = r.left() + 14;
        }
    }
    dc.DrawText(tab.text, text,
                paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS);
}

void CTabCtlBarEx::paintEvent(QPaintEvent*)
{
    // Everything is composed off screen and copied in one go, since the widget is marked opaque
    // and Qt does not erase it first. The inner scope ends drawing on the surface before it is
    // copied.
    QImage surface(size(), QImage::Format_RGB32);
    {
        paint::Dc dc(&surface);
        dc.painter()->setRenderHint(QPainter::Antialiasing, false);
        if (m_pBackBitmap)
            DrawThreeSlices(dc, *m_pBackBitmap, rect(), 4, 0);
        else
            dc.FillSolidRect(paint::Rect(0, 0, width(), height()), m_crBack);
        // Drawn before the tabs, so that a selected tab can cover it.
        if (m_bBottomLine)
            dc.FillSolidRect(paint::Rect(0, height() - 1, width(), height()), m_crLine);
        dc.SetBkMode(paint::TRANSPARENT);
        for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
            DrawTab(dc, i);
    }
    QPainter(this).drawImage(0, 0, surface);
}

void CTabCtlBarEx::mouseMoveEvent(QMouseEvent* e)
{
    int hover = -1;
    // No early exit: where a negative gap makes tabs overlap, the later one wins, as it is also
    // painted on top.
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
        if (m_tabs[i].rect.contains(e->position().toPoint()))
            hover = i;
    if (hover != m_nHover) {
        m_nHover = hover;
        update();
    }
}

void CTabCtlBarEx::leaveEvent(QEvent*)
{
    m_nHover = -1;
    update();
}

void CTabCtlBarEx::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    setFocus(Qt::MouseFocusReason);
    SetCurSel(m_nHover);
}

// Only stores the colours and asks for no repaint, so a bar already visible shows them at its next
// paint.
void ApplyDialogTabSkin(CTabCtlBarEx* tabs, COLORREF back)
{
    CColorManager* colours = GetColorManager();
    tabs->m_crBack = back;
    tabs->m_crText = colours->GetColor(CLR_DIALOG_TEXT);
    tabs->m_crSelText = colours->GetColor(CLR_PAGE_TAB_TEXT_ACTIVE);
    tabs->m_crSelFill = colours->GetColor(CLR_DIALOG_PANEL);
    tabs->m_crSelUnderline = 0xE99A25;
    tabs->m_crLine = colours->GetColor(CLR_BORDER);
    tabs->m_crStyle2Fill = colours->GetColor(CLR_DIALOG_BACK);
}
