#pragma once
// The price buttons. CPriceButton is the depth panel's level button: three
// bitmap frames (normal, hovered, pressed) keyed on magenta, with the price
// centred in a configured font and chart colour. CPriceButtonEx is the
// quick-trade panel's button: an image strip or a stretched three-frame
// bitmap, a disabled look, a tool tip, double clicks, and a text split into
// a small side label and a large price. Both report a click on the release,
// and only while the pointer is still over them. UI thread only.

#include "chart/intraday/tick_list_paint.h"
#include "platform/colorref.h"
#include "ui/virtual/virtual_wnd.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// One line of text centred both ways in its rectangle, as the buttons and
// the quick-trade panel write their prices.
inline constexpr uint32_t kCentredLineFormat = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;

class CPriceButtonEventHandler {
public:
    virtual ~CPriceButtonEventHandler() = default;
    virtual void OnPriceButtonClicked(int id) = 0;
};

class CPriceButtonExEventHandler : public CPriceButtonEventHandler {
public:
    virtual void OnPriceButtonDblClk(int id) = 0;
};

// What both buttons share: host, size, id, the pressed and hover flags,
// the hand cursor and their own repaint.
class CPriceButtonBase : public CVirtualWnd {
public:
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    bool WantsFocus() override { return false; }
    bool OnSetCursor(int x, int y) override;
    void OnLButtonDown(int x, int y) override;

    // The bitmap resource, its magenta transparent.
    void SetBitmap(int resourceId);
    // The bitmap frame: 2 pressed and hovered, 1 hovered, else 0 (pressed
    // without the pointer over it looks normal).
    int Frame() const { return m_bHover ? (m_bPressed ? 2 : 1) : 0; }
    void Invalidate();

    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nId = 0;
    bool m_bPressed = false;
    bool m_bHover = false;
    QImage m_bitmap;

protected:
    // Ends a press; true when it is a click (the pointer over the button).
    bool EndPress();
};

class CPriceButton : public CPriceButtonBase {
public:
    CPriceButton();
    ~CPriceButton() override;

    void OnDraw(int layer, paint::Dc* dc) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonUp(int x, int y) override;

    // Text and colour index together; repaints only when either changed.
    void SetText(const QString& text, int colorIndex);

    CPriceButtonEventHandler* m_pHandler = nullptr;
    int m_nFontIndex = 0;
    int m_nColorIndex = 0;
    QString m_strText;
    // The owner's kept fonts and text lines, shared by its buttons; none:
    // the button keeps its own.
    tick_list::TickListText* m_pText = nullptr;

private:
    tick_list::TickListText& Text();
    // The configured font, or a smaller size of it when the text would not
    // fit the button: a cut price would read as another price.
    const QFont& FittingFont(const QFont& font);

    std::unique_ptr<tick_list::TickListText> m_ownText;
    QString m_fitText;
    QFont m_fitBase;
    QFont m_fitFont;
    int m_fitWidth = -1;
};

// Its bitmap's three frames are stretched to the button.
class CPriceButtonEx : public CPriceButtonBase {
public:
    static constexpr COLORREF kDisabledText = 0xCCCCCC;
    static constexpr COLORREF kSplitText = 0xFFFFFF;

    CPriceButtonEx();

    void OnDraw(int layer, paint::Dc* dc) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonUp(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override;

    // Top of the image frame shown now: the last frame when disabled, the
    // one before it when pressed or hovered, else the first.
    int ImageFrameTop() const;

    CPriceButtonExEventHandler* m_pHandler = nullptr;
    QString m_strText;
    QImage m_image;   // frames of the button's height stacked; before the bitmap
    int m_nFrameCount = 2;
    QString m_strTip;
    std::optional<QFont> m_textFont;  // none: the painter's current font
    COLORREF m_crText = 0xFFFFFF;
    // Painting only: a disabled button still reports, its owner checks.
    bool m_bEnabled = true;
    bool m_bSplit = false;
    int m_nSplitLayout = 0;  // 0 label left, price right; 1 the reverse
    bool m_bLargePrice = true;
    QFont m_smallFont;  // the 18 and 24 pixel bold sans-serif of the split text
    QFont m_largeFont;

private:
    void DrawSplitText(paint::Dc* dc);
};
