// Stored pages: the blob a page writes, the checked reader, the rebuilt
// page and the corruption it refuses.
#include "workspace_fixture.h"

#include "app/config_blobs/config_store.h"
#include "app/log/log_writer.h"
#include "libs/clientstore/client_store.h"
#include "libs/langtext/text_res.h"
#include "shell/command_router.h"
#include "shell/layout_blob.h"
#include "shell/shell_dialogs.h"

#include <cstring>
#include <functional>
#include <map>

namespace {

// Saves workspace pages as byte blobs, loads them again and checks that the rebuilt page matches,
// and that damaged blobs are refused. The fixture installs an in-memory store, so a test can take
// the blob a page wrote, change bytes at known offsets and hand it back; one test switches to the
// real client store to cross a restart. Pages are compared as text, from a pre-order walk that
// prints one line for each pane and separator. The byte edits rely on the record layout: a
// separator takes 41 bytes, a pane one marker byte and then its parameters.
int32_t I32At(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Copies bytes instead of casting the address, since offsets such as 13 or 21 are not aligned for
// an int32_t. The four bytes must already lie inside the vector; nothing here grows it.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Named blobs in memory; a failing store refuses every save.
class MemoryStore : public IConfigStore {
public:
    int LoadUserConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int LoadDefaultConfigParamBlobInfo(int type, unsigned char* data, int& size) override
    {
        if (type != DB_CONFIG_LAYOUT || defaultLayout.empty())
            return 0;
        return Copy(defaultLayout, data, size);
    }
    int SavUserConfigParamBlobInfo(int, const unsigned char*, int) override { return 0; }
    // Appends to the caller's list without clearing it first, and reports success even when there
    // are no entries.
    int LoadUserAllLayoutBlobInfo(int, std::vector<_LayoutInfo>& list) override
    {
        list.insert(list.end(), entries.begin(), entries.end());
        return 1;
    }
    int LoadDefaultAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadUserLayoutBlobInfo(int, const QString& name, unsigned char* data, int& size) override
    {
        auto it = blobs.find(name);
        return it == blobs.end() ? 0 : Copy(it->second, data, size);
    }
    int LoadDefaultLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    // Replaces a blob of the same name; the type and the two numbers in the middle are ignored.
    // With failSaves set it returns before touching the map, so the older blob stays.
    int SavUserLayoutBlobInfo(int, const QString& name, int, int, const unsigned char* data, int size) override
    {
        if (failSaves)
            return 0;
        blobs[name].assign(data, data + size);
        return 1;
    }
    int SaveUserAllLayoutBlobInfo(int, const std::vector<_LayoutInfo>* list) override
    {
        if (failSaves || !list)
            return 0;
        entries = *list;
        return 1;
    }

    // Copies no more than the room given in size, then sets size to the full length: a 91-byte
    // blob read into 40 bytes copies 40, reports 91 and still returns 1. With a null data only the
    // length is reported.
    static int Copy(const std::vector<uint8_t>& from, unsigned char* data, int& size)
    {
        if (data)
            std::memcpy(data, from.data(), std::min<size_t>(from.size(), size_t(size)));
        size = static_cast<int>(from.size());
        return 1;
    }

    std::map<QString, std::vector<uint8_t>> blobs;
    std::vector<_LayoutInfo> entries;
    std::vector<uint8_t> defaultLayout;
    bool failSaves = false;
};

class LayoutStorageTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetConfigStore(&m_store);
    }
    // The global pointer must not outlive m_store, which goes with the fixture, so it is cleared
    // here, before the base class cleans up.
    void TearDown() override
    {
        SetConfigStore(nullptr);
        WorkspaceTest::TearDown();
    }

    // Saves the page now shown and returns a copy of what the store received. It reads m_store, so
    // it only works while that is the configuration store. The EXPECTs do not stop the test, and a
    // refused save under a new name gives an empty vector.
    std::vector<uint8_t> Saved(const QString& name = QStringLiteral("p"))
    {
        int size = 0;
        EXPECT_EQ(m_view->SaveLayout(name, 0, 0, size), 1);
        EXPECT_EQ(m_store.blobs[name].size(), size_t(size));
        return m_store.blobs[name];
    }

