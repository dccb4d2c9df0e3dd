#pragma once
// The live-room popup: a frameless tool window docked above the task bar that
// announces the dealer's live programmes. Collapsed (260 x 90) it shows the
// programme's start time, its title and a link text; expanded (820 x 420) it
// shows its page view or, while a programme's start notice is up, a notice
// panel with two buttons. Two skin buttons toggle the look and close it.
// The session hub reaches it through ILiveRoomPopup. UI thread only.

#include "dialogs/settings/settings_page_view.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"
#include "trade/hub/live_schedule.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CSkinButton;
class QLabel;
namespace paint {
class Dc;
}

class CDlgLiveRoom : public platform::MessageWindow<QWidget>, public ILiveRoomPopup {
public:
    static constexpr int kToggleId = 2001, kCloseId = 2002;
    static constexpr uint32_t kToggleMessage = platform::WM_USER + 3101;
    static constexpr uint32_t kCloseMessage = platform::WM_USER + 3102;
    static constexpr int kBitmapCollapsed = 771, kBitmapExpanded = 774, kBitmapClose = 775;
    static constexpr int kLinkStaticId = 790, kViewPlaceholderId = 791, kTitleStaticId = 792;
    static constexpr int kCollapsedWidth = 260, kCollapsedHeight = 90;
    static constexpr int kExpandedWidth = 820, kExpandedHeight = 420;
    static constexpr int kNoticeWidth = 343, kNoticeHeight = 154;

    // Texts of the popup (language module).
    static constexpr int kTextCaption = 52000, kTextNoticeHeading = 52003, kTextNoticeLabel = 52006;
    static constexpr int kTextWatch = 52009, kTextLater = 52012, kTextStartLabel = 52015;
    static constexpr int kTextLink = 52018, kTextTitleLabel = 52021;

    // Which active area the pointer is over.
    enum Hover {
        HoverNone = 0,
        HoverTitle = 1,
        HoverLink = 2,
        HoverToggleCollapsed = 3,
        HoverCloseCollapsed = 4,
        HoverToggleExpanded = 5,
        HoverCloseExpanded = 6,
        HoverWatch = 7,
        HoverLater = 8,
    };

    // What a press on the popup's own area does.
    enum class DragZone { None, Move, Left, Right, Bottom, BottomRight, BottomLeft, TopRight };

    // The areas of a client area of w x h.
    struct Layout {
        paint::Rect caption, toggle, close, label, startTime, link, secondLabel, title, view;
        paint::Rect strip, panel, heading, noticeLabel, noticeTitle, watch, later;
    };
    static Layout LayoutFor(int w, int h);
    // The first match of the hover table for the look.
    static int HoverStateAt(const Layout& layout, bool collapsed, QPoint point);
    static DragZone DragZoneAt(bool collapsed, int w, int h, QPoint point);
    // The window rectangle of a look above the given available screen area.
    static QRect CalcWindowRect(bool collapsed, const QRect& available);
    // The primary screen's area less the task bar; a fixed one for tests
    // (nullopt gives the screen's back).
    static QRect AvailableScreenArea();
    static void SetAvailableScreenAreaForTesting(std::optional<QRect> area);
    static QString BlankPageUrl();

    explicit CDlgLiveRoom(QWidget* parent = nullptr);
    ~CDlgLiveRoom() override;

    // ILiveRoomPopup
    void ApplyExpandState(bool expanded) override;
    void Repaint() override;
    void ShowOnTop() override;
    // (link-hidden flag, start-notice flag, programme)
    void SetLiveRoomInfo(const LiveRoomInfo& info, bool linkHidden, bool startNotice) override;
    void HideWindow() override { hide(); }
    void SetTopmost(bool on) override;

    // The look the collapsed flag asks for.
    void ApplyExpandState();
    QRect CalcWindowRect() const;
    void ShowBlankPage();
    void UpdateHoverState(QPoint clientPoint);

    bool IsCollapsed() const { return m_collapsed; }
    int HoverState() const { return m_hover; }
    bool LinkHidden() const { return m_linkHidden; }
    bool StartNotice() const { return m_startNotice; }
    const LiveRoomInfo& Info() const { return m_info; }
    CSkinButton* ToggleButton() const { return m_toggle; }
    CSkinButton* CloseButton() const { return m_close; }
    ISettingsPageView* View() const { return m_view.get(); }
    QLabel* LinkStatic() const { return m_linkStatic; }
    QLabel* TitleStatic() const { return m_titleStatic; }
    // The bitmaps the two buttons show: the toggle's follows the state.
    int ToggleImageId() const { return m_collapsed ? kBitmapCollapsed : kBitmapExpanded; }
    int CloseImageId() const { return kBitmapClose; }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutControls();
    void SetButtonImages(bool collapsed);
    void Paint(paint::Dc& dc);
    void DragTo(QPoint global);

    bool m_collapsed = true;
    int m_hover = HoverNone;
    bool m_linkHidden = false;
    bool m_startNotice = false;
    LiveRoomInfo m_info;
    QString m_startTime, m_title;
    CSkinButton* m_toggle = nullptr;
    CSkinButton* m_close = nullptr;
    std::unique_ptr<ISettingsPageView> m_view;
    QLabel* m_linkStatic = nullptr;
    QLabel* m_titleStatic = nullptr;
    QFont m_boldFont, m_normalFont;
    QImage m_imgCollapsed, m_imgExpanded, m_imgClose;
    QImage m_buffer;
    // A move or resize carried out here where the window system has none.
    DragZone m_drag = DragZone::None;
    QPoint m_dragStart;
    QRect m_dragGeometry;
};

// What the terminal registers: the popup is made, hidden and collapsed, at
// the first call, when the texts and pictures are loaded.
class LiveRoomPopupHost : public ILiveRoomPopup {
public:
    LiveRoomPopupHost();
    ~LiveRoomPopupHost() override;
    void ApplyExpandState(bool expanded) override { Window().ApplyExpandState(expanded); }
    void Repaint() override { Window().Repaint(); }
    void ShowOnTop() override { Window().ShowOnTop(); }
    void SetLiveRoomInfo(const LiveRoomInfo& info, bool linkHidden, bool startNotice) override
    {
        Window().SetLiveRoomInfo(info, linkHidden, startNotice);
    }
    void HideWindow() override
    {
        if (window_)
            window_->HideWindow();
    }
    void SetTopmost(bool on) override;
    CDlgLiveRoom& Window();

private:
    std::unique_ptr<CDlgLiveRoom> window_;
    bool topmost_ = false;
};
