#pragma once
// CWebPageDlg: the latest-notices dialog. Fetches the company's newest
// notices into its records (they are read in the message centre and the
// pop-ups, not shown here) and keeps the user's "no reminder without news"
// choice (SkipOldMsg). Its page's close link hides it; web links go to the
// desktop's browser. Created hidden by its owner and kept; UI thread only.

#include "trade/hub/url_downloader.h"
#include "web/gui/page_dialog.h"
#include "web/message_centre_model.h"

#include <functional>
#include <vector>

class CWebPageDlg : public CPageDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 850, kHeight = 550;

    explicit CWebPageDlg(QWidget* owner = nullptr);
    ~CWebPageDlg() override;

    // Draws the checkbox again, hides the dialog and asks for the notices.
    void RequestLatestNotices();
    // Caption and checkbox in the current language.
    void RefreshLanguage();

    int SkipOldMsg() const { return m_skipOldMsg; }
    const std::vector<msgcentre::NoticeRecord>& Records() const { return m_records; }

    // Downloads of this dialog not answered yet.
    bool Busy() const { return m_downloader.Running() > 0; }

    // A finished download of this dialog (the answer file of its type).
    void OnDownloadDone(int type, bool written);

    // Opens a web link with the desktop; tests record instead.
    std::function<bool(const QString&)> m_openLink;
    // Starts a request, answered with msg::DownloadDone to this dialog;
    // tests record or answer themselves.
    std::function<void(const msgcentre::MessageRequest&)> m_fetch;

protected:
    void OnElementClick(const QString& id) override;
    bool OnBeforeNavigate(const QUrl& url, bool mainFrame, bool userLink) override;
    void OnDocumentComplete(bool ok) override;
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

private:
    void LoadUserSettings();
    void DrawCheckbox();
    msgcentre::MessageCentreContext Context() const;

    CUrlDownloader m_downloader;
    QString m_section;
    int m_skipOldMsg = 0;
    std::vector<msgcentre::NoticeRecord> m_records;
};