    // Kind of every pane and the ratio and direction of every separator, in pre-order.
    static void Describe(ITreeNode* node, QStringList& out)
    {
        if (!node) {
            out << QStringLiteral("null");
        } else if (node->IsLeaf()) {
            // IsLeaf() decides the cast: leaves are panes, the other nodes are separators. Panes
            // that are not charts print the code 0.
            auto* pane = static_cast<IBusinessWnd*>(node);
            int32_t code = 0;
            if (auto* chart = dynamic_cast<IChartViewWnd*>(pane))
                code = chart->ShownCode();
            out << QStringLiteral("pane %1 code %2 max %3").arg(pane->GetType()).arg(code).arg(pane->m_bMaximized);
        } else {
            auto* bar = static_cast<CSeparateBar*>(node);
            // Seventeen significant digits are enough to tell any two doubles apart, so equal text
            // means an equal ratio and not just a close one.
            out << QStringLiteral("bar %1 %2").arg(bar->m_nDirection).arg(bar->m_dRatio, 0, 'g', 17);
            Describe(bar->m_pFirst, out);
            Describe(bar->m_pSecond, out);
        }
    }
    QStringList Describe() const
    {
        QStringList out;
        Describe(m_view->PageRoot(), out);
        return out;
    }

    MemoryStore m_store;
};

}  // namespace

TEST_F(LayoutStorageTest, OneAndTwoPanePagesWriteTheirRecordsInPreOrder)
{
    View().BuildEmptyPage();
    std::vector<uint8_t> one = Saved();
    ASSERT_EQ(one.size(), 1u + 24u);
    EXPECT_EQ(one[0], 1);
    EXPECT_EQ(I32At(one, 1 + PageParam::kNodeIndex), 0);
    EXPECT_EQ(I32At(one, 1 + PageParam::kTotalSize), 24);

    Command(page_cmd::SplitVertical, static_cast<IBusinessWnd*>(m_view->PageRoot()));
    std::vector<uint8_t> two = Saved();
    // The separator's 41 bytes come first, then two leaves of 25: one starts at 41 with its
    // parameters at 42, the other at 66 with its parameters at 67. At 33 and 37 the separator
    // names its children, records 1 and 2.
    ASSERT_EQ(two.size(), 41u + 25u + 25u);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(I32At(two, 1), 0);
    EXPECT_EQ(I32At(two, 33), 1);
    EXPECT_EQ(I32At(two, 37), 2);
    EXPECT_EQ(two[41], 1);
    EXPECT_EQ(I32At(two, 42 + PageParam::kNodeIndex), 1);
    EXPECT_EQ(two[66], 1);
    EXPECT_EQ(I32At(two, 67 + PageParam::kNodeIndex), 2);

    // Without a page or a store nothing is written.
    m_view->ClearPage();
    // First there is a store but no page, then a page but no store; either one missing makes
    // SaveLayout return 0.
    int size = -1;
    EXPECT_EQ(m_view->SaveLayout(QStringLiteral("q"), 0, 0, size), 0);
    SetConfigStore(nullptr);
    m_view->BuildEmptyPage();
    EXPECT_EQ(m_view->SaveLayout(QStringLiteral("q"), 0, 0, size), 0);
    EXPECT_EQ(m_store.blobs.count(QStringLiteral("q")), 0u);
}

