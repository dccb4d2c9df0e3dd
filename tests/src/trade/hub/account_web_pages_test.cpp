/*
 * Checks how a page code, a login token and a base address become the web address that is opened,
 * and how menu captions and info codes become calls on the report views. The address builder is
 * tested alone with a table of codes. The pages object runs on callbacks that read the fixture's
 * fields, so a case changes the token, base or links and the next call sees it. Opened addresses,
 * events and view calls are recorded in lists, and no browser or server is involved.
 */
#include "trade/hub/account_web_pages.h"

#include "app/crypto/digest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <vector>

namespace {

// What a page's token login address carries, decoded.
std::map<QString, QString> ItemsOf(const QString& address)
{
    // Decoding fully undoes the percent encoding, so values compare with the plain originals. A
    // key that occurs twice ends up as one entry with the last value.
    std::map<QString, QString> items;
    for (const auto& [k, v] : QUrlQuery(QUrl(address)).queryItems(QUrl::FullyDecoded))
        items[k] = v;
    return items;
}

TEST(AccountPageAddress, ItemsPerPageCodeAndEncoding)
{
    const QString base = QStringLiteral("https://dealer.test:8443");
    // The link goes in front of the session item, which is then joined with "&" instead of "?";
    // with an empty hash the item is left out. Page 201 is given a hash but does not carry it, and
    // the unknown code 777 gets the same page as 501.
    struct {
        int code;
        QString link;
        QString hash;
        QString service;
    } cases[] = {
        {101, {}, QStringLiteral("abc"), base + QStringLiteral("/fundDepositOnline.do?AccountSessionID=abc")},
        {101, QStringLiteral("?x=1"), QStringLiteral("abc"), base + QStringLiteral("/fundDepositOnline.do?x=1&AccountSessionID=abc")},
        {101, QStringLiteral("?x=1"), {}, base + QStringLiteral("/fundDepositOnline.do?x=1")},
        {201, {}, QStringLiteral("abc"), base + QStringLiteral("/fundDrawings.do")},
        {301, {}, {}, base + QStringLiteral("/updatePassWord.do")},
        {401, {}, {}, base + QStringLiteral("/personaInfo.do")},
        {501, {}, {}, base + QStringLiteral("/index.do")},
        {777, {}, {}, base + QStringLiteral("/index.do")},
        {601, {}, {}, base + QStringLiteral("/recommendActivity.do")},
    };
    // Each odd character could break a careless address: a bare "&" would split the item, "+"
    // could be read as a space, and "%1" could be taken for a placeholder by QString::arg.
    const QString token = QStringLiteral("t&k+n=%1 ok");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString address = BuildAccountPageUrl(base, QStringLiteral("zh_CN"), token, c.code, c.link, c.hash);
        EXPECT_TRUE(address.startsWith(base + QStringLiteral("/rgsLogin.rgs?"))) << address.toStdString();
        const auto items = ItemsOf(address);
        // The service value is an address with its own query. If the "&" in
        // "?x=1&AccountSessionID=abc" were not encoded, the session item would be counted as a
        // sixth one.
        EXPECT_EQ(items.size(), 5u);
        EXPECT_EQ(items.at(QStringLiteral("lang")), QStringLiteral("zh_CN"));
        EXPECT_EQ(items.at(QStringLiteral("platform")), QStringLiteral("QMR7"));
        EXPECT_EQ(items.at(QStringLiteral("pageType")), QStringLiteral("normal"));
        EXPECT_EQ(items.at(QStringLiteral("token")), token);
        EXPECT_EQ(items.at(QStringLiteral("service")), c.service);
    }
    // A base with another scheme, or none, gives an empty address instead of a link.
    for (const char* bad : {"file:///etc", "javascript:x", "", "ftp://dealer.test"})
        EXPECT_TRUE(BuildAccountPageUrl(QString::fromLatin1(bad), QStringLiteral("zh_CN"), token, 301, {}, {}).isEmpty());
}

// All calls go into one list, so the cases check the order across the different methods as well as
// the arguments.
struct RecordingViews : IAccountReportViews {
    void StartWebLogin(int view, int page) override { calls.push_back("login " + std::to_string(view) + " " + std::to_string(page)); }
    void MarkView(int view) override { calls.push_back("mark " + std::to_string(view)); }
    void ShowReport(int view, int report) override { calls.push_back("report " + std::to_string(view) + " " + std::to_string(report)); }
    bool ViewExists(int) const override { return exists; }
    void RefreshWebDialogs() override { calls.push_back("refresh"); }
    std::vector<std::string> calls;
    bool exists = true;
};

