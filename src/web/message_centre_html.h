#pragma once
// The message centre's HTML: the list entries of "content-i3" and the
// iframe of "qv_right" with the detail page made from the installation's
// template. Titles and times come from the dealer: they are escaped wherever
// they go. The detail page holds the dealer's HTML, so every frame is
// sandboxed (no script, no same-origin access).

#include "web/message_centre_model.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace msgcentre {

constexpr int kTitleChars = 18;

// Category title + title, cut to 18 characters and "..." (not escaped).
QString EntryTitle(const NoticeRecord& record, const QString& pageLanguage);

struct ListHtmlInputs {
    const std::vector<NoticeRecord>* privateRecords = nullptr;
    const std::vector<NoticeRecord>* noticeRecords = nullptr;  // null: the private list alone
    QString pageLanguage;
    QString newMarkSrc;  // the new-mark image's address
    QString nowText;     // the empty-list entry's time
};
// "<ul>…</ul>": entries ButtonList1… over the private records, then the
// notices; the empty-list entry when there is none.
QString BuildListHtml(const ListHtmlInputs& in);
// The single placeholder entry of a centre that has no answer yet.
QString BuildPlaceholderListHtml(const QString& pageLanguage, const QString& nowText);
// An entry's text once read: the new mark gone.
QString EntryTextAfterReading(const NoticeRecord& record, const QString& pageLanguage);

// The template with every placeholder replaced: title and time escaped,
// content as the dealer's HTML.
QByteArray FillDetailTemplate(const QByteArray& templ, const NoticeRecord& record);

struct DetailFiles {
    QString templatePath;  // read
    QString pagePath;      // written
    QString noNewsPath;
    QString busyPath;
};
struct DetailPaneResult {
    QString html;
    QString writtenFile;  // empty when no page was written
    QUrl frameAddress;    // the iframe's src
};
// The iframe for a record, the no-news page or the loading page; nullopt
// when the template is missing or the page cannot be written.
std::optional<DetailPaneResult> BuildDetailPane(const NoticeRecord* record, bool noNews, const DetailFiles& files,
                                                unsigned serial);

// Loads the frame again after the pane was replaced.
QString ReloadScript();

}  // namespace msgcentre