TEST_F(LayoutStorageTest, TheDefaultPageComesBackWithItsKindsRatiosAndProducts)
{
    View(1600, 900).InitDefaultPage();
    auto* root = dynamic_cast<CSeparateBar*>(m_view->PageRoot());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->m_nBarWidth, 2);
    const QStringList before = Describe();
    const std::vector<uint8_t> blob = Saved();

    const auto geometries = [this] {
        QList<QRect> out;
        for (IBusinessWnd* pane : AllPanes())
            out << pane->geometry();
        return out;
    };
    const QList<QRect> placed = geometries();

    ASSERT_EQ(m_view->LoadLayout(blob.data(), int(blob.size()), QStringLiteral("p")), 1);
    // The tick list and the tool strip come back as themselves, where they were.
    const QStringList expected = before;
    EXPECT_EQ(Describe(), expected);
    EXPECT_EQ(geometries(), placed);
    EXPECT_TRUE(Describe().join(' ').contains(QStringLiteral("code %1").arg(kCodeA)));
    root = dynamic_cast<CSeparateBar*>(m_view->PageRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_nBarWidth, 2);
    EXPECT_EQ(m_view->Layout().m_pQuoteList.data(), Panes(BusinessWindowType::QuoteList).front());
    ASSERT_EQ(Panes(BusinessWindowType::TickListView).size(), 1u);
    EXPECT_EQ(m_view->Layout().m_pTickList.data(), Panes(BusinessWindowType::TickListView).front());
    ASSERT_EQ(Panes(BusinessWindowType::ToolsView).size(), 1u);
    IBusinessWnd* strip = Panes(BusinessWindowType::ToolsView).front();
    EXPECT_EQ(m_view->ToolStrip(), strip);
    EXPECT_NE(m_view->GetToolStripWindow(), nullptr);
    EXPECT_NE(ActiveBusinessWnd(), nullptr);
    // The side panes keep their sizes when the view does not, and the quote
    // list's bar is there to drag.
    m_view->resize(1200, 700);
    EXPECT_EQ(strip->height(), 3);
    EXPECT_EQ(Panes(BusinessWindowType::TickListView).front()->width(), 300);
    EXPECT_EQ(Panes(BusinessWindowType::QuoteList).front()->width(), CMainView::kMinLeftFrameWidth);
    const paint::Rect bar = root->m_rcBar;
    EXPECT_EQ(m_view->Layout().m_pRoot->HitTest((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2), root);
    // The rebuilt page writes a blob that rebuilds it again.
    const std::vector<uint8_t> again = Saved(QStringLiteral("again"));
    ASSERT_EQ(m_view->LoadLayout(again.data(), int(again.size())), 1);
    // The view was resized to 1200 by 700 before this second save, so the equal text also shows
    // that a resize leaves the stored ratios as they were.
    EXPECT_EQ(Describe(), expected);
}

TEST_F(LayoutStorageTest, AMaximisedPaneComesBackMaximisedWithTheTreeHidden)
{
    IChartViewWnd* chart = ChartPage();
    ASSERT_NE(chart, nullptr);
    Command(page_cmd::SplitVertical, chart);
    Command(page_cmd::Maximize, chart);
    ASSERT_EQ(m_view->MaxWnd(), chart);
    const std::vector<uint8_t> blob = Saved();

    ASSERT_EQ(m_view->LoadLayout(blob.data(), int(blob.size())), 1);
    IBusinessWnd* max = m_view->MaxWnd();
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->GetType(), BusinessWindowType::ChartView);
    EXPECT_EQ(max->m_bMaximized, 1);
    EXPECT_TRUE(max->isVisible());
    for (IBusinessWnd* pane : AllPanes())
        EXPECT_EQ(pane->isVisible(), pane == max);
}

