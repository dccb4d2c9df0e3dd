/*
 * Lays titles and buttons out in one slot array that painting, hit testing, tips and presses
 * index. Mouse moves and leaves only choose a starting speed; timer ticks then move the window
 * until it reaches its end position. A button press posts a command to the frame, while a title
 * opens a popup whose commands come back here as messages and are passed on the same way. Language
 * and dictionary notices reload the texts and the button list, to which images and tips stay
 * parallel by index.
 */
#include "shell/floating_toolbar.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/paint/dc.h"
#include "platform/paint/images.h"
#include "shell/business_wnd.h"
#include "shell/main_view.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

#include <cmath>

namespace {

constexpr COLORREF kBorder = RGB(255, 255, 0);
constexpr COLORREF kHotTitleText = RGB(255, 0, 0);
constexpr COLORREF kHotTitleFrame = RGB(255, 255, 0);
constexpr COLORREF kTitleText = RGB(0, 0, 0);
constexpr COLORREF kTitleFrame = RGB(255, 0, 0);
constexpr COLORREF kHotButtonFrame = RGB(20, 20, 20);
constexpr QPoint kLogoAt(25, 10);

}  // namespace

// Nine common buttons, then two for a demo account (11) or three otherwise (12). Twelve is also
// the limit: kSlotCount 17 less the five title slots. A thirteenth button would have no slot, and
// both HitTest and paintEvent stop at the last one.
std::vector<CFloatingToolbar::Button> CFloatingToolbar::ButtonsFor(bool demo)
{
    std::vector<Button> buttons = {
        {201, 33226, 5000, false},  {202, 51054, 63503, true}, {203, 51061, 63513, true},
        {205, 51062, 63515, true},  {211, 33235, 40056, true}, {206, 33237, 64310, true},
        {207, 33429, 43006, true},  {200, 33424, 64312, true}, {198, 33428, 4774, false},
    };
    if (demo) {
        buttons.push_back({210, 51055, 15003, true});
        buttons.push_back({192, 51064, 60739, true});
    } else {
        buttons.push_back({208, 51056, 7072, true});
        buttons.push_back({209, 51063, 33345, true});
        buttons.push_back({210, 51055, 15003, true});
    }
    return buttons;
}

const std::array<int, CFloatingToolbar::kTitleCount>& CFloatingToolbar::TitleTexts()
{
    static const std::array<int, kTitleCount> texts = {4174, 50267, 4177, 4179, 4180};
    return texts;
}

CFloatingToolbar::CFloatingToolbar(QWidget* owner)
    : MessageWindow<QWidget>(owner), m_timers([this](int id) {
          if (id == kTimerSlide)
              SlideStep();
      })
{
    setObjectName(QStringLiteral("floatingToolbar"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a mouse button is down, and neither the slide in
    // nor the hot slot would work.
    setMouseTracking(true);
    setWindowOpacity(kAlpha / 255.0);
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 13, 400));
    m_buttons = ButtonsFor(GetConfig()->m_bDemo != 0);
    QString logo = GetClientConfig()->GetPicPath(kPicLogo);
    if (logo.isEmpty())
        logo = platform::InstallPath(QStringLiteral("img/f11-logo.png"));
    m_logo = paint::LoadImageFile(logo);
    const QImage bitmap = paint::LoadBitmapResource(kLogoBitmap);
    // Only the size of this bitmap is kept. It sets the double-click area, while m_logo is the
    // picture painted; m_logo's size stands in when the bitmap is missing.
    m_logoBitmapSize = bitmap.isNull() ? m_logo.size() : bitmap.size();
    LoadButtonImages();
    LoadTipTexts();
    LoadMenuTitles();
    setGeometry(0, 0, kWidth, kHeight);
    // Called directly because Qt holds back the resize event of a widget that is not shown yet,
    // and the slots would stay empty until then.
    LayoutSlots();
    GetLangPublic()->AddObserver(this);
    GetData()->Dict().AddObserver(this);
}

