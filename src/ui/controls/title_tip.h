#pragma once
// The title tip: a borderless tip window that shows a whole text over a cell
// or pane too narrow for it. It is transparent for mouse input, so moves and
// clicks reach the window beneath it directly. Its owner hides it on a move
// out of its area, any press and any key. UI thread only.

#include "app/config/config.h"
#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace CtrlDll3 {

class CTitleTip : public QWidget {
public:
    CTitleTip();
    ~CTitleTip() override;

    // Remembers the parent the tip serves; true when created (also when it
    // was already).
    bool Create(QWidget* parent);
    void DestroyWindow();
    bool IsCreated() const { return m_bCreated; }
    // Shows the text over the title rectangle (parent client coordinates)
    // when it does not fit there. hover: the rectangle the mouse may move in
    // (the title rectangle when null). Colours CLR_DEFAULT keep the tip's own.
    // A second Show while visible changes nothing.
    void Show(const QString& text, const paint::Rect* hover, const LogFontRecord* font, COLORREF textClr,
              COLORREF backClr, const paint::Rect& title);
    void Hide();
    // True when the point (parent client coordinates) is in the tip's area.
    bool InHoverRect(QPoint parentPoint) const;
    const QString& Text() const { return m_text; }
    // The owner's rules: a move outside the tip's area, a press or a key hide it.
    void OnOwnerMouseMove(const QPoint& globalPos);
    void OnOwnerPress() { Hide(); }
    void OnOwnerKey() { Hide(); }

    QPointer<QWidget> m_pParentWnd;
    QRect m_rectTitle;    // the tip's area the mouse may move in (global), set when shown
    QRect m_rectDisplay;  // where the tip window sits (global)
    uint32_t m_dwLastLButtonDown = UINT32_MAX;
    int m_dwDblClickMsecs = 0;
    bool m_bCreated = false;
    QFont m_font;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_text;
    QFont m_showFont;
    COLORREF m_crText = 0;
    COLORREF m_crBack = 0;
    bool m_ownBack = false, m_ownText = false;
};

}  // namespace CtrlDll3
