#pragma once
// A flat pop-up list (the login dialog's drop-down). While it is shown it
// alone receives this application's keys and mouse: Up and Down move the hot
// item (wrapping), Enter or a click chooses it and posts the notify message
// with its index to the owner; a press anywhere else closes it, except in
// the anchor rectangle (the control that opened it). UI thread only.

#include "platform/colorref.h"
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

struct PopMenuItem {
    QString text;
    QRect rect;
    bool hasIcon = false;
    const QImage* icon = nullptr;  // not owned
};

class CPopMenuWnd : public QWidget {
public:
    CPopMenuWnd();

    void AddItem(const QString& text, bool hasIcon = false, const QImage* icon = nullptr);
    void ShowMenu(bool show, int x, int y);
    void PostSelection();
    int HotItem() const { return m_nHot; }
    // Marks an item (the current choice) before the menu opens.
    void SetHotItem(int index)
    {
        m_nHot = index;
        update();
    }
    int ItemCount() const { return static_cast<int>(m_items.size()); }

    COLORREF m_crBack = 0xF0F0F0;
    COLORREF m_crHot = 0xF3EDDF;
    COLORREF m_crText = 0x000000;
    COLORREF m_crFrame = 0xF0F0F0;
    int m_nItemHeight = 26;
    int m_nWidth = 75;
    QRect m_rcAnchor;  // global
    const QFont* m_pFont = nullptr;
    QPointer<QObject> m_pOwner;
    uint32_t m_nNotifyMessage = 0;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::vector<PopMenuItem> m_items;
    int m_nHot = 0;
};
