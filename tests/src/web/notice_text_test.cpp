#include "web/notice_text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(NoticeTextTest, ReductionInItsOrder)
{
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"a<br/>b", "a\nb"},
        {"<p>one</p><p>two</p>", "onetwo"},
        {"x&nbsp;&nbsp;y", "x  y"},
        {"before<img src=\"a.png\"/>after", "beforeafter"},
        {"<img a/>1<img b/>2", "12"},
        // Without "/>" the image and everything after it stay.
        {"a<img src=x>b<br>", "a<img src=x>b<br>"},
        {"a<img x/>b<img y>c", "ab<img y>c"},
        // A cut that joins "<i" and "mg" makes a new image, cut too.
        {"<i<img x/>mg y/>z", "z"},
        // Line breaks come first: a "<br/>" does not close an image.
        {"<img<br/>x", "<img\nx"},
        // The first link's tag is cut and every "</a>" deleted; later tags stay.
        {"see <a href=\"http://a\">here</a> and <a href=\"http://b\">there</a>",
         "see here and <a href=\"http://b\">there"},
        {"open <a href=x without end", "open <a href=x without end"},
        {"a <a href=x>b</a></a>", "a b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(ReduceNoticeHtml(QString::fromUtf8(c.html)), QString::fromUtf8(c.text));
    }
}

TEST(NoticeTextTest, ManyImagesReduceInLinearTime)
{
    QString html;
    for (int i = 0; i < 200000; ++i)
        html += QStringLiteral("<img/>");
    html += QStringLiteral("end");
    EXPECT_EQ(ReduceNoticeHtml(html), QStringLiteral("end"));
}

TEST(NoticeTextTest, ThirdLineCutAndLineEnds)
{
    const struct {
        const char* line;
        const char* cut;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst..."},
        {"short", "short..."},
        {"", "..."},
        {"eleven char is here and more", "eleven char is here..."},  // last space of 20 at 19
        {"0123456789A cdefghijklmn", "0123456789A..."},              // at 11
        {"0123456789 bcdefghijklmn", "0123456789 bcdefghij..."},     // at 10: no cut at the space
        {"中文没有空格的一行文字一直写到二十个字以后", "中文没有空格的一行文字一直写到二十个字以..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CutThirdNoticeLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.cut));
    }
    EXPECT_EQ(TrimNoticeLineEnd(QStringLiteral("t\r\n\r\n")), QStringLiteral("t"));
    EXPECT_EQ(TrimNoticeLineEnd(QStringLiteral("\nt \n")), QStringLiteral("\nt "));
}

TEST(NoticeTextTest, CaptionIdsByCategory)
{
    // 1-9 and 99 have their own caption; any other the latest-notices one.
    std::set<int> own;
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 99})
        own.insert(NoticeCaptionTextId(c));
    EXPECT_EQ(own.size(), 10u);
    for (int c : {0, 10, 98, 100, -1})
        EXPECT_EQ(NoticeCaptionTextId(c), NoticeCaptionTextId(0)) << c;
    EXPECT_FALSE(own.contains(NoticeCaptionTextId(0)));
}

}  // namespace
