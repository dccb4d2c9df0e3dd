#pragma once
// Owner-drawn push buttons of the dark interface and the check box and radio
// button built on them. A control tells its parent about a click only by
// posting it the notify message chosen at creation (wParam 0, lParam 0).
// UI thread only.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "ui/controls/owner_drawn_control.h"
#include "ui/controls/skin_image_list.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

class CSkinButton : public COwnerDrawnControl {
public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // The state strip (owned by the caller; a keyed copy of its pixels is
    // kept for drawing). Null removes the strip and keeps size and flag.
    void SetBitmap(const QImage* bitmap, bool fourState = false);
    // Later callers pass two layout values before the flag: stored, not drawn.
    void SetBitmap(const QImage* bitmap, int layout1, int layout2, bool fourState);
    void SetButtonText(const QString& text);
    void EnableButton(bool enable);

    // Top of the strip row for the current state (quarters of the strip).
    int StripRowTop() const;
    int StripRowHeight() const;

    bool m_bVerticalText = false;
    QImage m_icon;
    bool m_bFourState = false;
    QFont m_font;
    const QFont* m_pFont = nullptr;
    COLORREF m_crBack = RGB(82, 81, 82);
    COLORREF m_crText = RGB(214, 214, 214);
    COLORREF m_crDisabledText = RGB(206, 203, 206);
    bool m_bShowIcon = true;
    bool m_bLeftText = false;
    int m_nStripWidth = 0;
    int m_nStripHeight = 0;
    int m_nLayout1 = 0;
    int m_nLayout2 = 0;

protected:
    bool HasStrip() const { return !strip_.isNull(); }
    const QImage& Strip() const { return strip_; }  // magenta keyed
    const QFont& CaptionFont() const { return m_pFont ? *m_pFont : m_font; }

    void Paint(paint::Dc& dc) override;
    void PaintBody(paint::Dc& dc);
    void PaintCaption(paint::Dc& dc, const paint::Rect& rect);
    // Posts when released while still hovered.
    void OnRelease(const QPoint& pos) override;

private:
    QImage strip_;
};

// The login progress window's button: three rows (idle, hover or pressed,
// both) drawn as two caps and a middle stretched from one column; it takes no
// clicks, so it shows only its idle and hover looks.
class CButtonEx : public CSkinButton {
public:
    using CSkinButton::CSkinButton;
    int m_nLeftCap = 0;
    int m_nRightCap = 0;

protected:
    void Paint(paint::Dc& dc) override;
    void OnPress(const QPoint&) override {}
    void OnRelease(const QPoint&) override {}
};

// The login dialog's button: id 100002, message WM_USER+103, fires when a
// press is released inside, wherever the pointer went in between.
class CSkinButtonEx : public CSkinButton {
public:
    static constexpr int kControlId = 100002;
    static constexpr uint32_t kNotifyMessage = 0x0400 + 103;
    using CSkinButton::CSkinButton;
    bool Create(const QString& caption, const QRect& rect, QWidget* parent);

    int m_nRowHeight = 0;
    int m_nLeftCap = 0;
    int m_nRightCap = 0;
    COLORREF m_crFill = RGB(60, 60, 60);

protected:
    void Paint(paint::Dc& dc) override;
    void OnRelease(const QPoint& pos) override;
};

// A check box: a press toggles, the release over it notifies.
class CSkinCheckBox : public CSkinButton {
public:
    using CSkinButton::CSkinButton;
    int m_nCheck = 0;
    bool m_bBoxLeft = true;
    CSkinImageList m_checkImages;  // 0 unchecked, 1 checked
    COLORREF m_crBackColor = RGB(82, 81, 82);
    COLORREF m_crTextColor = RGB(214, 214, 214);

protected:
    void OnPress(const QPoint& pos) override;
};

// The only check box the windows use: back fill, check image, text.
class CMySkinCheckBox : public CSkinCheckBox {
public:
    using CSkinCheckBox::CSkinCheckBox;

protected:
    void Paint(paint::Dc& dc) override;
};

// The check pictures hold the checked cell first, the check boxes list the
// unchecked one first: the two 14-pixel cells swapped.
QImage UncheckedFirstCheckImages(const QImage& picture);

// The one setter of a check box's state: stores it and repaints.
void SetCheckBoxState(CSkinCheckBox* box, int state);

// A radio button with four states: 0 unchecked, 1 checked, 2 unchecked and
// locked, 3 checked and locked. The base's left-aligned flag selects the
// box-left layout, its disabled text colour is the checked text colour.
class CMySkinRadioButton : public CSkinButton {
public:
    using CSkinButton::CSkinButton;
    void SetCheck(bool check);
    bool IsChecked() const { return m_nState == 1 || m_nState == 3; }

    int m_nState = 0;
    std::array<QImage, 4> m_stateImages;
    COLORREF m_crHighlight = RGB(190, 70, 30);

protected:
    void Paint(paint::Dc& dc) override;
    void OnPress(const QPoint& pos) override;
};

// A passive painted radio button: the owner sets everything and repaints.
class CRadioEx : public QWidget {
public:
    explicit CRadioEx(QWidget* parent = nullptr);
    COLORREF m_crBack = RGB(60, 60, 60);
    COLORREF m_crText = RGB(214, 214, 214);
    QImage m_indicator;   // two states stacked: unchecked, checked
    QImage m_background;  // the same layout
    bool m_bChecked = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};