TEST_F(LayoutStorageTest, DamagedBlobsAreRefusedWhole)
{
    View(1600, 900).InitDefaultPage();
    const std::vector<uint8_t> good = Saved();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    // Each shorter prefix of a good blob is a case, from 0 bytes to one byte short; the whole blob
    // is left out, as it is valid.
    for (size_t n = 0; n < good.size(); ++n)
        cases.emplace_back("cut at " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    std::vector<uint8_t> b = good;
    b[0] = 7;
    cases.emplace_back("marker 7", b);
    b = good;
    // The root separator takes bytes 0 to 40 and its first child follows at once, so 41 is that
    // leaf's marker and 42 the start of its parameters. A total of 10 is less than even the 24
    // bytes of an empty pane's parameters.
    PutI32(b, 41 + 1 + PageParam::kTotalSize, 10);  // the quote list, first leaf
    cases.emplace_back("total size 10", b);
    b = good;
    // The parameters start at 42, so a size equal to that of the whole blob runs 42 bytes past its
    // end.
    PutI32(b, 41 + 1 + PageParam::kTotalSize, int32_t(good.size()));
    cases.emplace_back("total size past the end", b);
    b = good;
    PutI32(b, 21, 4);
    cases.emplace_back("direction 4", b);
    b = good;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(b.data() + 25, &nan, 8);
    cases.emplace_back("ratio not finite", b);
    // Ratios and rectangles that turn into pixels beyond an int.
    for (double ratio : {1e12, -0.5, 1.0000001}) {
        b = good;
        std::memcpy(b.data() + 25, &ratio, 8);
        cases.emplace_back("ratio " + std::to_string(ratio), b);
    }
    b = good;
    PutI32(b, 13, std::numeric_limits<int32_t>::max());
    cases.emplace_back("right edge at the int limit", b);
    std::vector<uint8_t> nested;
    // Each record has the marker 0 and so opens another level, with no leaf to close it. The 41000
    // bytes nest 1000 deep, far past the 32 levels accepted further down.
    for (int i = 0; i < 1000; ++i) {
        std::vector<uint8_t> bar(41, 0);
        PutI32(bar, 21, 1);
        nested.insert(nested.end(), bar.begin(), bar.end());
    }
    cases.emplace_back("1000 nested separators", nested);

    for (const auto& [what, blob] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        EXPECT_FALSE(layout_blob::Parse(blob, &error).has_value());
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(m_view->LoadLayout(blob.data(), int(blob.size()), QStringLiteral("bad")), 0);
        // A refused load leaves no page at all, not the one shown before, so a caller has to put
        // up another page itself.
        EXPECT_EQ(m_view->PageRoot(), nullptr);
        EXPECT_EQ(m_view->MaxWnd(), nullptr);
    }
    // Thirty-two levels are read; the depth limit is one level past them.
    std::vector<uint8_t> deep;
    // Builds a leaf of the empty kind, 0: the marker 1 and 24 parameter bytes that are zero except
    // for the two sizes. LoadLayout can make real panes from these.
    auto leaf = [](std::vector<uint8_t>& out) {
        std::vector<uint8_t> rec(25, 0);
        rec[0] = 1;
        PutI32(rec, 1 + PageParam::kBaseSize, 24);
        PutI32(rec, 1 + PageParam::kTotalSize, 24);
        out.insert(out.end(), rec.begin(), rec.end());
    };
    // In pre-order each separator's first child is the next separator. The innermost takes the
    // first two leaves and each of the 31 around it one more: 2 + 31 = 33 leaves, 65 nodes and 32
    // * 41 + 33 * 25 = 2137 bytes. The child numbers at 33 and 37 stay 0 and the blob is still
    // accepted, so it is the order of the records that makes the tree.
    for (int i = 0; i < 32; ++i) {
        std::vector<uint8_t> bar(41, 0);
        const double half = 0.5;
        std::memcpy(bar.data() + 25, &half, 8);
        deep.insert(deep.end(), bar.begin(), bar.end());
    }
    for (int i = 0; i < 33; ++i)
        leaf(deep);
    std::optional<layout_blob::Parsed> parsed = layout_blob::Parse(deep);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->nodes.size(), 65u);
    EXPECT_EQ(parsed->consumed, int(deep.size()));
    EXPECT_EQ(m_view->LoadLayout(deep.data(), int(deep.size())), 1);
    EXPECT_EQ(AllPanes().size(), 33u);
}

namespace {

// Records the texts sent to the status bar.
class StatusRecorder : public platform::MessageWindow<QWidget> {
public:
    // The payload is cast to a string only for this one message, as the pointer itself does not
    // tell its type. The text is copied, so it does not depend on how long the payload lives.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == CMainView::kStatusTextMessage && m.payload)
            texts << static_cast<platform::ValuePayload<QString>*>(m.payload)->value;
        return 0;
    }
    QStringList texts;
};

}  // namespace

