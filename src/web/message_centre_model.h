#pragma once
// The message centre's model: the requests for the web login, the user's
// private messages, one page of the company's notices and one message's
// detail; the reading of their answers into notice records; the read marks
// kept per user; and what the centre's page shows ("content-i3" on the left,
// "qv_right" on the right). The window owns one instance, starts the
// requests it is given, hands back each finished download by its request
// type and writes the returned HTML into its page. No callbacks: every call
// returns what the window has to do. UI thread only.
//
// Answers are outside bytes: read from at most kMaxAnswerBytes, accepted
// only when they begin with {"code":"success" and parse as JSON, every
// member read leniently (numbers as text, text as numbers, anything else as
// empty or 0).

#include "web/web_login.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class CConfig;

namespace msgcentre {

constexpr qsizetype kMaxAnswerBytes = 8 * 1024 * 1024;
constexpr int kMaxPrivateRecords = 20;
constexpr int kMaxNoticeRecords = 100;
// The read-id text is read back up to this many characters.
constexpr int kReadIdChars = 1199;
// Time stamps from the year 3001 on show no time.
constexpr int64_t kNoTimeFromSeconds = 32535244800LL;
// A private message's column.
constexpr int kPrivateColumn = 9;

struct NoticeRecord {
    int64_t dataId = 0;
    bool unread = false;
    QString title;
    QString content;  // HTML, or an address beginning with "http://" or "https://"
    QString timeText;
    QString link;
    int column = 0;
    int subcolumn = 0;
};

// Request types: 0 and every positive multiple of 100 the login; 1 and every
// other value above 100 a detail; 2 the private list; 3 the notice page;
// anything else is ignored.
enum class RequestKind { Login, Detail, PrivateList, NoticePage, Ignored };
RequestKind KindOfRequest(int type);
constexpr int kTypeLogin = 0;
constexpr int kTypeDetail = 1;
constexpr int kTypePrivateList = 2;
constexpr int kTypeNoticePage = 3;

struct MessageRequest {
    int type = 0;
    QString url;
    QString file;     // the answer file (data folder)
    int delayMs = 0;  // start it after this long (the notice page waits 100 ms)
};

// An element's new content: the window sets the element's inner HTML.
struct ElementHtml {
    QString elementId;
    QString html;
};

// What the window does after a call, in this order: store the session, write
// the list, write the detail pane and run the reload script, start the
// requests (each after its delay), and start a login when asked.
struct MessageCentreUpdate {
    std::optional<weblogin::LoginAnswer> sessionToStore;  // into the configuration
    std::optional<QString> listHtml;                      // for "content-i3"
    std::optional<QString> detailHtml;                    // for "qv_right"; then run ReloadScript()
    std::vector<MessageRequest> requests;
    bool loginNeeded = false;  // the session expired: StartLogin(0, …) instead of the detail
};

// What the centre reads of the terminal; the window fills it from the
// configuration and sets it again after a language, skin or zone change.
struct MessageCentreContext {
    QString webApiBase;  // no trailing '/'
    QString companyId;
    QString sessionId;                            // the stored web session, used until a login gives another
    int uiLanguageIndex = 0;                      // 0: "zh_CN" and "zh" titles; 2: "en" titles; the feed is "zh_TW" but for 0
    QString userName;                             // the read ids' section
    int timeZoneHours = 0;                        // display time zone
    bool whiteSkin = false;
};

// The per-user settings file of the data folder (config/webmsg_account.ini):
// the read ids of the centre and the notice dialog's SkipOldMsg, one section
// per user.
QString AccountSettingsFile();

// The context as the configuration holds it.
MessageCentreContext ContextFromConfig(const CConfig& config, int uiLanguageIndex, int timeZoneHours);
// The category titles' language of a UI language: "zh" for simplified Chinese,
// "en" for English, "tw" otherwise.
QString PageLanguage(int uiLanguageIndex);

// "|id|" entries a list brought that the read-id text lacks, and the parsed list.
struct ParsedList {
    bool parsed = false;
    std::vector<NoticeRecord> records;
    std::vector<int64_t> newIds;
    int pendingIndex = 0;  // 1-based position of the id to open, 0 when not listed
};

// The list of an answer (private: deleted elements skipped too); at most
// maxRecords records.
ParsedList ParseMessageList(std::string_view bytes, bool privateVariant, const QString& readIds, int64_t openId,
                            int timeZoneHours, int maxRecords);
// The first element of a detail answer; a record with id 0 when "data" has
// none; nullopt when the answer is refused.
std::optional<NoticeRecord> ParseMessageDetail(std::string_view bytes, int timeZoneHours);

// "%Y-%m-%d %H:%M:%S" of ms + offset hours, in UTC; empty from the year 3001 on.
QString FormatMessageTime(int64_t ms, int timeZoneHours);
// The category title of a subcolumn for "zh", "tw" or "en"; empty for any other code.
QString CategoryTitle(int subcolumn, const QString& pageLanguage);
// "|id|" is in the read-id text.
bool HasReadId(const QString& readIds, int64_t id);
// The read-id text with the new ids (oldest first) appended, cut at the
// front to whole entries so it fits kReadIdChars: the newest ids are the
// ones kept. A text with no entry start past the cut keeps the new ids alone.
QString AppendReadIds(const QString& readIds, const std::vector<int64_t>& ids);
// The read-id text without what follows its last whole "|id|" entry.
QString WithoutPartialReadId(const QString& readIds);

class MessageCentreModel {
public:
    explicit MessageCentreModel(MessageCentreContext context = {});

