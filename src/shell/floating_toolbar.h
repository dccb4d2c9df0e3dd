#pragma once
// CFloatingToolbar: the tool bar of full-screen mode. A frameless, slightly
// translucent tool window of 700 x 50 at the top edge of the screen that
// never takes the focus; it slides down into view when the mouse reaches
// it and back up, leaving 5 pixels, when the mouse leaves. It shows the
// main menu's first five popups as titles (while a pane is active) and a
// row of command buttons that depends on the account kind; a button posts
// its command to the frame, a double click on the logo leaves full screen.
// Owned by the main view, kept centred over the frame by the frame.
// UI thread only.
#include "platform/id_timers.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class CFloatingToolbar : public platform::MessageWindow<QWidget> {
    Q_OBJECT
public:
    static constexpr int kWidth = 700, kHeight = 50, kAlpha = 216;
    static constexpr int kTimerSlide = 100, kSlideMs = 20;
    // What stays in view when slid out.
    static constexpr int kVisibleEdge = 5;
    static constexpr int kTitleCount = 5, kFirstButtonSlot = 5, kSlotCount = 17;
    static constexpr int kFirstToolId = 12345;
    static constexpr int kCmdFullScreen = 33226;
    static constexpr int kTextAnalysis = 4168;
    static constexpr int kLogoBitmap = 165;
    static constexpr int kPicLogo = 8;  // [PIC] f11-logo

    struct Button {
        int image = 0;    // bitmap resource id
        int command = 0;  // WM_COMMAND posted to the frame
        int tipText = 0;
        bool libraryText = false;  // the tip is a library text, else a module text
    };
    // The buttons of a real account (12) or of any other (11).
    static std::vector<Button> ButtonsFor(bool demo);
    // Module texts of the five titles.
    static const std::array<int, kTitleCount>& TitleTexts();

    explicit CFloatingToolbar(QWidget* owner);

    // Starts the slide in (down into view) or out (up, 5 pixels left).
    void StartSlide(bool in);
    // Starts the slide timer with the given speed (pixels per tick,
    // negative up); 0 stops it.
    void StartSlideWithSpeed(int speed);
    // One tick of timer 100.
    void SlideStep();
    bool Sliding() const { return m_timers.IsActive(kTimerSlide); }
    int Speed() const { return m_nSpeed; }
    // Top and bottom relative to the top of the screen the bar is on.
    int TopOnScreen() const;
    int BottomOnScreen() const { return TopOnScreen() + height(); }
    // Keeps the bar 700 wide and centred over the frame's rectangle, its
    // own top and height kept.
    void CentreOver(const QRect& frame);

    // The slot under the point (client coordinates), -1 for none.
    int HitTest(const QPoint& point) const;
    const std::array<paint::Rect, kSlotCount>& Slots() const { return m_slots; }
    int HotSlot() const { return m_nHotSlot; }
    bool Hovering() const { return m_bHover; }
    // The logo's double-click area (client coordinates).
    QRect LogoArea() const;

    void LoadButtonImages();
    void LoadTipTexts();
    void LoadMenuTitles();
    const std::vector<Button>& Buttons() const { return m_buttons; }
    const QStringList& Titles() const { return m_titles; }
    const QStringList& TipTexts() const { return m_tips; }

    // A press on the slot: a title opens its main-menu popup below it, a
    // button posts its command to the frame. What the last press did, for
    // tests: the command posted or the popup position opened, else -1.
    void PressSlot(int slot);
    int LastPostedCommand() const { return m_nLastCommand; }
    int LastOpenedTitle() const { return m_nLastTitle; }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* Frame() const;
    void PostToFrame(int command);
    void SetHotSlot(int slot);
    void OnDataUpdate(int code);
    void LayoutSlots();

    platform::IdTimers m_timers;
    std::array<paint::Rect, kSlotCount> m_slots{};
    std::vector<Button> m_buttons;
    std::vector<QImage> m_images;
    QStringList m_titles;
    QStringList m_tips;
    QImage m_logo;
    QSize m_logoBitmapSize;
    QFont m_font;
    bool m_bHover = false;
    int m_nHotSlot = -1;
    int m_nSpeed = 0;
    bool m_bFirstNotice = true;
    int m_nLastCommand = -1;
    int m_nLastTitle = -1;
};
