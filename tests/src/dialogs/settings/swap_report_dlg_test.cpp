// The swap report and its paging bar: the request address, the answer file
// into the grid and the bar, the links and the go-to box under real mouse
// events, the request numbers with their time-out, and the whole report
// against the in-process dealer with the trading module logged in.
#include "dialogs/settings/swap_report_dlg.h"
#include "dialogs/settings/query_page_bar.h"
#include "dialogs/settings/tools/settings_gallery_swap_pages.h"

#include "tests/src/dialogs/settings/settings_dealer_fixture.h"
#include "tests/src/dialogs/settings/settings_test_support.h"

#include "app/http/http_client.h"
#include "libs/controls/trade_edit.h"
#include "server/dealer_secrets.h"
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/store/trade_data.h"
#include "ui/controls/skin_button.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"

#include <QDateEdit>
#include <QDir>
#include <QLocale>
#include <QUrlQuery>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

using settings_test::SettingsFixture;

QString Text(int id)
{
    return LoadTextRes(id);
}

// Only a press reports its button as held. A move or a release passes an empty set, as Qt does,
// since the released button is no longer down. The event is sent, not posted, so the widget has
// handled it when this returns.
void MouseAt(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A button clicked as a pointer does it: moved over, pressed, released.
void PressButton(QWidget* button)
{
    MouseAt(button, QEvent::MouseMove, QPoint(button->width() / 2, button->height() / 2));
    test_input::Click(button);
}

QPoint Centre(const paint::Rect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Looks for at least one pixel of exactly this colour, so blended edges of the text do not count.
// The rectangle is read as image pixels with right and bottom left out, which fits a device pixel
// ratio of 1.
bool Painted(QWidget* w, const paint::Rect& r, QColor colour)
{
    const QImage image = w->grab().toImage();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Opening for write empties an existing file, so a path can be used again for the next answer. The
// file is closed when f goes out of scope, before the caller reads it.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Builds an answer whose total and row count are independent, so that a test can make them
// disagree. A null total leaves the attribute out altogether. The day is i % 9 + 1, which keeps it
// to one digit: row 8 gets 09 and row 9 starts again at 01.
QByteArray Answer(const QByteArray& total, int rows, const QByteArray& code = "QM_RET_OK")
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Result Code=\"" + code + "\"" +
                     (total.isNull() ? QByteArray() : " TotalCount=\"" + total + "\"") + ">";
    for (int i = 0; i < rows; ++i)
        xml += "<Swap time=\"2026-12-0" + QByteArray::number(i % 9 + 1) + "\" code=\"P" + QByteArray::number(i) +
               "\" swap_long=\"-6.50\" swap_short=\"1.20\" interest_mode=\"1\"/>";
    return xml + "</Result>";
}

// The report window with its fetches recorded instead of run.
class SwapReportTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The address and the account belong to the whole process, not to the window, so TearDown
        // has to clear them again.
        GetConfig()->m_strReportUrl = QStringLiteral("https://reports.example/report");
        GetTradeData()->SetLoginAccount(QStringLiteral("81000123"));
        window = std::make_unique<CDlgIntrest>();
        // Nothing is downloaded. A query stays running until the test sends its answer or the
        // time-out ends it, which lets a test look at the busy state in between.
        window->SetFetchForTesting([this](const QString& url, const QString& file, int request, QObject*) {
            fetches.push_back({url, file, request});
        });
        // Fixed days keep the addresses independent of the day the test runs on.
        window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    }
    void TearDown() override
    {
        // The window goes first, because its fetch hook points back into this fixture and the base
        // class still has to tidy up after it.
        window.reset();
        GetConfig()->m_strReportUrl.clear();
        GetTradeData()->SetLoginAccount(QString());
        SettingsFixture::TearDown();
    }
    struct Fetch {
        QString url, file;
        // The number the window gave the request. It goes back with the answer, and the window
        // uses it to tell the running request from one it has given up.
        int request;
    };
    // The answer of a recorded fetch: its file written, then the window told.
    void Answer(const Fetch& f, const QByteArray& xml, bool ok = true)
    {
        if (ok) {
            // A failed assertion leaves only this helper, so the window is then never told and
            // stays busy.
            ASSERT_TRUE(WriteFile(f.file, xml));
        }
        // The tests check the window on the very next line, so the message has to be handled
        // before this call returns.
        platform::SendWindowMessage(window.get(), platform::msg::DownloadDone, ok ? 1 : 0, f.request);
    }
    QString PageNo(const Fetch& f) const { return QUrlQuery(QUrl(f.url)).queryItemValue(QStringLiteral("page_no")); }
    // The grid's first row is its header, so an empty report has a row count of 1 and gives 0
    // here.
    int Rows() const { return window->Grid()->GetRowCount() - 1; }
    CDlgQueryPage* Bar() const { return window->PageBar(); }

    std::unique_ptr<CDlgIntrest> window;
    // In the order asked. A refused query adds nothing, so the tests compare the size to see
    // whether a request went out.
    std::vector<Fetch> fetches;
};

