#pragma once
// CQVStatusBar: the frame's bottom bar. Left to right: the latest trade
// notice (icon, time, text), the installation's branding line, the
// disclaimer link, the connection icon, the server clock in the display time
// zone, the time-zone list and the size grip. It also keeps the name of the
// page the main view shows, for the page dialogs. One instance, reached
// through GetStatusBar() while it lives.
#include "platform/id_timers.h"
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QStatusBar>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>

class CTradeComboboxEx;
struct TradeNoticeItem;

// The bar's regions for a client rectangle: pane 0 stretches, panes 1 to 3
// are 20, the clock's and 132 pixels wide, a 10-pixel grip closes the row.
struct StatusBarRegions {
    int paneWidth = 0;  // W, the width of pane 0
    QRect pane1, pane2, pane3;
    QRect noticeArea, noticeIcon, noticeTime, noticeText;
    QRect branding, link, linkIcon, connectionIcon, clock, timeZoneList, sizeGrip;
};
StatusBarRegions ComputeStatusBarRegions(const QRect& client, int clockWidth, int connectionIconWidth);

// The notice text with its product's name in the language the user reads:
// a text that begins with the other language's name gets this one's. name
// answers a product's display name in language 0, 1 or 2.
QString SubstituteNoticeProductName(const QString& text, const std::string& productCode, int langType,
                                    int labelMode,
                                    const std::function<QString(int language, const std::string& code)>& name);

// The clock's text of a server time (0: every field zero) in the display zone.
QString FormatStatusClock(int64_t serverTime);

class CQVStatusBar : public platform::MessageWindow<QStatusBar> {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 30;
    static constexpr int kTimeZoneListId = 3103;
    static constexpr int kTimeZoneCount = 25;
    static constexpr int kTimerClock = 1, kTimerIcon = 3, kTimerSkin = 5;
    static constexpr uint32_t kPageNameMessage = platform::WM_USER + 10;
    static constexpr uint32_t kRepaintMessage = platform::WM_USER + 901;
    static constexpr int kTextLatestPage = 4630, kTextDefaultPage = 4063, kTextDisclaimer = 4637,
                         kTextLinkUp = 4623, kTextLinkDown = 4626;
    // The time-zone labels: 25 module texts from this id on, in list order.
    static constexpr int kTextFirstTimeZone = 90700;

    explicit CQVStatusBar(QWidget* parent);
    ~CQVStatusBar() override;

    // Timers, pane widths and the observer registrations; false (logged)
    // when the bar cannot be set up.
    bool Init();

    // Shows `hours` in the list and makes it the display zone when the list
    // showed another; answers the selected index (-1 without a selection).
    int SyncTimeZoneCombo(int hours);
    // The display zone's own entry.
    int SyncTimeZoneCombo();

    void SetStatusBarNotice(const TradeNoticeItem* item);
    void ClearStatusBarNotice();
    void RefreshStatusBarNotice();

    QString CurrentPageName() const { return m_strPageName; }
    QString NoticeTime() const { return m_strNoticeTime; }
    QString NoticeText() const { return m_strNoticeText; }
    const StatusBarRegions& Regions() const { return m_regions; }
    CTradeComboboxEx* TimeZoneList() const { return m_pTimeZoneList; }
    QString IconToolTip() const { return m_strIconTip; }
    // Whether the icon shows the link as fully up (trade login, quote server
    // and the hub's trade session).
    static bool ConnectionIconUp();
    // The popup's condition: trade login, quote and history servers.
    static bool AllLinksUp();
    int m_nNetTipShown = 0;  // times the connection popup was asked for

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateTimeZoneList();
    void ApplyListSkin();
    void LabelTimeZones();
    void OnTimer(int id);
    void OnTimeZoneChosen(int index);
    void UpdateIconToolTip();
    void ShowNetTip();
    void SetLinkHover(bool hover);
    const QImage& Background();
    QString BrandingText() const;

    StatusBarRegions m_regions;
    int m_nClockWidth = 0;
    QString m_strPageName;
    QString m_strNoticeTime;
    QString m_strNoticeText;
    // The last notice, so a language switch shows it anew (written in a
    // language only when shown in it).
    std::shared_ptr<const TradeNoticeItem> m_notice;
    std::string m_noticeCode;
    bool m_bLinkHover = false;
    bool m_bTracking = false;
    int m_nListSkin = -1;  // 0 dark, 3 white, as last applied
    QString m_strIconTip;
    CTradeComboboxEx* m_pTimeZoneList = nullptr;
    QImage m_noticeIcon[2];      // dark, white
    QImage m_iconDown[2], m_iconUp[2];
    QImage m_linkIcon, m_grip;
    QString m_backgroundPath;
    QImage m_background;
    QFont m_fontLink, m_fontText, m_fontNotice;
    platform::IdTimers m_timers;
};

// The bar while it lives, else null.
CQVStatusBar* GetStatusBar();
// The name of the page the main view shows, as the status bar keeps it.
QString CurrentPageName();
