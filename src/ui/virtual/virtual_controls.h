#pragma once
// The ready panes hosts place among their own: a border that paints one
// colour, an image button that reports clicks on the press, and an
// invisible splitter bar the user drags. UI thread only.

#include "platform/colorref.h"
#include "ui/virtual/virtual_wnd.h"

#include <QImage>
#include <QString>

#include <optional>

class CVirtualBorderWnd : public CVirtualWnd {
public:
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return false; }

    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Replaces the skin's border colour when set.
    std::optional<COLORREF> m_crColor;
};

class CVirtualButton : public CVirtualWnd {
public:
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return false; }
    bool OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nId = 0;
    CVirtualButtonEventHandler* m_pHandler = nullptr;
    bool m_bPressed = false;
    bool m_bHover = false;
    QImage m_bitmap;  // two states stacked, magenta transparent
    int m_nFontIndex = 0;
    int m_nTextColorIndex = 0;
    QString m_strText;
    bool m_bChecked = false;
    const QImage* m_pImage = nullptr;  // state strip, each state as high as the button
    QString m_strImagePath;            // the owner's image file
    int m_nStates = 2;
    QString m_strTip;

private:
    void Invalidate();
};

class CVirtualSplitterWnd : public CVirtualWnd {
public:
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return false; }
    bool OnSetCursor(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nOrientation = 0;  // 0 moves up and down, 1 left and right
    int m_nId = 0;
    CVirtualSplitterWndEventHandler* m_pHandler = nullptr;
    int m_nLowerLimit = 0;
    int m_nUpperLimit = 0;
    bool m_bDragging = false;
    COLORREF m_crDrag = RGB(128, 128, 128);
};