TEST_F(SwapReportTest, AddressEncodesEveryValueAndNeedsABase)
{
    // This zone is 14 hours ahead of UTC. A day turned into UTC on the way would slip back:
    // midnight on 2026-12-01 there is still 2026-11-30 in UTC, and the expected BeginTime would
    // not match. The C library takes up the change at tzset.
    qputenv("TZ", "Pacific/Kiritimati");
    tzset();
    struct Case {
        QString login;
        int page;
        QDate first, last;
        const char* expected;
    } cases[] = {
        {QStringLiteral("81000123"), 1, QDate(2026, 12, 1), QDate(2026, 12, 10),
         "https://r.example/report/rpt_swap.ucs?Login=81000123&page_no=1&page_count=10&BeginTime=2026-12-01&"
         "EndTime=2026-12-10&by=desc"},
        {QStringLiteral("a&b+c d=e"), 12, QDate(2026, 1, 31), QDate(2026, 1, 31),
         "https://r.example/report/rpt_swap.ucs?Login=a%26b%2Bc%20d%3De&page_no=12&page_count=10&"
         "BeginTime=2026-01-31&EndTime=2026-01-31&by=desc"},
        {QStringLiteral("账户#1"), 3, QDate(2025, 12, 31), QDate(2026, 1, 1),
         "https://r.example/report/rpt_swap.ucs?Login=%E8%B4%A6%E6%88%B7%231&page_no=3&page_count=10&"
         "BeginTime=2025-12-31&EndTime=2026-01-01&by=desc"},
        {QStringLiteral("a%41b"), 1, QDate(2026, 12, 1), QDate(2026, 12, 1),
         "https://r.example/report/rpt_swap.ucs?Login=a%2541b&page_no=1&page_count=10&BeginTime=2026-12-01&"
         "EndTime=2026-12-01&by=desc"},
    };
    // The logins hold characters that would break the query if sent as they are: & would end the
    // value, + would be read as a space and # would cut the address off. A percent sign is encoded
    // too, so a%41b goes out as a%2541b and does not arrive as aAb.
    for (const Case& c : cases)
        EXPECT_EQ(BuildSwapReportAddress(QStringLiteral("https://r.example/report"), c.login, c.page, c.first, c.last),
                  QLatin1String(c.expected));
    qunsetenv("TZ");
    tzset();

    // The window's own: the configured base and the logged-in account.
    GetTradeData()->SetLoginAccount(QStringLiteral("x&y"));
    // Argument 0 starts a new query at page 1, while 1 asks for the page the bar stands on.
    window->OnQuery(0);
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_TRUE(
        fetches[0].url.startsWith(QLatin1String("https://reports.example/report/rpt_swap.ucs?Login=x%26y&page_no=1&")));
    // The fixture's own Answer hides the XML builder of the same name, hence the leading colons.
    // Answering also ends the busy state. Without that, the next query would be refused for being
    // busy and the check on the missing address would prove nothing.
    Answer(fetches[0], ::Answer("1", 1));

    // No report address: nothing is asked and the query fails at once.
    GetConfig()->m_strReportUrl.clear();
    window->OnQuery(0);
    EXPECT_EQ(fetches.size(), 1u);
    // The same status as after a failed download, so the user sees one message for both.
    EXPECT_EQ(Bar()->StatusText(), Text(15069));
    EXPECT_FALSE(window->Busy());
}