class AccountWebPagesTest : public ::testing::Test {
protected:
    // The callbacks hold `this` and read the fields when called, not when set, so a field can be
    // changed after the pages object is made. Opening reports success without starting anything,
    // and the fourth part of an event is dropped.
    AccountWebPagesTest()
    {
        sources_.token = [this] { return token_; };
        sources_.reportBase = [this] { return base_; };
        sources_.language = [] { return 2; };
        sources_.webLink = [this](const QString& key) { return links_.value(key); };
        sources_.accountSessionId = [] { return QStringLiteral("session-1"); };
        sources_.open = [this](const QString& a) { opened_.push_back(a); return true; };
        sources_.reportEvent = [this](const QString& a, const QString& b, const QString& c, const QString&) {
            events_.push_back(a + QLatin1Char('/') + b + QLatin1Char('/') + c);
        };
    }
    QString token_, base_ = QStringLiteral("https://dealer.test");
    QMap<QString, QString> links_;
    std::vector<QString> opened_, events_;
    AccountWebSources sources_;
    RecordingViews views_;
    QTemporaryDir dir_;
};

TEST_F(AccountWebPagesTest, PagesMenuCaptionsAndInfoPages)
{
    AccountWebPages pages(sources_, &views_, dir_.path());
    for (int code : {101, 301, 601})
        pages.OpenAccountWebPage(code);
    EXPECT_EQ(opened_, (std::vector<QString>(3, base_)));  // no token: the plain base

    opened_.clear();
    token_ = QStringLiteral("tok");
    // The session id travels only as its MD5 hex digest, never as the plain "session-1".
    pages.OpenAccountWebPage(101);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(ItemsOf(opened_[0]).at(QStringLiteral("service")),
              base_ + QStringLiteral("/fundDepositOnline.do?AccountSessionID=") + Md5HexString(QStringLiteral("session-1")));
    // The same pages object is used on, so the new base has to be read and checked at each
    // opening; the count stays at 1.
    base_ = QStringLiteral("file:///tmp/x");
    pages.OpenAccountWebPage(301);
    EXPECT_EQ(opened_.size(), 1u);  // refused, nothing opened

    pages.OpenAccountMenuLink(QStringLiteral("存款"));
    pages.OpenAccountMenuLink(QStringLiteral("推荐好友"));
    pages.OpenAccountMenuLink(QStringLiteral("常见问题"));
    // Set just before the click, so the link has to be looked up then. This caption opens the
    // address directly.
    links_[QStringLiteral("OnlineService")] = QStringLiteral("https://chat.test/");
    pages.OpenAccountMenuLink(QStringLiteral("在线客服"));
    EXPECT_EQ(opened_.back(), QStringLiteral("https://chat.test/"));
    for (int code : {-2, -1, 4, 7, 150})
        pages.ShowInfoPage(code);
    // The deposit caption leads to page 100 and the one for recommending friends to page 600, both
    // in view 0. Of the codes, 4 and 7 become reports in views 1 and 2, while 150 is passed on as
    // a page of view 0.
    EXPECT_EQ(views_.calls, (std::vector<std::string>{"login 0 100", "login 0 600", "login 0 0", "mark 2", "login 2 0",
                                                      "report 1 4", "report 2 7", "login 0 150"}));
    EXPECT_EQ(events_, (std::vector<QString>{QStringLiteral("RiskControl/ClickIncomeMoney/1"),
                                             QStringLiteral("Advisory/Begin/Live800")}));
}

TEST_F(AccountWebPagesTest, ClearingTheCacheDeletesTheAnswerFilesAndRefreshes)
{
    const char* const names[] = {"webmsg.txt", "webmsgD.txt", "webmsgN.txt", "webmsgL.txt", "webmsgLD.txt"};
    for (const char* name : names) {
        // Empty files will do, since only their existence is checked. Each is closed at the end of
        // its pass, because Windows would not delete a file that is still open.
        QFile f(dir_.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    AccountWebPages pages(sources_, &views_, dir_.path());
    pages.ClearWebMessageCache();
    for (const char* name : names)
        EXPECT_FALSE(QFile::exists(dir_.filePath(QLatin1String(name)))) << name;
    // The first view is logged in again before the dialogs are refreshed, and the list fixes that
    // order.
    EXPECT_EQ(views_.calls, (std::vector<std::string>{"login 0 0", "refresh"}));
}

}  // namespace
