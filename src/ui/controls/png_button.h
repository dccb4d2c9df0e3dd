#pragma once
// The program's main push button, drawn from a PNG state strip (idle,
// pressed, hovered, disabled), its check-box form, the older PNG button that
// draws one picture file, and the skin every dialog button gets. A click
// posts the owner's notify message with the control id in wParam.
// UI thread only.

#include "libs/controls/image_obj.h"
#include "platform/colorref.h"
#include "ui/controls/owner_drawn_control.h"

#include <QFont>
#include <QImage>
#include <QString>

class CPngButtonEx : public COwnerDrawnControl {
public:
    explicit CPngButtonEx(QWidget* parent = nullptr);

    // Enables or disables; enabling under a resting cursor shows the hover
    // look at once. Returns whether the button was disabled before.
    bool EnableButton(bool enable);
    // The tip and the delay before it shows; false before Create.
    bool SetTipText(const QString& text, int delayMs);
    // The strip state the button draws now (0 idle, 1 pressed or toggled,
    // 2 hovered, 3 disabled).
    int CurrentState() const;

    // The overlay every button with the hover-overlay flag draws while
    // hovered; the chart tool strip points it at one per skin. Null: none.
    static void SetHoverOverlay(const CImageObj* overlay);
    static const CImageObj* HoverOverlay();

    CImageObj m_image;
    bool m_bArrow = false;
    bool m_bFramed = false;
    COLORREF m_crArrow = RGB(205, 205, 205);
    COLORREF m_crArrowFrame = RGB(155, 155, 155);
    COLORREF m_crFrame = RGB(76, 76, 76);
    bool m_bToggleMode = false;
    bool m_bToggled = false;
    QFont m_font;
    const QFont* m_pFont = nullptr;
    COLORREF m_crBack = RGB(16, 23, 23);
    COLORREF m_crPressedBack = RGB(10, 18, 18);
    COLORREF m_crText = RGB(214, 214, 214);
    COLORREF m_crDisabledText = RGB(206, 203, 206);
    bool m_bLeftText = false;
    bool m_bHoverOverlay = false;
    bool m_bSwatch = false;
    COLORREF m_crSwatch = RGB(255, 0, 255);
    // Item values owners keep in the button (the current and the previous).
    int m_nItem = 0;
    int m_nPrevItem = 0;
    int m_nTipDelayMs = 0;

protected:
    const QFont& CaptionFont() const { return m_pFont ? *m_pFont : m_font; }
    void Paint(paint::Dc& dc) override;
    void OnRelease(const QPoint& pos) override;
    void OnHoverMove(bool inside) override;
};

// A check box drawn from the strip: 0 unchecked, 1 checked, 3 disabled.
class CPngCheckBox : public CPngButtonEx {
public:
    using CPngButtonEx::CPngButtonEx;
    int m_nCheck = 0;
    // Top of a 23-pixel text band, or -1 for the whole height.
    int m_nTextTop = -1;

protected:
    void Paint(paint::Dc& dc) override;
    void OnPress(const QPoint& pos) override;
};

// The older button drawing one state of a picture file at its own size:
// 0 idle, 1 hovered, 2 pressed; disabled 3 with four states, else 0.
class CPngButton2 : public COwnerDrawnControl {
public:
    explicit CPngButton2(QWidget* parent = nullptr);
    // Reads the picture once; the strip has count states, stacked top to
    // bottom when vertical, else side by side.
    void SetImage(const QString& path, int count, bool vertical = true);
    int StateIndex() const;

    QString m_strImage;
    int m_nCount = 1;
    bool m_bVertical = true;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    COLORREF m_crText = RGB(214, 214, 214);
    COLORREF m_crDisabledText = RGB(206, 203, 206);
    QFont m_font;
    const QFont* m_pFont = nullptr;

protected:
    void Paint(paint::Dc& dc) override;
    void OnRelease(const QPoint& pos) override;
    void OnHoverMove(bool inside) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// Gives a dialog's button the dialog look: the PNG strip of the user's
// theme (640 light, 645 dark; 3 states stacked), the dialog's font and its
// back and text colours. Nothing for a missing or uncreated button.
void ApplyPngButtonSkin(const QFont* dialogFont, CPngButtonEx* button);