TEST_F(LayoutStorageTest, TheLastPageAndTheListSurviveARestartInTheLocalStore)
{
    // Swaps the in-memory store for the real one, as the pages have to outlast a released
    // instance. Saved() cannot be used here, since it looks in m_store.
    CClientStore* store = CClientStore::GetInstance();
    ASSERT_NE(store->OpenDb(QStringLiteral("pageuser")), 0) << store->LastError().toStdString();
    SetConfigStore(store);
    StatusRecorder status;

    GetUserUsageHabit()->m_nChartMode = 1;
    View(1600, 900).InitDefaultPage();
    const QStringList page = Describe();
    int size = 0;
    // The number before size marks the layout that RestoreLastPage is to open: 1 for the latest
    // page, 0 for the one-pane page.
    ASSERT_EQ(m_view->SaveLayout(CMainView::LatestPageName(), 0, 1, size), 1);
    m_view->BuildEmptyPage();
    ASSERT_EQ(m_view->SaveLayout(QStringLiteral("one pane"), 1, 0, size), 1);
    // The view goes before the store is released, because a view writes its layout list back when
    // it is destroyed.
    m_view.reset();
    CClientStore::ReleaseInstance();

    store = CClientStore::GetInstance();
    ASSERT_NE(store->OpenDb(QStringLiteral("pageuser")), 0);
    SetConfigStore(store);
    View(1600, 900).SetStatusTarget(&status);
    m_view->LoadLayoutList();
    ASSERT_EQ(m_view->LayoutList().size(), 2u);
    // The latest page is listed under its text from the language table. An unknown name gives the
    // size of the list, here 2, and not a negative number.
    EXPECT_EQ(m_view->GetLayoutOrdinal(LoadLangString(CMainView::kTextLatestPage)), 0);
    EXPECT_EQ(m_view->GetLayoutOrdinal(QStringLiteral("one pane")), 1);
    EXPECT_EQ(m_view->GetLayoutOrdinal(QStringLiteral("none")), 2);
    m_view->RestoreLastPage();
    EXPECT_EQ(Describe(), page);
    EXPECT_EQ(Panes(BusinessWindowType::TickListView).size(), 1u);
    EXPECT_EQ(status.texts, QStringList{CMainView::LatestPageName()});

    // The current mark moves and is written back when the view goes.
    EXPECT_EQ(m_view->MarkCurrentLayout(QStringLiteral("one pane")), 1);
    m_view.reset();
    View().SetStatusTarget(&status);
    m_view->LoadLayoutList();
    m_view->RestoreLastPage();
    EXPECT_EQ(Describe(), QStringList{QStringLiteral("pane 0 code 0 max 0")});
    EXPECT_EQ(status.texts.last(), QStringLiteral("one pane"));
    m_view.reset();
    SetConfigStore(nullptr);
    store->CloseDb();
    CClientStore::ReleaseInstance();
}

TEST_F(LayoutStorageTest, WithoutAStoredPageTheBuiltInPageAndTheDefaultNameShow)
{
    StatusRecorder status;
    const QString defaultName = CTextRes::GetInstance()->LoadStringW(CMainView::kTextDefaultPage, 1);
    EXPECT_FALSE(defaultName.isEmpty());
    GetUserUsageHabit()->m_nChartMode = 0;
    View(1600, 900).SetStatusTarget(&status);
    m_view->RestoreLastPage();
    EXPECT_EQ(Panes(BusinessWindowType::QuoteList).size(), 1u);
    EXPECT_EQ(Panes(BusinessWindowType::TickListView).size(), 1u);
    EXPECT_EQ(status.texts, QStringList{defaultName});

    // A stored default blob wins over the built-in page.
    m_view->BuildEmptyPage();
    // Saved() also leaves the blob under "p", but no list entry names it, so the page below can
    // only come from defaultLayout.
    m_store.defaultLayout = Saved();
    m_view->RestoreLastPage();
    EXPECT_EQ(Describe(), QStringList{QStringLiteral("pane 0 code 0 max 0")});

    // A damaged current layout gives the built-in page.
    m_store.entries = {_LayoutInfo{QStringLiteral("broken"), 0, 1}};
    // The marker 0 announces a separator of 41 bytes and only 3 are there, so the reader refuses
    // it. The status bar still names the layout that was asked for.
    m_store.blobs[QStringLiteral("broken")] = {0, 1, 2};
    m_view->LoadLayoutList();
    m_view->RestoreLastPage();
    EXPECT_EQ(Panes(BusinessWindowType::QuoteList).size(), 1u);
    EXPECT_EQ(status.texts.last(), QStringLiteral("broken"));
}

