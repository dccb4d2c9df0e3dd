#pragma once
// The title tip: a borderless tip window over a cell or pane that is
// transparent for mouse input, so moves and clicks reach the window beneath
// it directly. Its owner hides it on a move out of its area, any press and
// any key. UI thread only.

#include <QFont>
#include <QPointer>
#include <QRect>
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
    void Hide();
    // The owner's rules: a move outside the tip's area, a press or a key hide it.
    void OnOwnerMouseMove(const QPoint& globalPos);
    void OnOwnerPress() { Hide(); }
    void OnOwnerKey() { Hide(); }

    QPointer<QWidget> m_pParentWnd;
    QRect m_rectTitle;    // the tip's area (global), set when shown
    QRect m_rectDisplay;  // where the tip window sits (global)
    uint32_t m_dwLastLButtonDown = UINT32_MAX;
    int m_dwDblClickMsecs = 0;
    bool m_bCreated = false;
    QFont m_font;

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace CtrlDll3
