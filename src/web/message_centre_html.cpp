/*
 * Builds the message centre's list and detail frame as HTML strings. The detail frame shows the
 * record's own web address, a file filled from the template, or a local page for no news or
 * loading. Titles and times are escaped on the way in; a record's content goes into the detail
 * page as raw HTML, which the sandboxed frame contains. Entry numbers run on across both lists, so
 * code that maps a ButtonList id back to a record must use the same order.
 */
#include "web/message_centre_html.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace msgcentre {

namespace {

// Templates are small pages; anything larger is not one.
constexpr qint64 kMaxTemplateBytes = 1024 * 1024;

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// All fields go in through one arg call, which replaces the markers in a single pass, so a title
// containing "%2" is not filled in again. newMark is inserted as markup and must come from
// NewMark.
QString Entry(int number, const QString& title, const QString& newMark, const QString& time)
{
    if (!newMark.isEmpty())
        return QStringLiteral(
                   "<li><a href=\"#\" style=\"padding-left:0\" class=\"clearfix\"><div class=\"n-con\"><p>"
                   "<div id=ButtonList%1 class=\"biaot\">%2<i>%3</i><span class=\"time\">%4</span></div>"
                   "</p></div></a></li>")
            .arg(QString::number(number), Escaped(title), newMark, Escaped(time));
    return QStringLiteral(
               "<li><a href=\"#\" style=\"padding-left:0\"><div class=\"n-con\"><p>"
               "<div id=ButtonList%1 class=\"biaot\">%2<span class=\"time\">%3</span></div></p></div></a></li>")
        .arg(QString::number(number), Escaped(title), Escaped(time));
}

QString NewMark(const QString& src)
{
    return QStringLiteral("<img src = \"%1\" alt=\"\">").arg(Escaped(src));
}

// The percent sign in the width is followed by a quote and not a digit, so arg leaves it alone and
// fills only %1.
QString Frame(const QString& src)
{
    // An empty sandbox: the dealer's page runs no script, reaches no file and no other frame.
    return QStringLiteral(
               "<iframe id=\"mainiframe\" name=\"mainiframe\" width=\"100%\" height=\"540\" frameborder=\"0\" "
               "marginheight=\"0\" marginwidth=\"0\" sandbox=\"\" src=\"%1\"></iframe>")
        .arg(Escaped(src));
}

// The detail page is rewritten under the same path for each record, so the serial makes the
// address differ: serial 7 ends in "?r=7". A question mark in the path itself is encoded and
// cannot start the query early.
QString LocalFrameSrc(const QString& path, unsigned serial)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?r=%1").arg(serial);
}

DetailPaneResult FramePane(const QString& src, const QString& writtenFile)
{
    return DetailPaneResult{Frame(src), writtenFile, QUrl(src)};
}