TEST_F(SwapReportTest, AnswersSetThePageCountAndRowsWithoutTouchingTheLocale)
{
    // A null locale argument only asks for the current setting. The text is copied because the
    // returned buffer may be overwritten by a later setlocale call.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    const QLocale qtLocale;
    const QString path = QDir(m_data.path()).filePath(QStringLiteral("answer.xml"));
    // A page holds 10 rows and the count is rounded up: 25 and 30 rows give 3 pages, 31 give 4. A
    // total that is zero, negative, missing or too large for an int leaves the count at 7, yet the
    // rows are still read. At 2147483647 the result is 214748365, which a plain int sum of total +
    // 9 would miss by overflowing.
    struct Case {
        const char* what;
        QByteArray xml;
        int pages;  // the count before is 7
        int rows;
    } cases[] = {
        {"25", ::Answer("25", 10), 3, 10},
        {"30", ::Answer("30", 10), 3, 10},
        {"31", ::Answer("31", 10), 4, 10},
        {"0", ::Answer("0", 0), 7, 0},
        {"negative", ::Answer("-1", 2), 7, 2},
        {"missing", ::Answer(QByteArray(), 2), 7, 2},
        {"not a number", ::Answer("x", 2), 7, 2},
        {"2^31", ::Answer("2147483648", 2), 7, 2},
        {"2^31 - 1", ::Answer("2147483647", 2), 214748365, 2},
        {"beyond 64 bits", ::Answer("99999999999999999999", 2), 7, 2},
        {"thousands of rows", ::Answer("3000", 3000), 300, 3000},
        {"wrong code", ::Answer("25", 5, "QM_RET_FAIL"), 7, 0},
        {"code in lower case", ::Answer("25", 5, "qm_ret_ok"), 7, 0},
        {"another root", "<Answer><Swap time=\"t\" code=\"c\"/><Other/><Swap code=\"d\"/></Answer>", 7, 2},
        {"not XML", "\x00\xff garbage <<<", 7, 0},
        {"no file", QByteArray(), 7, 0},
    };
    for (const Case& c : cases) {
        // Without this the case with no file would read the answer of the case before it. A null
        // xml stands for that case.
        QFile::remove(path);
        if (!c.xml.isNull()) {
            ASSERT_TRUE(WriteFile(path, c.xml));
        }
        // Set anew for each case, so that 7 afterwards means the parser left the count alone and
        // not that an earlier case happened to give it.
        Bar()->SetPageCount(7);
        Bar()->SetCurrentPage(1);
        window->ParseReport(path);
        EXPECT_EQ(Bar()->PageCount(), c.pages) << c.what;
        EXPECT_EQ(Rows(), c.rows) << c.what;
    }
    // Another root: its Swap children, missing attributes empty.
    ASSERT_TRUE(WriteFile(path, "<Answer><Swap time=\"t\" code=\"c\"/><Other/><Swap code=\"d\"/></Answer>"));
    window->ParseReport(path);
    EXPECT_EQ(window->Grid()->GetItemText(1, 0), QStringLiteral("t"));
    EXPECT_EQ(window->Grid()->GetItemText(2, 1), QStringLiteral("d"));
    EXPECT_EQ(window->Grid()->GetItemText(2, 4), QString());
    // Markup in a value is shown as text; each row in the report's colours.
    ASSERT_TRUE(WriteFile(path,
                          "<Result Code=\"QM_RET_OK\" TotalCount=\"1\"><Swap code=\"&lt;b&gt;A&amp;B\" "
                          "swap_long=\"1,5\"/></Result>"));
    window->ParseReport(path);
    EXPECT_EQ(window->Grid()->GetItemText(1, 1), QStringLiteral("<b>A&B"));
    // The comma shows that the value is passed on as text. Read as a number and printed again it
    // would come out differently.
    EXPECT_EQ(window->Grid()->GetItemText(1, 2), QStringLiteral("1,5"));
    EXPECT_EQ(window->Grid()->GetItemBkColour(1, 3), COLORREF(0x1A1A1A));
    EXPECT_EQ(window->Grid()->GetCell(1, 3)->GetTextClr(), COLORREF(0xC7CCD0));
    EXPECT_EQ(window->Grid()->GetRowHeight(1), 20);

    // Page 5 of 5, and the new answer has 2 pages.
    Bar()->SetPageCount(5);
    // The bar itself accepts a page beyond its count, so it is the parsing that has to bring it
    // back. Here 15 rows make 2 pages and page 5 becomes page 2.
    Bar()->SetCurrentPage(5);
    ASSERT_TRUE(WriteFile(path, ::Answer("15", 5)));
    window->ParseReport(path);
    EXPECT_EQ(Bar()->CurrentPage(), 2);
    EXPECT_EQ(Bar()->PageCount(), 2);

    // Checked last, so it covers every parse above. A locale changed here would alter how numbers
    // are read and written in the rest of the process.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), cLocale);
    EXPECT_EQ(QLocale().name(), qtLocale.name());
}

