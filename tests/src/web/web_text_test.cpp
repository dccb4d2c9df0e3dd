#include "web/web_text.h"

#include <gtest/gtest.h>

#include <QString>

#include <clocale>
#include <string>

namespace {

// The byte classes must not follow the process locale: run under a UTF-8
// locale other than "C" when the system has one.
class WebTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8", "C.UTF-8"})
            if (std::setlocale(LC_ALL, name))
                break;
    }
    void TearDown() override { std::setlocale(LC_ALL, m_old.c_str()); }

private:
    std::string m_old;
};

TEST_F(WebTextTest, UrlEncodeUtf8KeepsOnlyAsciiLettersAndDigits)
{
    struct Case {
        QString input;
        std::string encoded;
    };
    const Case cases[] = {
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("a-b_c.d"), "a%2Db%5Fc%2Ed"},
        {QStringLiteral("{\"x\":1}"), "%7B%22x%22%3A1%7D"},
        {QStringLiteral("公告"), "%E5%85%AC%E5%91%8A"},
        {QString(), ""},
        {QStringLiteral("\t\n\v\f\r"), "+++++"},
        {QStringLiteral("~+/=%"), "%7E%2B%2F%3D%25"},
        {QStringLiteral("AZaz09"), "AZaz09"},
        // Latin-1 letters are letters in many locales; here they are bytes.
        {QStringLiteral("é"), "%C3%A9"},
        // An unpaired surrogate is replaced before encoding.
        {QString(QChar(0xD800)) + QLatin1Char('x'), "%EF%BF%BDx"},
        {QLatin1Char('x') + QString(QChar(0xDC00)), "x%EF%BF%BD"},
        {QStringLiteral("\U0001F600"), "%F0%9F%98%80"},
        {QString::fromUtf8("a\0b", 3), "a%00b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncodeUtf8(c.input), c.encoded) << c.input.toStdString();
}

TEST_F(WebTextTest, Utf8ToCStringReplacesInvalidSequences)
{
    EXPECT_EQ(Utf8ToCString("\xE5\x85\xAC\xE5\x91\x8A"), QStringLiteral("公告"));
    EXPECT_EQ(Utf8ToCString(""), QString());
    EXPECT_EQ(Utf8ToCString("a\xFF"
                            "b"),
              QStringLiteral("a\uFFFDb"));
    // A sequence cut short at the end of the text.
    EXPECT_EQ(Utf8ToCString("x\xE5\x85").left(2), QStringLiteral("x\uFFFD"));
    // An overlong form of '/' is not '/'.
    EXPECT_FALSE(Utf8ToCString("\xC0\xAF").contains(QLatin1Char('/')));
    // The callers' pattern: encode, then read the encoded bytes back.
    EXPECT_EQ(Utf8ToCString(UrlEncodeUtf8(QStringLiteral("公 告"))), QStringLiteral("%E5%85%AC+%E5%91%8A"));
}

}  // namespace
