/*
 * Draws and runs a flat list window whose rows are fixed rectangles laid out by AddItem. The mouse
 * and the arrow keys change one shared index, m_nHot, which paintEvent highlights; Enter or a left
 * release inside the window hides it, and PostSelection sends that index to the owner. The row
 * height and width must be set before the first AddItem, and the items added before ShowMenu
 * places the window.
 */
#include "ui/controls/pop_menu_wnd.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CPopMenuWnd::CPopMenuWnd() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setMouseTracking(true);
    // Keeps the press that closes the popup from being replayed to the widget under it.
    setAttribute(Qt::WA_NoMouseReplay);
    resize(m_nWidth, 4);
}

void CPopMenuWnd::AddItem(const QString& text, bool hasIcon, const QImage* icon)
{
    const int i = static_cast<int>(m_items.size());
    // At the default height of 26 the third row starts at 2 + 2 * 26 = 54, and three rows give a
    // window 3 * 26 + 4 = 82 high, which leaves 2 pixels above and below.
    const int top = 2 + i * m_nItemHeight;
    m_items.push_back(PopMenuItem{text, QRect(2, top, m_nWidth - 1 - 2, m_nItemHeight), hasIcon, icon});
    // This also moves the window to 0, 0, so ShowMenu has to place it afterwards.
    setGeometry(0, 0, m_nWidth, static_cast<int>(m_items.size()) * m_nItemHeight + 4);
    update();
}

void CPopMenuWnd::ShowMenu(bool show, int x, int y)
{
    if (show) {
        move(x, y);
        QWidget::show();
        raise();
    } else {
        hide();
    }
}

void CPopMenuWnd::PostSelection()
{
    // m_nHot is -1 while the pointer is on no row, so the owner must expect an index outside the
    // list.
    if (m_pOwner)
        platform::PostWindowMessage(m_pOwner, m_nNotifyMessage, static_cast<platform::WPARAM>(m_nHot), 0);
}

void CPopMenuWnd::paintEvent(QPaintEvent*)
{
    QImage surface(size(), QImage::Format_RGB32);
    {
        // The inner block ends the painting on the image before it is copied to the window in one
        // step.
        paint::Dc dc(&surface);
        dc.SetBkMode(paint::TRANSPARENT);
        const paint::Rect all(0, 0, width(), height());
        dc.FillSolidRect(all, m_crBack);
        dc.FrameRect(all, m_crFrame);
        QPainter* p = dc.painter();
        for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
            const PopMenuItem& item = m_items[i];
            if (i == m_nHot) {
                QPainterPath path;
                path.addRoundedRect(QRectF(item.rect), 1, 1);
                p->fillPath(path, platform::ToQColor(m_crHot));
            }
            paint::Rect text = paint::Rect::FromQRect(item.rect);
            if (item.hasIcon && item.icon && !item.icon->isNull()) {
                const int x = item.rect.left() + 4;
                // A 16-pixel icon in a 26-pixel row sits (26 - 16) / 2 = 5 pixels down; one as
                // tall as the row or taller starts at its top.
                const int y = item.icon->height() < item.rect.height()
                                  ? item.rect.top() + (item.rect.height() - item.icon->height()) / 2
                                  : item.rect.top();
                dc.BitBlt(x, y, item.icon->width(), item.icon->height(), *item.icon, 0, 0);
                text.left = x + item.icon->width() + 5;
            }
            if (m_pFont)
                dc.SelectFont(*m_pFont);
            dc.SetTextColor(m_crText);
            dc.DrawText(item.text, text, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);
        }
    }
    QPainter(this).drawImage(0, 0, surface);
}

void CPopMenuWnd::mouseMoveEvent(QMouseEvent* e)
{
    int hot = -1;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        if (m_items[i].rect.contains(e->position().toPoint()))
            hot = i;
    m_nHot = hot;
    update();
}

void CPopMenuWnd::leaveEvent(QEvent*)
{
    m_nHot = -1;
    update();
}

void CPopMenuWnd::mousePressEvent(QMouseEvent* e)
{
    // A popup gets every press while shown: one outside closes it unless it
    // is on the control that opened it.
    const QPoint global = e->globalPosition().toPoint();
    if (!rect().contains(e->position().toPoint()) && !m_rcAnchor.contains(global))
        ShowMenu(false, 0, 0);
}

void CPopMenuWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (!isVisible() || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    // Hidden first, so the menu is already closed when the owner gets the message.
    ShowMenu(false, 0, 0);
    PostSelection();
}

void CPopMenuWnd::keyPressEvent(QKeyEvent* e)
{
    const int n = static_cast<int>(m_items.size());
    if (!isVisible())
        return;  // a closed menu chooses nothing
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ShowMenu(false, 0, 0);
        PostSelection();
        break;
    case Qt::Key_Up:
        if (n > 0) {
            // From 0 or -1 Up goes to the last row. The count test keeps an empty list from
            // getting an index here.
            m_nHot = m_nHot <= 0 ? n - 1 : m_nHot - 1;
            update();
        }
        break;
    case Qt::Key_Down:
        if (n > 0) {
            m_nHot = m_nHot >= n - 1 ? 0 : m_nHot + 1;
            update();
        }
        break;
    default:
        break;
    }
}
