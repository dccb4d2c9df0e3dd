#pragma once
// The windowless push button of the tiles: drawn from a strip of four state
// pictures (idle, hovered or pressed, both, disabled), optionally sliced so
// the middle stretches, with a click region that limits where it reacts.
// It reports clicks and double clicks to its owner.

#include "platform/colorref.h"
#include "quote/tiles/virtual_wnd_base.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

// The owner of windowless buttons.
class ISkinBtnEventHandler {
public:
    virtual ~ISkinBtnEventHandler() = default;
    virtual void OnClick(int id) = 0;
    virtual void OnDblClick(int id) = 0;
};

class CVirtualSkinButton : public CVirtualWndBase {
public:
    CVirtualSkinButton();

    using CVirtualWndBase::Create;
    void Create(const paint::Rect& rect, QWidget* host, CVirtualWndBase* parent, int id,
                ISkinBtnEventHandler* handler);
    // The strip is the caller's; a copy with magenta keyed out is kept.
    // Slices of 0 draw the state picture as it is.
    void SetBitmap(const QImage* bitmap, int leftSlice, int rightSlice);
    // The click region, in button coordinates, cut to one state picture.
    void SetRegion(const QRegion& region);
    void Enable(int on);
    int IsEnabled() const { return m_bEnabled; }
    void SetText(const QString& text) { m_strText = text; }
    const QString& Text() const { return m_strText; }
    int Id() const { return m_nId; }
    int IsPressed() const { return m_bPressed; }
    int IsHover() const { return m_bHover; }
    int HasRegion() const { return m_bHasRegion; }
    const QRegion& Region() const { return m_region; }
    int ImageWidth() const { return m_nImageWidth; }
    int StateHeight() const { return m_nStateHeight; }
    // The strip row painted now: 0 idle, 1 hovered or pressed, 2 both, 3 disabled.
    int StateRow() const;

    void OnDraw(paint::Dc* dc) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    QImage m_icon;  // drawn without a strip, keyed on 0x3C3C3C
    const QFont* m_pExternalFont = nullptr;
    COLORREF m_crText = 0xD6D6D6;
    COLORREF m_crDisabledText = 0xCECBCE;
    int m_bDrawIcon = 1;
    int m_bIndentText = 0;

private:
    bool OutsideRegion(int x, int y) const { return m_bHasRegion && !m_region.contains(QPoint(x, y)); }
    bool InsideButton(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }

    const QImage* m_pSkin = nullptr;
    QImage m_keyedSkin;
    qint64 m_keyedFrom = 0;  // cache key of the strip the keyed copy was made of
    int m_nImageWidth = 0;
    int m_nStateHeight = 0;
    int m_nLeftSlice = 0;
    int m_nRightSlice = 0;
    int m_bPressed = 0;
    int m_bHover = 0;
    QFont m_font;
    int m_bEnabled = 1;
    ISkinBtnEventHandler* m_pHandler = nullptr;
    QString m_strText;
    int m_nId = 0;
    int m_bHasRegion = 0;
    QRegion m_region;
    int m_bInRegion = 0;
};