TEST_F(SwapReportTest, RequestsKeepOnlyTheRunningAnswer)
{
    // A new query asks page 1 even with the bar elsewhere; paging asks the bar's page of the pickers' days.
    Bar()->SetPageCount(4);
    Bar()->SetCurrentPage(3);
    // The button takes the same way as OnQuery(0), so page 1 is asked although the bar stands on
    // 3.
    PressButton(window->QueryButton());
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(PageNo(fetches[0]), QStringLiteral("1"));
    EXPECT_TRUE(window->Busy());
    EXPECT_TRUE(Bar()->Busy());
    window->OnQuery(0);  // refused while busy
    EXPECT_EQ(fetches.size(), 1u);
    Answer(fetches[0], ::Answer("25", 10));
    EXPECT_FALSE(window->Busy());
    EXPECT_EQ(Bar()->StatusText(), Text(15072));
    EXPECT_FALSE(QFile::exists(fetches[0].file)) << "the answer file goes after parsing";
    window->LastDay()->setDate(QDate(2026, 12, 9));
    Bar()->SetCurrentPage(2);
    window->OnQuery(1);
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(PageNo(fetches[1]), QStringLiteral("2"));
    EXPECT_EQ(QUrlQuery(QUrl(fetches[1].url)).queryItemValue(QStringLiteral("EndTime")), QStringLiteral("2026-12-09"));
    // Each request has a file of its own, so an answer that comes late cannot overwrite the one
    // being waited for.
    EXPECT_NE(fetches[1].file, fetches[0].file);
    // With ok false the empty bytes are not written. The window only gets the failure, and the
    // rows of the first answer stay.
    Answer(fetches[1], {}, false);
    EXPECT_EQ(Bar()->StatusText(), Text(15069));
    EXPECT_EQ(Rows(), 10) << "a failed download changes no rows";

    // Timed out: idle with its status, and the late answer is dropped.
    window->SetTimeoutForTesting(20);
    window->OnQuery(0);
    ASSERT_EQ(fetches.size(), 3u);
    ASSERT_TRUE(WaitFor([&] { return !window->Busy(); }, 5000));
    EXPECT_EQ(Bar()->StatusText(), Text(15090));
    // The next query runs; the first's late answer, then the second's.
    window->SetTimeoutForTesting(CDlgIntrest::kTimeoutMs);
    window->OnQuery(0);
    ASSERT_EQ(fetches.size(), 4u);
    // Its number is no longer the running one. The rows stay at 10 and the window goes on waiting,
    // but the file is removed all the same, so dropped answers do not pile up on disk.
    Answer(fetches[2], ::Answer("99", 2));
    EXPECT_EQ(Rows(), 10);
    EXPECT_TRUE(window->Busy());
    EXPECT_FALSE(QFile::exists(fetches[2].file));
    Answer(fetches[3], ::Answer("3", 3));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Bar()->PageCount(), 1);
    EXPECT_FALSE(window->Busy());

    // A range backwards: the message box, nothing asked, idle again.
    window->SetRange(QDate(2026, 12, 10), QDate(2026, 12, 9));
    window->OnQuery(0);
    EXPECT_EQ(fetches.size(), 4u);
    EXPECT_FALSE(window->Busy());
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(messages.texts.back(), Text(31024));
    // Equal days are a range.
    window->SetRange(QDate(2026, 12, 9), QDate(2026, 12, 9));
    window->OnQuery(0);
    EXPECT_EQ(fetches.size(), 5u);
}

