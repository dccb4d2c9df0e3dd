#pragma once
// The pop-up that shows a grid cell's whole text over the cell when it does
// not fit. It takes no mouse input: the grid hides it when the mouse leaves
// the hover rectangle, on a press or a key, and when it scrolls.

#include "app/config/config.h"
#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QString>
#include <QWidget>

class CTitleTip : public QWidget {
public:
    CTitleTip();
    void SetParentWnd(QWidget* parent) { m_pParentWnd = parent; }
    // Shows the text over the title rectangle (parent client coordinates)
    // when it does not fit there. hover: the rectangle the mouse may move in
    // (the title rectangle when null). Colours CLR_DEFAULT keep the tip's own.
    void Show(const QString& text, const paint::Rect* hover, const LogFontRecord* font, COLORREF textClr,
              COLORREF backClr, const paint::Rect& title);
    void Hide();
    // True when the point (parent client coordinates) is in the hover rectangle.
    bool InHoverRect(QPoint parentPoint) const;
    const QString& Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* m_pParentWnd = nullptr;
    int m_nTitleWidth = -1, m_nTitleHeight = -1;
    paint::Rect m_rectHover;  // screen
    QString m_text;
    QFont m_font;
    COLORREF m_crText = 0;
    COLORREF m_crBack = 0;
    bool m_ownBack = false, m_ownText = false;
};
