#pragma once
// The chart tool strip. CToolsView is the page's 3-pixel hover zone above
// the chart area (business window kind 13, no caption button); a mouse move
// over it shows CToolsWnd, a row of windowless image buttons that lies over
// the zone's top edge as a child of the main view and hides itself when the
// mouse leaves it. The buttons act on the whole page: the side panes, one,
// two or four chart panes, the price and trade lines of every chart view
// (kept in the chart line flags and the user's habits), the right space,
// the indicator manager and a data refresh. kCommandMessage is the one entry
// for those commands: the buttons post it, and so does the chart views'
// context menu. UI thread only.

#include "libs/controls/xdi_button.h"
#include "platform/colorref_qcolor.h"
#include "platform/window_message.h"
#include "shell/business_views.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class CToolsWnd : public platform::MessageWindow<QWidget> {
public:
    static constexpr uint32_t kCommandMessage = platform::WM_USER + 101;
    static constexpr int kHeight = 24;
    static constexpr int kButtonSize = 22;
    static constexpr int kButtonCount = 9;
    // Command codes (wParam of kCommandMessage, low 16 bits).
    static constexpr int kLeftPane = 101, kRightPane = 102, kLayoutMenu = 103, kDealLines = 104, kRightSpace = 105,
                         kIndicatorManager = 107, kRefresh = 108, kAskLine = 109, kBidLine = 110,
                         kDealAverageLine = 111, kPendingLines = 112, kRemoveAllLines = 113;
    // ToggleSidePane: the tick-list page at the right, the quote list at the left.
    static constexpr int kSideRight = 1001, kSideLeft = 1002;
    static constexpr int kTipDelayMs = 500;
    // The layout menu's texts for one, two and four chart panes.
    static constexpr int kTextOnePane = 33454, kTextTwoPanes = 33457, kTextFourPanes = 33460;

    explicit CToolsWnd(QWidget* parent);
    ~CToolsWnd() override;

    // Background for the skin, the hover overlay of the skinned buttons, repaint.
    void UpdateSkin();
    // The command dispatcher; always 0.
    int OnToolCommand(int code);
    // The main view's side pane collapsed or expanded (its maximised pane
    // restored instead while there is one); the chart views' indent buttons
    // share it. -1 without a main view, else 0.
    static int ToggleSidePane(int which);
    void ShowChartLayoutMenu();
    void ToggleRightSpace();
    // The nine tip texts of the current language.
    void ReloadTips();

    CXDIButton* Button(int id);
    // The tip of the hovered button (the last one hovered in button order), or "".
    QString HoveredTip() const;
    COLORREF BackColor() const { return m_crBack; }
    COLORREF BorderColor() const;
    int m_nRightSpace = 1;

    // The layout menu: given the commands (1, 2, 4) and the checked one,
    // answers the chosen command or 0 when dismissed. Tests put a picker in
    // place of the pop-up menu; an empty one restores the menu.
    using LayoutMenuPicker = std::function<int(const std::vector<int>& commands, int checked)>;
    static void SetLayoutMenuPickerForTesting(LayoutMenuPicker picker);

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayoutButtons();
    int PickLayout(int checked);

    std::array<CXDIButton, kButtonCount> m_buttons;
    COLORREF m_crBack = 0x141414;
    bool m_bHover = false;
};

class CToolsView : public IToolStripWnd {
public:
    explicit CToolsView(CSeparateBar* parentNode = nullptr);
    ~CToolsView() override;

    QWidget* StripWindow() const override { return m_pStrip; }
    CToolsWnd* Strip() const { return m_pStrip; }
    void PlaceStrip(const QRect& screenRect) override;
    void UpdateSkin() override;

    int m_bTracking = 0;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PlaceStripOverView();

    QPointer<CToolsWnd> m_pStrip;
};

// Registers CToolsView for kind 13, in place of its stand-in.
void RegisterToolsView();