// The bar alone, its page requests recorded by a stand-in report window.
class PagingBarTest : public SettingsFixture {
protected:
    // Takes the place of the report window and notes the page the bar shows at the moment of the
    // message. The bar therefore has to move to the new page before it sends, or the old page
    // would be recorded.
    struct Report : platform::MessageWindow<QObject> {
        platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
        {
            // A page message with another wParam than 1 is noted as -1, so it fails the comparison
            // instead of passing as a page.
            if (m.message == CDlgQueryPage::kMsgPage)
                pages.push_back(static_cast<int>(m.wParam) == 1 ? bar->CurrentPage() : -1);
            return 0;
        }
        CDlgQueryPage* bar = nullptr;
        std::vector<int> pages;
    };
    void SetUp() override
    {
        SettingsFixture::SetUp();
        bar = std::make_unique<CDlgQueryPage>();
        // The links are laid out from the bar's width, and the English test works out its expected
        // position from this 666.
        bar->resize(666, 27);
        bar->SetReportWindow(&report);
        report.bar = bar.get();
    }
    // The rectangle is asked for at each click, so the click still lands on the link after the
    // layout has changed.
    void ClickLink(int link)
    {
        const QPoint at = Centre(bar->LayoutRect(link));
        MouseAt(bar.get(), QEvent::MouseMove, at);
        MouseAt(bar.get(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        MouseAt(bar.get(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // Declared before the bar, so it is destroyed after it. The bar holds a pointer to this object
    // and must not outlive it.
    Report report;
    std::unique_ptr<CDlgQueryPage> bar;
};

TEST_F(PagingBarTest, LinksAskOnlyForAPageTheyMayGoTo)
{
    using L = CDlgQueryPage;
    // A link asks only if its target differs from the page shown and lies within the report. When
    // the bar stands beyond the end, at 6 of 5, both the previous and the last link lead to 5.
    struct Case {
        int link, current, count;
        int asked;  // 0: nothing
    } cases[] = {
        {L::kFirst, 1, 5, 0}, {L::kFirst, 3, 5, 1},    {L::kPrevious, 1, 5, 0}, {L::kPrevious, 3, 5, 2},
        {L::kNext, 5, 5, 0},  {L::kNext, 3, 5, 4},     {L::kLast, 5, 5, 0},     {L::kLast, 3, 5, 5},
        {L::kNext, 1, 1, 0},  {L::kPrevious, 6, 5, 5}, {L::kLast, 6, 5, 5},
    };
    for (const Case& c : cases) {
        bar->SetPageCount(c.count);
        bar->SetCurrentPage(c.current);
        report.pages.clear();
        ClickLink(c.link);
        EXPECT_EQ(report.pages, c.asked ? std::vector<int>{c.asked} : std::vector<int>{})
            << "link " << c.link << " on " << c.current << "/" << c.count;
        // The bar's own page moves only together with a request. A refused click must leave it
        // where it was.
        EXPECT_EQ(bar->CurrentPage(), c.asked ? c.asked : c.current);
        EXPECT_FALSE(bar->LinkPressed());
    }
    // Busy: no link asks.
    bar->SetPageCount(5);
    bar->SetCurrentPage(3);
    bar->SetBusy(true);
    report.pages.clear();
    // Counts through the link numbers from 0, so it relies on them having no gaps.
    for (int link = 0; link < L::kLinkCount; ++link)
        ClickLink(link);
    EXPECT_TRUE(report.pages.empty());
    EXPECT_EQ(bar->CurrentPage(), 3);
}

TEST_F(PagingBarTest, HoverAndPressColourTheLinkAndLeavingClearsThem)
{
    bar->show();
    const paint::Rect next = bar->LayoutRect(CDlgQueryPage::kNext);
    const QColor hover(0x00, 0x80, 0x40), pressed(0x00, 0x00, 0xFF);
    // The colour must be absent before the pointer arrives, otherwise finding it afterwards would
    // say nothing about hovering.
    EXPECT_FALSE(Painted(bar.get(), next, hover));
    MouseAt(bar.get(), QEvent::MouseMove, Centre(next));
    EXPECT_TRUE(bar->LinkHovered(CDlgQueryPage::kNext));
    EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(Painted(bar.get(), next, hover));
    MouseAt(bar.get(), QEvent::MouseButtonPress, Centre(next), Qt::LeftButton);
    EXPECT_TRUE(Painted(bar.get(), next, pressed));
    // Released away from every link: still pressed; leaving clears the highlight.
    MouseAt(bar.get(), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
    EXPECT_TRUE(bar->LinkPressed());
    // sendEvent does not take ownership, so the event can live on the stack.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar.get(), &leave);
    EXPECT_FALSE(bar->LinkHovered(CDlgQueryPage::kNext));
    EXPECT_FALSE(Painted(bar.get(), next, hover));
    EXPECT_FALSE(Painted(bar.get(), next, pressed));
}

TEST_F(PagingBarTest, GoToTakesOnlyAPageOfTheReport)
{
    bar->SetPageCount(4);
    bar->SetCurrentPage(1);
    // With 4 pages, 0 and 5 are the nearest numbers outside the range. The empty text and the
    // letter check that something that is no number is not taken for a page.
    for (const char* typed : {"0", "-3", "5", "", "x"}) {
        bar->GoEdit()->SetWindowTextW(QString::fromLatin1(typed));
        PressButton(bar->GoButton());
        EXPECT_TRUE(report.pages.empty()) << typed;
    }
    bar->GoEdit()->SetWindowTextW(QStringLiteral("3"));
    // A valid page is refused while busy and is not kept for later. Once idle the same text needs
    // a new press, and exactly one request is recorded.
    bar->SetBusy(true);
    PressButton(bar->GoButton());
    EXPECT_TRUE(report.pages.empty());
    bar->SetBusy(false);
    PressButton(bar->GoButton());
    EXPECT_EQ(report.pages, std::vector<int>{3});
}

TEST_F(PagingBarTest, EnglishWidensTheLinksAndMovesThePickers)
{
    const int chineseFirst = bar->LayoutRect(CDlgQueryPage::kFirst).left;
    // The two language settings number the languages differently: 2 is English here, while in the
    // trading module's code below 1 is English and 2 is Chinese.
    GetLangPublic()->SetLanguage(2);
    bar->UpdateLangText();
    EXPECT_EQ(bar->LayoutRect(6).left, 666 - 50);
    EXPECT_EQ(bar->LayoutRect(CDlgQueryPage::kFirst).Width(), 80);
    EXPECT_LT(bar->LayoutRect(CDlgQueryPage::kFirst).left, chineseFirst);

    const int saved = TradingModule().languageCode;
    // The report window takes its language while it is being built, so the code is changed before
    // each construction. It is put back before the positions are compared, because the module is
    // shared by the whole process.
    TradingModule().languageCode = 1;
    CDlgIntrest english;
    TradingModule().languageCode = 2;
    CDlgIntrest chinese;
    TradingModule().languageCode = saved;
    EXPECT_EQ(english.FirstDay()->x(), chinese.FirstDay()->x() - 20);
    EXPECT_EQ(english.LastDay()->x(), chinese.LastDay()->x() - 35);
    EXPECT_EQ(english.QueryButton()->x(), chinese.QueryButton()->x() - 35);
}

// Against the dealer, the trading module logged in.
class SwapReportAgainstDealer : public SettingsWindowsAgainstDealer {
protected:
    void SetUp() override
    {
        // A fatal failure in the base class ends only its own SetUp. This check stops here as
        // well, before the server it should have started is used.
        ASSERT_NO_FATAL_FAILURE(SettingsWindowsAgainstDealer::SetUp());
        TradingModuleSetup setup = WindowsSetup();
        // The module gets the address of the fixture's host, which therefore has to live as long
        // as the module may open the report. The setup is handed over before LogIn opens the
        // module.
        setup.swapReport = &report_;
        SetTradingModuleSetup(std::move(setup));
        GetConfig()->m_strReportUrl = QStringLiteral("https://127.0.0.1:%1/report").arg(server_->ports().web);
        // The dealer answers over https with its own certificate, so the client has to be given
        // that file to accept the connection.
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(dir_.path()).tlsCertPath);
    }
    void TearDown() override
    {
        GetHttpClient()->SetTrustedCaFile({});
        GetConfig()->m_strReportUrl.clear();
        SettingsWindowsAgainstDealer::TearDown();
    }
    void LogIn()
    {
        CPelmoraDlg* hub = OpenTradingModule(&owner_, view_.account, view_.password, 2, true, QStringLiteral("Demo"));
        // On failure this leaves only LogIn, so the caller has to wrap the call to stop as well.
        ASSERT_TRUE(WaitFor([&] { return hub->sessionState(0) == LoggedIn; }, 10000));
    }
    // Idle also follows a failure or a time-out, so true does not mean that rows have come. The
    // caller checks the status text or the rows afterwards.
    bool Await(CDlgIntrest& w)
    {
        return WaitFor([&] { return !w.Busy(); }, 20000);
    }

    SwapReportWindowHost report_;
};

TEST_F(SwapReportAgainstDealer, CopyDataOpensItAndItPagesThroughTheDealersRates)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(GetTradeData()->GetLoginAccount(), view_.account);
    // Copy-data command 5 shows the report when it is hidden.
    TradingModule().smallHandlers->OnCopyData(5);
    CDlgIntrest& w = report_.Window();
    EXPECT_TRUE(w.isVisible());

    // Both ends count, so going back 29 days makes a range of 30.
    const QDate last = QDate::currentDate(), first = last.addDays(-29);
    int nights = 0;
    for (QDate d = first; d <= last; d = d.addDays(1))
        nights += d.dayOfWeek() != 5 && d.dayOfWeek() != 6;
    const int products = static_cast<int>(core_->products().products().size());
    // One row for each product and night. With 22 nights and 7 products, for example, that is 154
    // rows, and (154 + 9) / 10 gives 16 pages.
    const int total = nights * products, pages = (total + 9) / 10;
    w.SetRange(first, last);
    w.OnQuery(0);
    ASSERT_TRUE(Await(w));
    CDlgQueryPage* bar = w.PageBar();
    ASSERT_EQ(bar->StatusText(), LoadTextRes(15072));
    EXPECT_EQ(w.LastTotalCount(), total);
    EXPECT_EQ(bar->PageCount(), pages);
    CGridCtrl* grid = w.Grid();
    // Ten rows and the header.
    ASSERT_EQ(grid->GetRowCount(), 11);
    // The newest night comes first and the products keep the dealer's order within a night, so row
    // 1 belongs to the first product.
    const dealer::Product& newest = core_->products().products().front();
    EXPECT_EQ(grid->GetItemText(1, 1), QString::fromStdString(newest.code));
    EXPECT_EQ(grid->GetItemText(1, 2), QString::asprintf("%.2f", newest.swapBuy));
    EXPECT_EQ(grid->GetItemText(1, 3), QString::asprintf("%.2f", newest.swapSell));
    const QString tenth = grid->GetItemText(10, 1) + grid->GetItemText(10, 0);

    // The next page continues where the first ended.
    bar->SetCurrentPage(2);
    w.OnQuery(1);
    ASSERT_TRUE(Await(w));
    ASSERT_EQ(grid->GetRowCount(), 11);
    // Product index of the eleventh row overall. The list starts again with each night, so with 4
    // products 10 % 4 gives 2, the third product.
    const int afterTenth = 10 % products;
    EXPECT_EQ(grid->GetItemText(1, 1), QString::fromStdString(core_->products().products()[afterTenth].code));
    // Code and day together identify a row, so this fails if the second page repeats the last row
    // of the first.
    EXPECT_NE(grid->GetItemText(1, 1) + grid->GetItemText(1, 0), tenth);
    // The last page holds the rest, oldest last.
    bar->SetCurrentPage(pages);
    w.OnQuery(1);
    ASSERT_TRUE(Await(w));
    // With 154 rows on 16 pages the last one holds 154 - 150 = 4. A total that divides evenly
    // gives a full page of 10, not an empty one.
    EXPECT_EQ(grid->GetRowCount() - 1, total - 10 * (pages - 1));
    QDate oldest = first;
    // If the range starts on a Friday or a Saturday, the oldest row belongs to the Sunday after
    // it.
    while (oldest.dayOfWeek() == 5 || oldest.dayOfWeek() == 6)
        oldest = oldest.addDays(1);
    EXPECT_EQ(grid->GetItemText(grid->GetRowCount() - 1, 0), oldest.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(grid->GetItemText(grid->GetRowCount() - 1, 1),
              QString::fromStdString(core_->products().products().back().code));

    // The trade windows' close hides it.
    windows_.CloseTradeWindows();
    EXPECT_FALSE(w.isVisible());

    // the settings gallery's dealer page: the picture and the printed rows.
    QTemporaryDir out;
    // Output is held back from here until GetCapturedStdout, so the printed text is added to the
    // failure message below to make it visible.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RenderDealerSwapReport(dir_.path(), out.path()), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("swap-report.png"))));
    EXPECT_NE(printed.find(QStringLiteral("TotalCount %1, page 1/%2").arg(total).arg(pages).toStdString()),
              std::string::npos)
        << printed;
}

}  // namespace
