#pragma once
// CDlgReportHtml: the report window. A skinned dialog filled by one report
// view shows the dealer's news, calendar, commentary and video pages by
// report kind, and runs the two-step web login that ends in the trade-record
// report (shown in the modal CDlgWkeReport) or in an account page. Each
// window has its own downloader and its own answer files, removed as soon
// as they are read. Created hidden once and kept; UI thread only.

#include "platform/window_message.h"
#include "trade/hub/url_downloader.h"
#include "ui/controls/skin_dialog.h"

#include <QIcon>
#include <QString>

#include <functional>

class CReportHtmlView;

class CDlgReportHtml : public platform::MessageWindow<IBaseSkinDialog> {
public:
    static constexpr int kTemplateId = 493;
    static constexpr int kViewPlaceholderId = 4057;
    static constexpr int kWideWidth = 1210, kNarrowWidth = 770, kPageHeight = 628;

    // What the window reaches outside itself; each has a working default.
    struct Services {
        // Opens a link with the desktop (calendar-shellopen 0).
        std::function<bool(const QString&)> openLink;
        // The account page of a code (101 … 601).
        std::function<void(int)> openAccountPage;
        // Runs the trade-record address in the modal report window.
        std::function<void(const QString&)> runTradeRecord;
        // Starts a download of url into file, answering window with
        // msg::DownloadDone and code.
        std::function<void(const QString& url, const QString& file, int code, QObject* window)> fetch;
    };

    explicit CDlgReportHtml(QWidget* parent = nullptr);
    ~CDlgReportHtml() override;

    void SetServices(Services services);

    void ShowReport(int kind);
    void ReloadReport();
    // Code 0: the trade-record report; 100 … 600: an account page.
    void StartWebLogin(int code);

    CReportHtmlView* View() const { return m_view; }
    // The answer file of a step (1 the login, 2 the ticket) of this window.
    QString AnswerFile(int step) const;
    // The address the view was last sent to (the busy page not counted).
    QString LastAddress() const { return m_lastAddress; }
    bool Busy() const { return m_downloader.Running() > 0; }

    int m_nReportKind = -1;
    bool m_bReportOpened = false;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    void accept() override;
    void reject() override;

private:
    void OnFirstAnswer(int code);
    void OnTicketAnswer(int code);
    void OpenTradeRecord();
    QString BusyPage() const;
    void Load(const QString& address, bool busyFirst);
    void ShowSized(int kind);
    bool VideoEnabled() const;

    CReportHtmlView* m_view = nullptr;
    CUrlDownloader m_downloader;
    Services m_services;
    QIcon m_mainIcon;
    QIcon m_calendarIcon;
    QString m_lastAddress;
    int m_number = 0;  // names this window's answer files
};