TEST_F(LayoutStorageTest, APageWhoseWindowsAreGoneOrWhoseSizesAreOutOfRangeGivesTheBuiltInPageAndOneLogLine)
{
    QDir().mkpath(platform::DataPath(QStringLiteral("log")));
    SetLogFileName(QStringLiteral("layout.txt"));
    const int level = GetLogLevel();
    SetLogLevel(1);
    const auto log = [] {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    GetUserUsageHabit()->m_nChartMode = 0;
    View(1600, 900).InitDefaultPage();
    const std::vector<uint8_t> good = Saved();
    // The kind is the first field of the parameters. The offset is a compile-time constant, so the
    // lambdas below can use it without a capture.
    const size_t quoteKind = 41 + 1;  // the first leaf's record
    const struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"a pane of a kind that no longer exists", [](auto& b) { PutI32(b, quoteKind, 7); }, "kind 7"},
        {"a ratio above 1", [](auto& b) { const double r = 1.5; std::memcpy(b.data() + 25, &r, 8); }, "ratio"},
        {"a ratio of 0", [](auto& b) { const double r = 0; std::memcpy(b.data() + 25, &r, 8); }, "ratio"},
        {"a rectangle past any screen", [](auto& b) { PutI32(b, 13, 1 << 30); }, "rectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> blob = good;
        c.damage(blob);
        m_store.entries = {_LayoutInfo{QStringLiteral("gone"), 0, 1}};
        m_store.blobs[QStringLiteral("gone")] = blob;
        // The empty pane is put up first so that a restore that does nothing is noticed: the check
        // for no Empty panes would then fail.
        m_view->BuildEmptyPage();
        m_view->LoadLayoutList();
        // Each case starts without a log file, so the one refusal counted below is its own.
        QFile::remove(GetLogFilePath());
        m_view->RestoreLastPage();
        EXPECT_EQ(Panes(BusinessWindowType::QuoteList).size(), 1u);
        EXPECT_EQ(Panes(BusinessWindowType::TickListView).size(), 1u);
        EXPECT_EQ(Panes(BusinessWindowType::Empty).size(), 0u);
        const QStringList refusals = log().split(QLatin1Char('\n')).filter(QStringLiteral("refused"));
        ASSERT_EQ(refusals.size(), 1) << log().toStdString();
        EXPECT_TRUE(refusals[0].contains(QStringLiteral("\"gone\""))) << refusals[0].toStdString();
        EXPECT_TRUE(refusals[0].contains(QLatin1String(c.reason))) << refusals[0].toStdString();
    }
    SetLogLevel(level);
}

TEST_F(LayoutStorageTest, AFailedSaveKeepsThePageStoredBefore)
{
    View(1600, 900).InitDefaultPage();
    const std::vector<uint8_t> before = Saved(CMainView::LatestPageName());
    m_store.failSaves = true;
    m_view->BuildEmptyPage();
    int size = 0;
    EXPECT_EQ(m_view->SaveLayout(CMainView::LatestPageName(), 0, 1, size), 0);
    EXPECT_EQ(m_store.blobs[CMainView::LatestPageName()], before);
}

namespace {

// Answers every question with the button it was given.
class AnsweringMessageBox : public IMessageBoxService {
public:
    explicit AnsweringMessageBox(int answer) : m_answer(answer) {}
    int DoModal(const QString& text, const QString& caption, uint32_t style, QWidget*, const QString&,
                const QString&) override
    {
        asked << text + QLatin1Char('|') + caption + QLatin1Char('|') + QString::number(style);
        return m_answer;
    }
    QStringList asked;

private:
    int m_answer;
};

}  // namespace