QWidget* CFloatingToolbar::Frame() const { return parentWidget() ? parentWidget()->window() : nullptr; }

void CFloatingToolbar::LoadButtonImages()
{
    m_images.clear();
    // An image that fails to load still takes its place as a null image, so index i means the same
    // button in m_images, m_tips and m_buttons.
    for (const Button& b : m_buttons)
        m_images.push_back(paint::LoadBitmapResource(b.image, paint::kKeyMagenta));
}

void CFloatingToolbar::LoadTipTexts()
{
    m_tips.clear();
    for (const Button& b : m_buttons)
        m_tips << (b.libraryText ? LoadTextRes(b.tipText) : LoadLangString(b.tipText));
}

void CFloatingToolbar::LoadMenuTitles()
{
    m_titles.clear();
    for (int id : TitleTexts())
        m_titles << LoadLangString(id);
}

// Titles share the width right of x = 90, each with an 8 pixel gap after it. At 700 wide, q = (699
// - 90) / 5 = 121, so title 0 spans 90 to 203 and title 1 spans 211 to 324. Buttons are 24 wide at
// a pitch of 32 whatever the width; the twelfth starts at 442.
void CFloatingToolbar::LayoutSlots()
{
    const int x0 = 90;
    const int q = (width() - 1 - x0) / kTitleCount;
    for (int k = 0; k < kTitleCount; ++k)
        m_slots[size_t(k)] = paint::Rect(x0 + k * q, 5, x0 + k * q + q - 8, 25);
    for (int j = 0; j < kSlotCount - kFirstButtonSlot; ++j)
        m_slots[size_t(kFirstButtonSlot + j)] = paint::Rect(x0 + 32 * j, 26, x0 + 32 * j + 24, 48);
}

void CFloatingToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutSlots();
}

int CFloatingToolbar::HitTest(const QPoint& point) const
{
    const int used = kFirstButtonSlot + static_cast<int>(m_buttons.size());
    for (int i = 0; i < used && i < kSlotCount; ++i) {
        const paint::Rect& r = m_slots[size_t(i)];
        // Right and bottom are exclusive: x = 202 hits title 0 and x = 203 falls into the gap. The
        // same holds for y = 25, between the two rows.
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
            return i;
    }
    return -1;
}

QRect CFloatingToolbar::LogoArea() const
{
    const QSize s = m_logoBitmapSize;
    return QRect(5, (height() - s.height()) / 2, s.width(), s.height());
}

int CFloatingToolbar::TopOnScreen() const
{
    const QScreen* s = screen();
    // Subtracting the screen's own top lets the slide work on a monitor whose top is not at 0 in
    // the virtual desktop.
    return y() - (s ? s->geometry().top() : 0);
}

void CFloatingToolbar::CentreOver(const QRect& frame)
{
    // Left plus width is used because QRect::right() is one less than that. A frame at 0 with
    // width 1920 gives x = (1920 - 700) / 2 = 610.
    const int x = (frame.left() + frame.left() + frame.width() - kWidth) / 2;
    setGeometry(x, y(), kWidth, height());
}

// The speed drops by one each tick, so a start speed v covers about v * v / 2 pixels, and the root
// of twice the distance is the speed to start with. Hidden at top -45, the root of 90 gives 9, and
// 9 + 8 + ... + 1 is exactly 45: nine ticks. A bar already fully in view gets speed 0 and does not
// move.
void CFloatingToolbar::StartSlide(bool in)
{
    int speed = 0;
    if (in) {
        speed = int(std::sqrt(2.0 * std::max(0, -TopOnScreen())));
    } else {
        const int bottom = BottomOnScreen();
        // The distance out is bottom - 5, hence 2 * bottom - 10: a bottom of 50 gives -9. Below 6
        // there is nothing left to hide, and below 5 the root would be of a negative number.
        speed = bottom < 6 ? 0 : -int(std::sqrt(2.0 * bottom - 10));
    }
    StartSlideWithSpeed(speed);
}

