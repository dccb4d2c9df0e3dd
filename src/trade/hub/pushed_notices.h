#pragma once
// Notices the message server pushes (JSON texts): parsed, filtered by
// message type and the client's language, and shown in a notice popup,
// reusing the oldest open one. The popups and the notice dialog belong to
// the web views, which implement INoticePopupHost.

#include "trade/store/trade_side_records.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

// False when the text is not JSON; a "data" that is not an object leaves
// the record empty.
bool ParsePushNotice(std::string_view text, PushNoticeRecord& out);

class INoticePopup {
public:
    virtual ~INoticePopup() = default;
    // The popup may caption itself by the record's own category instead.
    virtual void ShowNotice(const QString& categoryTitle, const PushNoticeRecord& record) = 0;
    virtual void BringToTopAndActivate() = 0;
};

class INoticePopupHost {
public:
    virtual ~INoticePopupHost() = default;
    virtual bool NoticeDialogVisible() const = 0;
    virtual INoticePopup* FindOldestNoticePopup() = 0;  // null when none is open
    virtual INoticePopup* CreateNoticePopup() = 0;       // hidden until shown
    virtual void CloseNoticePopup(int64_t dataId) = 0;   // the popup showing that notice, if any
    virtual void CloseAllNoticePopups() = 0;
};

class PushedNoticeCenter {
public:
    static constexpr int kTextNoticeCategory = 63390;

    explicit PushedNoticeCenter(INoticePopupHost* host);
    void SetLanguage(std::function<int()> language) { m_language = std::move(language); }
    void SetTexts(std::function<QString(int)> text) { m_text = std::move(text); }

    // A pushed text of message type `type`; true when a popup showed it.
    bool OnPushNotice(int type, std::string_view text);
    void OnClosePopup(int64_t dataId);
    // The trading module ends: no popup outlives it.
    void CloseAllPopups();

private:
    INoticePopupHost* m_host;
    std::function<int()> m_language;
    std::function<QString(int)> m_text;
};
