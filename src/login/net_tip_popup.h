#pragma once
// CDlgNetTip: the connection-state balloon above the status bar. Three lines
// tell whether the quote server, the history server and the trade login are
// up, with moving dots while a market-data link is down. A frameless,
// translucent tool window that never takes the focus; the status bar shows
// it, it hides itself 5 s after every link is up, and its close button hides
// it. Created by the login window holder once the main window exists; the
// main frame places it. UI thread only.

#include "platform/id_timers.h"
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class CSkinButton;

class CDlgNetTip : public platform::MessageWindow<QWidget> {
public:
    static constexpr uint32_t kCloseMessage = platform::WM_USER + 101;
    static constexpr int kCloseButtonId = 20001;
    static constexpr int kCloseBitmap = 440;
    static constexpr int kTimerAutoHide = 100;
    static constexpr int kTimerDots = 101;
    static constexpr int kAutoHideMs = 5000;
    static constexpr int kDotsMs = 500;
    static constexpr int kAlpha = 200;
    enum Line { QuoteLine = 0, HistoryLine = 1, TradeLine = 2, LineCount = 3 };

    CDlgNetTip();
    ~CDlgNetTip() override;

    // Makes the hidden popup over parent (the main window): the close button
    // and the registration with the connection state. False when it cannot.
    bool CreatePopup(QWidget* parent);
    // show: refresh and show (nothing while the main window is minimised),
    // the dots running; 0 hides.
    void ShowTip(int show, int autoHide);

    // Notices 18 and 21: the counters, the hide of a hidden main window and
    // the auto-hide once every link is up; nothing before the workspace was shown.
    void OnLinkCheck();
    void OnTimer(int id);
    void RefreshTexts();

    QString LineText(int line) const { return line >= 0 && line < LineCount ? m_lines[line] : QString(); }
    int QuoteDots() const { return m_nQuoteDots; }
    int HistoryDots() const { return m_nHistoryDots; }
    CSkinButton* CloseButton() const { return m_pClose; }
    platform::IdTimers& Timers() { return m_timers; }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void PlaceCloseButton();

    QString m_lines[LineCount];
    int m_nQuoteDots = 0;  // 0 while the link is up, else 1 to 4
    int m_nHistoryDots = 0;
    QFont m_font;
    QImage m_closeBitmap;
    CSkinButton* m_pClose = nullptr;
    bool m_created = false;
    platform::IdTimers m_timers{[this](int id) { OnTimer(id); }};
};