void CFloatingToolbar::StartSlideWithSpeed(int speed)
{
    // Speed 0 also starts the timer; the first tick then finds it and kills the timer. A slide
    // under way in the other direction is simply given the new speed.
    m_nSpeed = speed;
    m_timers.Set(kTimerSlide, kSlideMs);
}

void CFloatingToolbar::SlideStep()
{
    if (m_nSpeed == 0) {
        m_timers.Kill(kTimerSlide);
        return;
    }
    // Converted back because move() takes desktop coordinates, while the limits below are relative
    // to the screen.
    const int screenTop = y() - TopOnScreen();
    int top = TopOnScreen() + m_nSpeed;
    if (m_nSpeed > 0) {
        // Clamped so that the last step lands exactly on the edge, which the equality test below
        // needs to stop the timer. The speed never falls below one pixel, so a start speed rounded
        // down still gets there.
        top = std::min(top, 0);
        move(x(), screenTop + top);
        if (top == 0)
            m_timers.Kill(kTimerSlide);
        else if (m_nSpeed > 1)
            --m_nSpeed;
    } else {
        // The mirror case: with a height of 50 the bar stops at top -45, leaving 5 pixels for the
        // mouse to reach.
        top = std::max(top, kVisibleEdge - height());
        move(x(), screenTop + top);
        if (top + height() == kVisibleEdge)
            m_timers.Kill(kTimerSlide);
        else if (m_nSpeed < -1)
            ++m_nSpeed;
    }
}

void CFloatingToolbar::SetHotSlot(int slot)
{
    if (slot == m_nHotSlot)
        return;
    m_nHotSlot = slot;
    update();
}

void CFloatingToolbar::mouseMoveEvent(QMouseEvent* event)
{
    // Only the first move after a leave starts the slide. Restarting on each move would compute
    // the speed again from the distance left and disturb the slowing down.
    if (!m_bHover) {
        m_bHover = true;
        StartSlide(true);
    }
    SetHotSlot(HitTest(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CFloatingToolbar::leaveEvent(QEvent* event)
{
    m_bHover = false;
    m_nHotSlot = -1;
    StartSlide(false);
    update();
    QWidget::leaveEvent(event);
}

bool CFloatingToolbar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int slot = HitTest(help->pos());
        const int button = slot - kFirstButtonSlot;
        // Title slots and the -1 of a miss give a negative button index, so they show no tip and
        // hide one still open.
        if (button >= 0 && button < m_tips.size() && !m_tips[button].isEmpty())
            QToolTip::showText(help->globalPos(), m_tips[button], this,
                               m_slots[size_t(slot)].ToQRect());
        else
            QToolTip::hideText();
        return true;
    }
    return MessageWindow<QWidget>::event(e);
}

void CFloatingToolbar::PostToFrame(int command)
{
    // Recorded before the frame is looked up, so it is set even when there is no frame to post to.
    m_nLastCommand = command;
    QWidget* frame = Frame();
    if (!frame)
        return;
    platform::PostWindowMessage(frame, appmsg::WM_COMMAND, platform::WPARAM(command));
    frame->activateWindow();
}

void CFloatingToolbar::PressSlot(int slot)
{
    // Cleared first so that each early return below reads as a press that did nothing.
    m_nLastCommand = -1;
    m_nLastTitle = -1;
    if (slot >= 0 && slot < kTitleCount) {
        // The titles work only while they show.
        if (!ActiveBusinessWnd())
            return;
        const bool analysis = m_titles.value(slot) == LoadLangString(kTextAnalysis);
        if (analysis && ActiveBusinessWnd()->GetType() != BusinessWindowType::ChartView)
            return;
        CMainView* view = GetMainView();
        if (!view || !view->Menu().Menu())
            return;
        // The titles name the system, layouts, analysis, charts and trade
        // popups: found where the menu keeps them now.
        const CMainMenu::Positions& pos = view->Menu().Pos();
        const int positions[kTitleCount] = {pos.system, pos.layouts, pos.chart, pos.charts, pos.transaction};
        CPopupMenu* popup = positions[slot] >= 0 ? view->Menu().Menu()->SubMenu(positions[slot]) : nullptr;
        if (!popup)
            return;
        m_nLastTitle = slot;
        const paint::Rect& r = m_slots[size_t(slot)];
        // The bar is passed as the popup's window, so the chosen command arrives in
        // OnWindowMessage and not at the frame. The popup opens at the title's lower left corner.
        popup->Track(mapToGlobal(QPoint(r.left, r.bottom)), this, false, view->Menu().Frame().state);
    } else if (slot >= kFirstButtonSlot) {
        const size_t button = size_t(slot - kFirstButtonSlot);
        if (button < m_buttons.size())
            PostToFrame(m_buttons[button].command);
    }
    update();
}

void CFloatingToolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PressSlot(HitTest(event->position().toPoint()));
    QWidget::mousePressEvent(event);
}