bool IsAddress(const QString& content)
{
    return content.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           content.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

QString EntryTitle(const NoticeRecord& record, const QString& pageLanguage)
{
    QString title = CategoryTitle(record.subcolumn, pageLanguage) + record.title;
    // The limit counts UTF-16 units and includes the category title. 18 units stay whole and 19
    // become the first 18 plus "...", or the first 17 when the cut would split a pair.
    if (title.size() > kTitleChars) {
        qsizetype cut = kTitleChars;
        // Never half a surrogate pair.
        if (title.at(cut - 1).isHighSurrogate())
            --cut;
        title = title.left(cut) + QStringLiteral("...");
    }
    return title;
}

QString BuildListHtml(const ListHtmlInputs& in)
{
    static const std::vector<NoticeRecord> kNone;
    // A null list counts as empty; kNone gives the reference something to bind to without copying
    // records.
    const std::vector<NoticeRecord>& priv = in.privateRecords ? *in.privateRecords : kNone;
    const std::vector<NoticeRecord>& notices = in.noticeRecords ? *in.noticeRecords : kNone;
    const QString mark = NewMark(in.newMarkSrc);
    QString html;
    html.reserve(static_cast<qsizetype>(priv.size() + notices.size()) * 256 + 16);
    html += QStringLiteral("<ul>");
    int number = 0;
    // The number is not reset between the lists: three private records and two notices give
    // ButtonList1 to 3, then 4 and 5.
    for (const std::vector<NoticeRecord>* list : {&priv, &notices})
        for (const NoticeRecord& r : *list)
            html += Entry(++number, EntryTitle(r, in.pageLanguage), r.unread ? mark : QString(), r.timeText);
    // This entry also has the id ButtonList1, so that id alone does not prove there is a record
    // behind it.
    if (number == 0)
        html += QStringLiteral(
                    "<li><a href=\"#\" ><div class=\"n-con\"><p><div id=ButtonList1 class=\"biaot\">%1"
                    "<span class=\"time\">%2</span></div></p></div></a></li>")
                    .arg(Escaped(CategoryTitle(0, in.pageLanguage)), Escaped(in.nowText));
    html += QStringLiteral("</ul>");
    return html;
}

QString BuildPlaceholderListHtml(const QString& pageLanguage, const QString& nowText)
{
    return QStringLiteral(
               "<ul><li><a href=\"#\" ><div class=\"n-con\"><p align=\"left\"><div id=ButtonList1 "
               "class=\"biaot\">%1<span class=\"time\">%2</span></div></p></div></a></li></ul>")
        .arg(Escaped(CategoryTitle(6, pageLanguage)), Escaped(nowText));
}

// Gives only the inside of the entry's div, in the form Entry writes for a read record. A change
// to that markup has to be made in both places.
QString EntryTextAfterReading(const NoticeRecord& record, const QString& pageLanguage)
{
    return QStringLiteral("%1<span class=\"time\">%2</span>")
        .arg(Escaped(EntryTitle(record, pageLanguage)), Escaped(record.timeText));
}

QByteArray FillDetailTemplate(const QByteArray& templ, const NoticeRecord& record)
{
    // Title and time first: escaped, they can hold no placeholder for the content to land in.
    QByteArray page = templ;
    page.replace("<!--QV_TITLE-->", Escaped(record.title).toUtf8());
    page.replace("<!--QV_DATETIME-->", Escaped(record.timeText).toUtf8());
    // Filled last, so placeholder text inside the content stays as it is.
    page.replace("<!--QV_CONTENT-->", record.content.toUtf8());
    return page;
}

std::optional<DetailPaneResult> BuildDetailPane(const NoticeRecord* record, bool noNews, const DetailFiles& files,
                                                unsigned serial)
{
    // A record with dataId 0 or below gets the no-news page even when noNews is false; the loading
    // page is left for a null record without noNews.
    if (record && record->dataId > 0) {
        // An address is framed directly, so this case needs no template and writes no file.
        if (IsAddress(record->content))
            return FramePane(record->content, QString());
        const std::optional<QByteArray> templ = platform::ReadRegularFile(files.templatePath, kMaxTemplateBytes);
        if (!templ)
            return std::nullopt;
        // The result is not checked here: if the folder is missing, the write below fails and
        // gives nullopt.
        QDir().mkpath(QFileInfo(files.pagePath).absolutePath());
        if (!platform::WriteFileAtomically(files.pagePath, FillDetailTemplate(*templ, *record)))
            return std::nullopt;
        return FramePane(LocalFrameSrc(files.pagePath, serial), files.pagePath);
    }
    if (noNews || record)
        return FramePane(LocalFrameSrc(files.noNewsPath, serial), QString());
    return FramePane(LocalFrameSrc(files.busyPath, serial), QString());
}

QString ReloadScript()
{
    // Assigning src to itself makes the browser load the frame again; without a frame in the page
    // the script does nothing.
    return QStringLiteral("(function(){var f=document.getElementById('mainiframe');if(f){f.src=f.src;}})();");
}

}  // namespace msgcentre
