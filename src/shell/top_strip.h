#pragma once
// CTopLogoWnd: the control strip at the right end of the title bar: the
// window buttons (minimise, maximise/restore, close), mini mode, re-docking
// the trade panel, the real/demo account switch and an advertisement
// picture with its link. A press on the free area drags the frame, a
// double click maximises or restores it. UI thread only.
#include "platform/window_message.h"
#include "ui/controls/skin_image.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <map>

class CMainFrame;
class CPngButtonEx;
class CTitlBar;

// What the strip asks of the trading module, the mini mode, the link opener
// and the login kind: one seam, so tests can record it. The default reaches
// the real ones.
class ITopStripCalls {
public:
    virtual ~ITopStripCalls() = default;
    virtual bool IsGuestLogin();
    virtual bool HasMiniModeWindow();
    virtual void ShowMiniMode();
    virtual void DockTradePanel();
    virtual void SwitchDemoToReal();
    virtual void SwitchRealToDemo();
    virtual bool OpenLink(const QString& link);
};
// The calls in use (the default until one is set); never null.
ITopStripCalls* GetTopStripCalls();
void SetTopStripCalls(ITopStripCalls* calls);

class CTopLogoWnd : public platform::MessageWindow<QWidget> {
    Q_OBJECT
public:
    // Control ids of the buttons.
    static constexpr int kMinimizeId = 10001, kMaximizeId = 10002, kCloseId = 10003, kMiniModeId = 10004,
                         kSwitchId = 10010, kDockId = 10015;
    // What the buttons post to the strip.
    static constexpr uint32_t kMsgMinimize = platform::WM_USER + 717;
    static constexpr uint32_t kMsgToggleMaximize = platform::WM_USER + 718;
    static constexpr uint32_t kMsgClose = platform::WM_USER + 719;
    static constexpr uint32_t kMsgMiniMode = platform::WM_USER + 730;
    static constexpr uint32_t kMsgDock = platform::WM_USER + 739;
    static constexpr uint32_t kMsgSwitchMenu = platform::WM_USER + 740;
    // The switch menu's commands, back to the strip as WM_COMMAND.
    static constexpr int kCmdDemoToReal = 1825;
    static constexpr int kCmdRealToDemo = 1826;
    static constexpr int kAdWidth = 210;
    static constexpr int kAdHeight = 25;
    enum AdMode { NoAd = 0, StillAd = 1, GifAd = 2 };

    CTopLogoWnd(CMainFrame* frame, CTitlBar* bar);
    ~CTopLogoWnd() override;

    // Creates the six buttons with the current skin's images and the switch
    // text, and listens to the language notice.
    bool Create();

    // The switch shows "模拟" on a demo account, "真实" on a real one, the
    // guest text for a guest login.
    void UpdateAccountModeText();
    // 1 the white skin, anything else the dark one.
    void ApplySkin(int skin);
    // The maximise or restore picture by the frame's state.
    void UpdateMaxButton();

    // The advertisement of position 101 for the account kind, then ShowAd.
    void LoadAds();
    // Shows the stored picture: ".gif" animated, anything else still.
    void ShowAd();

    // A button's rectangle in a client area of that size; empty for an
    // unknown id.
    static QRect ButtonRect(int id, const QSize& client);
    static QRect AdRect(const QSize& client);
    CPngButtonEx* Button(int id) const;
    int AdModeNow() const { return m_nAdMode; }
    QString AdLink() const { return m_strAdLink; }
    QString AdPath() const { return m_strAdPath; }
    const CSkinImage& StillView() const { return m_stillView; }
    const CGifImage& GifView() const { return m_gifView; }
    int m_nDragRequests = 0;

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutButtons();
    void PlaceAdViews();
    bool InButton(const QPoint& point) const;
    bool AdClickable(const QPoint& point) const;
    void ShowSwitchMenu();
    void OnSwitchCommand(int command);
    int Skin() const;

    CMainFrame* m_frame;
    CTitlBar* m_bar;
    std::map<int, CPngButtonEx*> m_buttons;
    QString m_strAdLink;
    QString m_strAdPath;
    int m_nAdMode = NoAd;
    CSkinImage m_stillView;
    CGifImage m_gifView;
    QFont m_font;
};
