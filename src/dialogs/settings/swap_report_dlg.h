#pragma once
// The swap report: a date range asked of the dealer's report server, ten
// rows a page, with the paging bar along the bottom. Each request has its
// number and its own answer file; an answer that is not the running
// request's (after the time-out or a newer query) is dropped. Created hidden
// at start-up and kept for the session; the trading module reaches it
// through ISwapReportWindow. UI thread only.
#include "dialogs/settings/swap_report_answer.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"
#include "trade/hub/trading_module.h"
#include "trade/hub/url_downloader.h"
#include "ui/controls/skin_dialog.h"

#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

class CGridCtrl;
class CSkinButton;
class CDlgQueryPage;
class QDateEdit;

class CDlgIntrest : public platform::MessageWindow<IBaseSkinDialog>, public ISwapReportWindow {
public:
    static constexpr int kTemplateId = 1690;
    static constexpr int kGridId = 46930;
    static constexpr int kQueryButtonId = 46931;
    static constexpr int kFirstDayId = 1350, kLastDayId = 1351;
    static constexpr int kWidth = 680, kHeight = 260;
    static constexpr uint32_t kMsgQuery = platform::WM_USER + 111;
    static constexpr int kTimeoutTimer = 133;
    static constexpr int kTimeoutMs = 60000;

    // Starts a download of url into file, answering window with
    // msg::DownloadDone and the request number as lParam.
    using Fetch = std::function<void(const QString& url, const QString& file, int request, QObject* window)>;

    explicit CDlgIntrest(QWidget* parent = nullptr);
    ~CDlgIntrest() override;

    // ISwapReportWindow
    void ShowCentred() override;
    bool IsShown() const override { return isVisible(); }
    void HideWindow() override { hide(); }
    void SetTopmost(bool on) override;
    void UpdateLangText() override;

    // wParam 1: the bar's current page of the pickers' days; else a new query at page 1.
    void OnQuery(platform::WPARAM wParam);
    // The request address of the bar's current page and the pickers' days.
    QString BuildReportUrl() const;
    // The answer file into the grid and the bar.
    void ParseReport(const QString& path);

    void SetRange(const QDate& first, const QDate& last);
    bool Busy() const { return m_bBusy; }
    // The running request's number, 0 when idle or timed out.
    int RunningRequest() const { return m_nRunning; }
    // The last answer's TotalCount; -1 when it gave none.
    int64_t LastTotalCount() const { return m_lastTotal; }
    CGridCtrl* Grid() const { return m_grid; }
    CDlgQueryPage* PageBar() const { return m_bar; }
    CSkinButton* QueryButton() const { return m_btnQuery; }
    QDateEdit* FirstDay() const { return m_first; }
    QDateEdit* LastDay() const { return m_last; }
    // Tests: another fetch, a shorter time-out.
    void SetFetchForTesting(Fetch fetch) { m_fetch = std::move(fetch); }
    void SetTimeoutForTesting(int ms) { m_timeoutMs = ms; }
    // The answer file of a request.
    static QString AnswerFile(int request);

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void SetBusy(bool busy);
    void OnDownloadDone(bool ok, int request);
    void OnTimer(int id);

    CGridCtrl* m_grid = nullptr;
    CSkinButton* m_btnQuery = nullptr;
    QDateEdit* m_first = nullptr;
    QDateEdit* m_last = nullptr;
    CDlgQueryPage* m_bar = nullptr;
    QFont m_fontBold;
    QFont m_fontPicker;
    QImage m_bmpQuery;
    CUrlDownloader m_downloader;
    Fetch m_fetch;
    platform::IdTimers m_timers;
    bool m_bBusy = false;
    int m_nRunning = 0;
    int m_timeoutMs = kTimeoutMs;
    int64_t m_lastTotal = -1;
};

// What the terminal registers at start-up: the window is made, hidden, at
// the first call that needs it, when the skin and the texts are loaded.
class SwapReportWindowHost : public ISwapReportWindow {
public:
    SwapReportWindowHost();
    ~SwapReportWindowHost() override;
    void ShowCentred() override { Window().ShowCentred(); }
    bool IsShown() const override { return window_ && window_->IsShown(); }
    void HideWindow() override
    {
        if (window_)
            window_->HideWindow();
    }
    // Remembered, and applied when the window is made.
    void SetTopmost(bool on) override;
    void UpdateLangText() override
    {
        if (window_)
            window_->UpdateLangText();
    }
    CDlgIntrest& Window();

private:
    std::unique_ptr<CDlgIntrest> window_;
    bool topmost_ = false;
};