    void SetContext(const MessageCentreContext& context);
    const MessageCentreContext& Context() const { return m_ctx; }

    // Reads "LastReadId1" of the user's section when the text is empty.
    void LoadReadIds();
    const QString& ReadIds() const { return m_readIds; }

    // The login: remembers the message to open (a private message or a
    // notice) and whether the private list follows, shows the loading page
    // and asks for the login address built from the inputs. The window
    // clears the stored token and ticket first.
    MessageCentreUpdate StartLogin(int64_t openId, const weblogin::LoginInputs& inputs, bool listAfterLogin);
    // A finished download of a request of this model: reads (and removes)
    // the answer file of its type when written.
    MessageCentreUpdate OnDownloadDone(int type, bool written, int64_t nowMs);
    // The same with the answer's bytes.
    MessageCentreUpdate OnAnswer(int type, std::string_view bytes, int64_t nowMs);

    // The detail of list entry N (1-based over private then notice records);
    // a login instead when the session is no longer usable.
    MessageCentreUpdate RequestDetail(int entry, int64_t nowMs);
    MessageRequest PrivateListRequest() const;
    MessageRequest NoticePageRequest() const;
    // The detail of the notice with this id, from the notice query.
    MessageRequest NoticeDetailRequest(int64_t dataId) const;

    // Entry N shown as read; nullopt when there is no such unread entry.
    std::optional<ElementHtml> MarkAsRead(int entry);
    // The list before any answer: one placeholder entry.
    QString PlaceholderListHtml(int64_t nowMs) const;
    // Both lists, or the private one alone.
    QString ListHtml(bool privateOnly, int64_t nowMs) const;
    // The detail pane for a record (or none); nullopt leaves the pane as it is.
    std::optional<QString> DetailPane(const NoticeRecord* record, bool noNews);

    // The dialog closed: no pending detail.
    void Close() { m_pendingIndex = -1; }

    const std::vector<NoticeRecord>& PrivateRecords() const { return m_private; }
    const std::vector<NoticeRecord>& NoticeRecords() const { return m_notices; }
    const NoticeRecord* Entry(int entry) const;
    int64_t ExpireTimeMs() const { return m_expireMs; }
    QString SessionId() const { return m_sid; }
    // The detail page last written (data folder), empty before.
    QString LastDetailFile() const { return m_lastDetailFile; }
    // The frame's address in the detail pane last made, empty before.
    QUrl FrameAddress() const { return m_frameAddress; }
    // A new page replaced the pane: no frame address until the next pane.
    void ForgetFrameAddress() { m_frameAddress.clear(); }

    static QString AnswerFile(int type);

private:
    MessageCentreUpdate OnLoginAnswer(std::string_view bytes);
    MessageCentreUpdate OnPrivateAnswer(std::string_view bytes, int64_t nowMs);
    MessageCentreUpdate OnNoticeAnswer(std::string_view bytes, int64_t nowMs);
    MessageCentreUpdate OnDetailAnswer(std::string_view bytes);
    // Every outcome of the notice page, failures too (noticeIndex 0, not
    // arrived): the detail the centre was opened for, asked by its id when
    // the page came without it; else entry 1 (the no-news page without
    // one); once.
    MessageCentreUpdate AfterNoticePage(int noticeIndex, bool pageArrived, int64_t nowMs);
    void RememberNewIds(const std::vector<int64_t>& ids);

    MessageCentreContext m_ctx;
    QString m_sid;
    QString m_readIds;
    std::vector<NoticeRecord> m_private;
    std::vector<NoticeRecord> m_notices;
    int m_pendingIndex = -1;
    bool m_openIdOutstanding = false;
    // No private message listed: the notice page's first entry is shown.
    bool m_detailAfterNotices = false;
    int64_t m_openId = 0;
    int64_t m_expireMs = 0;
    bool m_listAfterLogin = false;
    unsigned m_detailSerial = 0;
    QString m_lastDetailFile;
    QUrl m_frameAddress;
};

// The latest-notices dialog: its own requests and answer files (the centre
// may be fetching at the same time), read by the same rules as the centre's.
constexpr int kLatestNoticeLimit = 10;
// The dialog's answer files: the list (type 2) and the detail (type 1).
QString LatestNoticesAnswerFile(int type);
// The company's ten newest notices of column 4 in the page language.
MessageRequest LatestNoticesRequest(const MessageCentreContext& context);
// The first notice's detail, with the stored session.
MessageRequest LatestNoticeDetailRequest(const MessageCentreContext& context, int64_t dataId);
// The notices of a list answer: "data" as an array (elements whose "isvalid"
// is true) or as one object (unless "isvalid" is false); the time text is
// "updatetime" as received, the column 4. nullopt when the answer is refused.
std::optional<std::vector<NoticeRecord>> ParseLatestNotices(std::string_view bytes);
// The reminder checkbox for qv_text1 with its caption (escaped); checked
// when skip is 1.
QString SkipOldMsgCheckboxHtml(const QString& text, int skipOldMsg);
// SkipOldMsg of the user's section, 0 or 1 (a hand-edited value by its
// leading digits, anything but 0 counting as 1); 0 without a user.
int ReadSkipOldMsg(const QString& userName);
bool WriteSkipOldMsg(const QString& userName, int skipOldMsg);

}  // namespace msgcentre