TEST_F(LayoutStorageTest, LayoutCommandsResetCreateAndOpenTheManager)
{
    PlaceholderShellDialogs dialogs;
    SetShellDialogs(&dialogs);
    StatusRecorder status;
    CommandTable table;
    GetUserUsageHabit()->m_nChartMode = 0;
    View(1600, 900).SetStatusTarget(&status);
    m_view->RegisterCommands(table);

    ASSERT_TRUE(table.Run(CMainView::kCmdNewLayout));
    EXPECT_EQ(Describe(), QStringList{QStringLiteral("pane 0 code 0 max 0")});
    EXPECT_EQ(status.texts.last(), LoadLangString(CMainView::kTextNewPage));
    EXPECT_EQ(m_view->m_bPageModified, 1);

    // A changed page is offered for saving first; Yes opens the manager to save.
    struct Case {
        int command;
        int answer;
        int textId;
        size_t quoteLists, tickLists;
    };
    // The answer 6 is Yes and opens the manager, 7 does not; the reset goes ahead after both. The
    // second built-in page differs in having no tick list.
    const Case cases[] = {{CMainView::kCmdResetLayout, 6, CMainView::kTextDefaultPage, 1, 1},
                          {CMainView::kCmdResetLayout2, 7, CMainView::kTextDefaultPage2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        AnsweringMessageBox box(c.answer);
        GetAppServices().messageBox = &box;
        dialogs.calls.clear();
        m_view->m_bPageModified = 1;
        ASSERT_TRUE(table.Run(c.command));
        EXPECT_EQ(box.asked, QStringList{LoadLangString(CMainView::kTextAskSave) + QLatin1Char('|') +
                                         LoadLangString(CMainView::kTextAskSaveCaption) + QStringLiteral("|36")});
        ASSERT_EQ(dialogs.calls.size(), c.answer == 6 ? 1u : 0u);
        if (c.answer == 6) {
            EXPECT_TRUE(dialogs.calls[0].saveAfterQuestion);
        }
        EXPECT_EQ(m_view->m_bPageModified, 0);
        EXPECT_EQ(Panes(BusinessWindowType::QuoteList).size(), c.quoteLists);
        EXPECT_EQ(Panes(BusinessWindowType::TickListView).size(), c.tickLists);
        EXPECT_EQ(status.texts.last(), CTextRes::GetInstance()->LoadStringW(c.textId, 1));
        // Unchanged, nothing is asked.
        ASSERT_TRUE(table.Run(c.command));
        // The first run has cleared m_bPageModified, so the second asks nothing and the count
        // stays at 1.
        EXPECT_EQ(box.asked.size(), 1);
        // The local box ends with this pass of the loop, so the shared pointer goes back to the
        // fixture's own box first.
        GetAppServices().messageBox = &m_box;
    }

    dialogs.calls.clear();
    ASSERT_TRUE(table.Run(CMainView::kCmdManageLayouts));
    ASSERT_TRUE(table.Run(CMainView::kCmdManageLayouts2));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(dialogs.calls[0].firstMode);
    EXPECT_FALSE(dialogs.calls[1].firstMode);
    EXPECT_EQ(dialogs.calls[0].view, m_view.get());

    // A layouts-menu entry opens its stored page; the next-layout counter
    // walks the list, opening each, and starts again past its end.
    m_view->InitDefaultPage();
    const QStringList builtIn = Describe();
    const std::vector<uint8_t> blobA = Saved(QStringLiteral("a"));
    ASSERT_TRUE(m_view->LoadLayout(blobA.data(), int(blobA.size())));
    const QStringList pageA = Describe();
    m_view->BuildEmptyPage();
    Saved(QStringLiteral("b"));
    const QStringList pageB = Describe();
    ASSERT_NE(pageA, pageB);
    m_view->SetLayoutList({{QStringLiteral("a"), 0, 0}, {QStringLiteral("b"), 1, 0}});
    ASSERT_TRUE(table.Run(CMainView::kCmdFirstLayout));
    EXPECT_EQ(Describe(), pageA);
    EXPECT_EQ(status.texts.last(), QStringLiteral("a"));
    ASSERT_TRUE(table.Run(CMainView::kCmdFirstLayout + 1));
    EXPECT_EQ(Describe(), pageB);
    EXPECT_EQ(status.texts.last(), QStringLiteral("b"));
    std::vector<int> counters;
    QStringList shown;
    // Four steps over two entries: the counter 40001 opens a, 40002 opens b, and then it starts
    // again at 40001.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(table.Run(platform::cmd::NextLayout));
        counters.push_back(m_view->m_nLayoutCounter);
        shown << status.texts.last();
        EXPECT_EQ(Describe(), i % 2 ? pageB : pageA);
    }
    EXPECT_EQ(counters, (std::vector<int>{40001, 40002, 40001, 40002}));
    EXPECT_EQ(shown, (QStringList{"a", "b", "a", "b"}));
    // Past the list nothing changes; a listed page no longer stored gives the built-in page.
    ASSERT_TRUE(table.Run(40003));
    EXPECT_EQ(Describe(), pageB);
    // Only the blob goes; the list still names a, so the command has an entry to open but no page
    // behind it.
    m_store.blobs.erase(QStringLiteral("a"));
    ASSERT_TRUE(table.Run(CMainView::kCmdFirstLayout));
    EXPECT_EQ(Describe(), builtIn);
    SetShellDialogs(nullptr);
}