void CFloatingToolbar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && LogoArea().contains(event->position().toPoint())) {
        PostToFrame(kCmdFullScreen);
        return;
    }
    // The base class treats a double click as another press, so two quick clicks on a button post
    // its command twice.
    QWidget::mouseDoubleClickEvent(event);
}

// The low word of WM_COMMAND's wParam is the command id; the mask drops the notification code
// above it.
platform::LRESULT CFloatingToolbar::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case appmsg::WM_COMMAND:
        // The title popups' commands are the frame's.
        PostToFrame(int(m.wParam & 0xFFFF));
        return 0;
    case platform::msg::Notify: OnDataUpdate(int(m.wParam)); return 1;
    default: return 0;
    }
}

void CFloatingToolbar::OnDataUpdate(int code)
{
    if (code == platform::notice::LanguageChanged) {
        LoadTipTexts();
        LoadMenuTitles();
        update();
    } else if (code == platform::notice::DictionaryRebuilding) {
        // The account kind is known from the second rebuild on.
        if (!m_bFirstNotice)
            m_buttons = ButtonsFor(GetConfig()->m_bDemo != 0);
        m_bFirstNotice = false;
        // Must follow the change of m_buttons, since images and tips are built by walking that
        // list. The titles do not depend on the account kind and are left alone.
        LoadButtonImages();
        LoadTipTexts();
        update();
    }
}

void CFloatingToolbar::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy dc(&target, paint::Rect(0, 0, width(), height()));
    const paint::Rect client(0, 0, width(), height());
    dc.FillSolidRect(client, RGB(255, 255, 255));
    dc.FrameRect(client, kBorder);
    if (!m_logo.isNull())
        dc.DrawImage(kLogoAt.x(), kLogoAt.y(), m_logo);
    dc.SetBkMode(paint::TRANSPARENT);
    // The same condition as in PressSlot, so titles are not drawn while a press on them would be
    // ignored.
    if (ActiveBusinessWnd()) {
        const QFont previous = dc.SelectFont(m_font);
        for (int k = 0; k < kTitleCount && k < m_titles.size(); ++k) {
            const paint::Rect& r = m_slots[size_t(k)];
            const bool hot = k == m_nHotSlot;
            dc.FrameRect(r, hot ? kHotTitleFrame : kTitleFrame);
            dc.SetTextColor(hot ? kHotTitleText : kTitleText);
            dc.DrawText(m_titles[k], r, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS);
        }
        dc.SelectFont(previous);
    }
    for (size_t i = 0; i < m_images.size() && kFirstButtonSlot + i < m_slots.size(); ++i) {
        const paint::Rect& r = m_slots[kFirstButtonSlot + i];
        if (!m_images[i].isNull())
            dc.DrawImage(r.left + 5, r.top + 3, m_images[i]);
        if (int(kFirstButtonSlot + i) == m_nHotSlot)
            dc.FrameRect(r, kHotButtonFrame);
    }
}
