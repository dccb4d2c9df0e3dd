#pragma once
// CWebPageDlg1: the message centre. A page dialog with the list of the
// user's private messages and the dealer's notices on the left
// ("content-i3") and the selected message in the frame "mainiframe" of
// "qv_right". It owns the message-centre model and its downloader, and
// applies every update the model returns in the model's order. Web links,
// of the page or clicked in the frame, leave for the desktop's browser and
// other links stay unopened; the frame's own loads may go to the web or to
// the local pages the view allows. Created hidden by the web dialog host and
// kept; UI thread only.

#include "platform/id_timers.h"
#include "trade/hub/url_downloader.h"
#include "web/gui/page_dialog.h"
#include "web/message_centre_model.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <vector>

class CWebPageDlg1 : public CPageDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 1275, kHeight = 575;
    static constexpr int kCaptionText = 61489;
    static constexpr int kNoticePageTimer = 20151021;
    static constexpr int kListEntries = 120;

    // What the window reaches outside itself; each has a working default.
    struct Services {
        // Opens a web link in the desktop's browser.
        std::function<bool(const QString&)> openLink;
        // Starts a download of url into file, answering window with
        // msg::DownloadDone and type.
        std::function<void(const QString& url, const QString& file, int type, QObject* window)> fetch;
        // Opens the centre again for a message (the hub's ShowMessageCenter).
        std::function<void(int64_t)> showMessageCenter;
    };

    explicit CWebPageDlg1(QWidget* owner = nullptr, QWidget* parent = nullptr);

    void SetServices(Services services);

    // The web login of the centre; the private list follows when
    // listAfterLogin is set.
    void LoginWeb(int64_t messageId, bool listAfterLogin = false);
    // The context from the terminal again, then the read ids of the current
    // user when none are loaded yet. The host calls it on every show.
    void LoadReadIds();
    // Page language and caption again; opens nothing.
    void RefreshLanguage();
    // The skin page of the current skin (dark or light).
    void LoadSkinPage();

    // Does what the model said, in its order.
    void Apply(const msgcentre::MessageCentreUpdate& update);

    msgcentre::MessageCentreModel& Model() { return m_model; }
    // The address the dialog last gave the detail frame.
    QUrl FrameAddress() const { return m_model.FrameAddress(); }
    // Requests not answered yet, the delayed ones included.
    bool Busy() const { return m_downloader.Running() > 0 || !m_delayed.empty(); }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void OnElementClick(const QString& id) override;
    bool OnBeforeNavigate(const QUrl& url, bool mainFrame, bool userLink) override;
    void OnClose() override;

private:
    void RefreshContext();
    // The centre anew through the host, whose LoadReadIds refreshes the context.
    void ShowAgain();
    void OnTimer(int id);
    void StartRequest(const msgcentre::MessageRequest& request);
    bool OpenLinkOutside(const QUrl& url);
    bool IsShareWidget(const QString& address) const;

    msgcentre::MessageCentreModel m_model;
    CUrlDownloader m_downloader;
    Services m_services;
    platform::IdTimers m_timers{[this](int id) { OnTimer(id); }};
    std::vector<msgcentre::MessageRequest> m_delayed;  // wait for the timer
};
