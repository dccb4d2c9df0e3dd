/*
 * Turns a notice's HTML into plain text for a popup and picks the texts around it.
 * ReduceNoticeHtml works on a copy through plain replacements and hands it to CutImages, which
 * moves through it once from front to back; the other text functions each take one string and give
 * back a new one. Captions go from category to text id to LoadLangString. Nothing here keeps state
 * between calls.
 */
#include "web/notice_text.h"

#include "app/lang/lang_public.h"

namespace {

constexpr int kTextNoticePopupButton = 96301;
constexpr int kTextNoticePopupIdleCaption = 96302;
constexpr int kTextLatestNotices = 96303;
constexpr int kTextMyMessages = 96320;
constexpr int kTextFirstCategory = 96311;  // categories 1-9: 96311-96319

const QString kImageOpen = QStringLiteral("<img");
const QString kImageClose = QStringLiteral("/>");

// Each "<img" up to its "/>" cut, as if cut one at a time from the front:
// a cut may join "<i" before it and "mg" after it into a new "<img", so the
// last three characters kept are looked at again after each cut.
QString CutImages(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    auto at = [&](qsizetype i) { return i < out.size() ? out[i] : text[pos + i - out.size()]; };
    const qsizetype total = text.size();
    for (;;) {
        const qsizetype joined = out.size() + (total - pos);
        qsizetype start = -1;
        for (qsizetype k = std::max<qsizetype>(0, out.size() - 3); k < out.size() && k + 4 <= joined; ++k)
            if (at(k) == u'<' && at(k + 1) == u'i' && at(k + 2) == u'm' && at(k + 3) == u'g') {
                start = k;
                break;
            }
        if (start >= 0) {
            // The search starts just behind the joined "<img", whose "g" lies in the unread text.
            // For "<i<img/>mg/>x" the first cut leaves "<i" in out and pos at 8; then start is 0,
            // the search runs from 8 + 4 - 2 = 10, and only "x" is kept.
            const qsizetype close = text.indexOf(kImageClose, pos + (start + 4 - out.size()));
            if (close < 0)
                break;
            out.truncate(start);
            pos = close + kImageClose.size();
            continue;
        }
        const qsizetype image = text.indexOf(kImageOpen, pos);
        if (image < 0)
            break;
        const qsizetype close = text.indexOf(kImageClose, image + kImageOpen.size());
        if (close < 0)
            break;
        out += QStringView(text).mid(pos, image - pos);
        pos = close + kImageClose.size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

}  // namespace

QString ReduceNoticeHtml(const QString& html)
{
    QString text = html;
    // Line breaks are converted before CutImages runs, since the "/>" of a "<br/>" would otherwise
    // end an unclosed "<img" in front of it.
    text.replace(QStringLiteral("<br/>"), QStringLiteral("\n"));
    text.remove(QStringLiteral("<p>"));
    text.remove(QStringLiteral("</p>"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text = CutImages(text);
    const qsizetype link = text.indexOf(QStringLiteral("<a "));
    if (link >= 0) {
        const qsizetype end = text.indexOf(u'>', link);
        if (end >= 0) {
            text.remove(link, end - link + 1);
            text.remove(QStringLiteral("</a>"));
        }
    }
    return text;
}

QString CutThirdNoticeLine(const QString& line)
{
    QString cut = line.left(20);
    const qsizetype space = cut.lastIndexOf(u' ');
    // A last space at index 15 leaves 15 characters; one at 10, or none, changes nothing, so a
    // space never shortens the text below 11 characters.
    if (space >= 11 && space <= 19)
        cut.truncate(space);
    return cut + QStringLiteral("...");
}

QString TrimNoticeLineEnd(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == u'\r' || text[n - 1] == u'\n'))
        --n;
    return text.left(n);
}

int NoticeCaptionTextId(int category)
{
    // Category 9 gives 96319. The upper bound matters: 10 would give 96320, the id of
    // kTextMyMessages.
    if (category >= 1 && category <= 9)
        return kTextFirstCategory + category - 1;
    if (category == 99)
        return kTextMyMessages;
    return kTextLatestNotices;
}

QString NoticeCaption(int category)
{
    return LoadLangString(NoticeCaptionTextId(category));
}

QString NoticeButtonText()
{
    return LoadLangString(kTextNoticePopupButton);
}

QString NoticeIdleCaption()
{
    return LoadLangString(kTextNoticePopupIdleCaption);
}
