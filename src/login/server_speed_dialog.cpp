/*
 * Shows the market-data and trade servers in two grids, has a library measure them and hands the
 * ticked ones to the login. OnInitDialog builds the controls, loads the lists and starts both
 * tests; the library reports each finished test by a window message, and OnTestResult then
 * collects the figures and fills the rows. Group 0 is market data and group 1 is trade throughout.
 * A row finds its server through an index in the data of its check cell, which keeps working after
 * sorting, and the data of its rating cell says whether the server may be chosen.
 */
#include "login/server_speed_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/gui/shared_draw/grid_public.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "libs/speedtest/speed_test_servers.h"
#include "login/login_dialog.h"
#include "login/login_windows.h"
#include "login/trade_draw.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "ui/controls/png_button.h"
#include "ui/grid/grid_ctrl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <list>

namespace {

// Module texts.
constexpr int kSpeedTextServer = 50318;
constexpr int kSpeedTextLoss = 50319;
constexpr int kSpeedTextDelay = 50320;
constexpr int kSpeedTextTitle = 50321;
constexpr int kSpeedTextTesting = 50323;
constexpr int kSpeedTextStart = 50324;
constexpr int kSpeedTextMarketRow = 50325;
constexpr int kSpeedTextTradeRow = 50326;
constexpr int kSpeedTextNoAnswer = 50327;
constexpr int kSpeedTextCaption = 50328;
constexpr int kSpeedTextReturn = 50330;
constexpr int kSpeedTextRating = 50332;
constexpr int kSpeedTextUseSelected = 50334;
constexpr int kSpeedTextInUse = 50335;
constexpr int kSpeedTextNoChoice = 50343;
constexpr int kSpeedTextUnusable = 50345;
constexpr int kSpeedTextSourceDown = 50350;  // "data source down"

// Delay classes: upper bound (exclusive) and text.
constexpr struct {
    // The bounds must rise, because the first one above the delay wins: 49 ms gets the first text
    // and 50 ms already the second.
    uint32_t below;
    int text;
} kSpeedRatings[] = {{50, 50336}, {150, 50337}, {300, 50338}, {500, 50339}, {kSpeedTestNoAnswerMs, 50340}};

// In column order: check box, server, delay, loss, rating. Together they take 503 pixels of the
// 519 a grid has at the dialog's starting width.
constexpr int kSpeedColumnWidths[] = {25, 120, 120, 120, 118};
constexpr int kSpeedRowHeight = 25;
constexpr int kSortText = 1, kSortInteger = 2, kSortReal = 3;  // the grid's sort kinds
const QString kSpeedNoResult = QStringLiteral("---");

int SpeedTestKindOf(int group) { return group == 0 ? kSpeedTestMarketServers : kSpeedTestTradeServers; }

// Hosts must match as exact text. Ports are compared by their low 16 bits, so a port stored as -1
// equals 65535.
bool SameSpeedServer(const QString& hostA, int portA, const QString& hostB, int portB)
{
    return hostA == hostB && static_cast<uint16_t>(portA) == static_cast<uint16_t>(portB);
}

QColor SpeedSkinColour(int id) { return platform::ToQColor(GetColorManager()->GetColor(id)); }

}  // namespace

// The text for the loss column rounds down, except that a loss under one percent shows as 1 rather
// than 0. So 1 lost of 300 gives "1" and 2 of 3 gives "66". No loss gives "0" even when nothing
// was sent.
QString ServerSpeedLossText(uint32_t lostCount, uint32_t sentCount)
{
    if (lostCount == 0)
        return QStringLiteral("0");
    const double p = sentCount == 0 ? 100.0 : static_cast<double>(lostCount) / sentCount * 100.0;
    if (p < 1.0)
        return QStringLiteral("1");
    return QString::number(static_cast<int64_t>(p));
}

// Used for ordering, not display, so small losses are not raised: 1 of 300 gives 0 here. Nothing
// sent counts as a full loss, which also covers the -1 of a server without a result.
int ServerSpeedLossPercent(int64_t lostCount, int64_t sentCount)
{
    if (sentCount <= 0)
        return 100;
    return static_cast<int>(static_cast<double>(std::max<int64_t>(lostCount, 0)) / sentCount * 100.0);
}

// A delay at or above the last bound gets the no-answer text and is not usable. `usable` may be
// null when only the text is wanted.
int ServerSpeedRatingText(uint32_t delayMs, bool* usable)
{
    for (const auto& r : kSpeedRatings) {
        if (delayMs < r.below) {
            if (usable)
                *usable = true;
            return r.text;
        }
    }
    if (usable)
        *usable = false;
    return kSpeedTextNoAnswer;
}

CDlgTestServerSpeed::CDlgTestServerSpeed(ITestServerPerformance* library)
    : platform::MessageWindow<QDialog>(nullptr), m_library(library)
{
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    m_useMarket = [](const QString& host, int port) {
        // Looked up when the choice is applied, not when the dialog is made, so the handler does
        // nothing if there are no login windows by then.
        if (CLoginWindows* windows = GetLoginWindows())
            windows->GetLoginDlg()->UseChosenMarketServer(host, port);
    };
    m_useTrade = [](const QString& host, int port) { UseChosenTradeServer(host, port); };
    resize(531, 420);
}

CDlgTestServerSpeed::~CDlgTestServerSpeed()
{
    // Uninit is called for a library passed in as well, but only one that the dialog obtained
    // itself is released. It must happen here because the library was given this dialog as its
    // window to notify.
    if (m_library) {
        m_library->Uninit();
        if (m_ownLibrary)
            ReleaseTestServerPerformanceInterface(m_library);
        m_library = nullptr;
    }
}

// Replaces both default handlers at once; an empty one makes OnUseSelected skip that group.
void CDlgTestServerSpeed::SetChosenServerHandlers(ChosenServerHandler market, ChosenServerHandler trade)
{
    m_useMarket = std::move(market);
    m_useTrade = std::move(trade);
}

// The text is passed as an argument and not as the format, so a '%' in it is printed as it stands.
void CDlgTestServerSpeed::OnSpeedTestLog(int level, const char* text) { WriteLog(level, "%s", text); }

void CDlgTestServerSpeed::OnInitDialog()
{
    // DoModal calls this each time, so the guard keeps a second call from creating the controls
    // and starting the tests again.
    if (m_initialised)
        return;
    m_initialised = true;
    setWindowTitle(LoadLangString(kSpeedTextCaption));
    setFont(m_font);
    const struct {
        CPngButtonEx** button;
        int text, id;
        uint32_t message;
    } buttons[] = {{&m_pStart, kSpeedTextStart, kStartButtonId, kStartMessage},
                   {&m_pUseSelected, kSpeedTextUseSelected, kUseSelectedButtonId, kUseSelectedMessage},
                   {&m_pReturn, kSpeedTextReturn, kReturnButtonId, kReturnMessage}};
    for (const auto& b : buttons) {
        *b.button = new CPngButtonEx(this);
        (*b.button)->Create(LoadLangString(b.text), QRect(), this, b.id, b.message);
        ApplyPngButtonSkin(&m_font, *b.button);
    }
    for (int g = 0; g < kGroups; ++g)
        CreateGrid(g);
    Layout();

    // A library given to the constructor is kept and stays the caller's. Otherwise one is fetched
    // here, and `m_ownLibrary` notes that the destructor must release it.
    if (!m_library) {
        m_library = GetTestServerPerformanceInterface(this);
        m_ownLibrary = m_library != nullptr;
    }
    if (m_library) {
        m_library->Init();
        // Must be set before the tests start: this message is the only way OnTestResult learns
        // that one has finished.
        m_library->SetNotifyWindow(this, kTestResultMessage);
        m_library->StopTest();
        m_library->SetTestOption(1);
    }
    // Comes before the tests because it also tells the library the user name, which selects the
    // trade servers to measure.
    LoadServerLists();
    // Both tests are started without waiting for each other, and their results may come in either
    // order.
    StartTest(0);
    StartTest(1);
}

int CDlgTestServerSpeed::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlgTestServerSpeed::CreateGrid(int group)
{
    // The grid resources are shared, so they are created and their images loaded only if no one
    // has done so yet.
    CGridPublic* res = GetGridPublic() ? GetGridPublic() : CreateGridPublic();
    if (res->CheckBoxStrip().isNull())
        res->LoadResources();
    auto* grid = new CGridCtrl(0, 0, 0, 0);
    // The group is coded into the control id; OnWindowMessage subtracts kMarketGridId to get it
    // back.
    grid->Create(QRect(), this, kMarketGridId + group);
    m_groups[group].grid = grid;
    res->ApplyGridStyle({QString(), LoadLangString(kSpeedTextServer), LoadLangString(kSpeedTextDelay),
                         LoadLangString(kSpeedTextLoss), LoadLangString(kSpeedTextRating)},
                        grid);
    grid->SetRowHeight(0, CGridPublic::kHeaderRowHeight);
    CColorManager* colours = GetColorManager();
    // Runs through the four default cells: bit 1 of `i` picks the fixed row and bit 0 is the
    // second flag. So 0 and 1 get row colours, 2 and 3 header colours.
    for (int i = 0; i < 4; ++i) {
        const bool fixedRow = i & 2;
        CGridDefaultCell* cell = grid->GetDefaultCell(fixedRow, i & 1);
        cell->SetBackClr(colours->GetColor(fixedRow ? CLR_GRID_HEAD_BACK : CLR_GRID_ROW_BACK));
        cell->SetTextClr(colours->GetColor(fixedRow ? CLR_GRID_HEAD_TEXT : CLR_GRID_TEXT));
        cell->SetSelBackClr(colours->GetColor(CLR_GRID_SELECT_BACK));
    }
    grid->m_crGridLineColour = colours->GetColor(CLR_GRID_LINE);
    grid->m_crFixedLineColour = colours->GetColor(CLR_GRID_LINE);
    grid->SetGridFont(GetTradeDraw()->GetLogFont(CTradeDraw::kDefaultFont));
    grid->AutoSizeColumns();
    // CompareRows reads these kinds back to choose how two cells are compared.
    grid->SetColumnSortType(kColServer, kSortText);
    grid->SetColumnSortType(kColDelay, kSortReal);
    grid->SetColumnSortType(kColLoss, kSortInteger);
    grid->SetCheckColumn(kColCheck);
    // One comparison serves both grids, so the group is captured to find the right server list.
    grid->SetCompareFunction([this, group](const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM) {
        return CompareRows(group, a, b);
    });
    grid->SortItems(kColDelay, true);
    // Set after AutoSizeColumns, so these widths win. The loop stops at the shorter of the grid's
    // columns and the five widths.
    for (int c = 0; c < grid->GetColumnCount() && c < 5; ++c)
        grid->SetColumnWidth(c, kSpeedColumnWidths[c]);
}

// Rows and server lists are emptied and refilled together, because each row stores a position in
// its group's list.
void CDlgTestServerSpeed::LoadServerLists()
{
    for (TestSvrSpeed_Group& group : m_groups) {
        if (group.grid)
            group.grid->DeleteNonFixedRows();
        group.servers.clear();
    }
    CConfig* config = GetConfig();
    const bool demo = config->m_bDemo != 0;
    // The rows and the library read the same list: the user's trade servers
    // when the user has a list of their own.
    const QString user = config->GetUserName();
    if (m_library)
        m_library->SetUserName(user);
    for (int g = 0; g < kGroups; ++g) {
        const int kind = SpeedTestKindOf(g);
        // Only the trade list is read for the user; the market-data list is the same for everyone
        // in the environment.
        for (const SpeedTestServer& s : ReadSpeedTestServers(kind, demo, kind == kSpeedTestTradeServers ? user : QString(), 0))
            m_groups[g].servers.push_back({s.host, s.port});
    }
    for (int g = 0; g < kGroups; ++g) {
        CGridCtrl* grid = m_groups[g].grid;
        if (!grid)
            continue;
        // Runs after the list is complete; `i` is the position that the row will remember.
        for (int i = 0; i < static_cast<int>(m_groups[g].servers.size()); ++i)
            FillRow(g, grid->InsertRow(QString()), i);
        grid->ResetScrollBars();
        grid->update();
    }
}

void CDlgTestServerSpeed::FillRow(int group, int row, int index)
{
    CGridCtrl* grid = m_groups[group].grid;
    // A negative row means that the grid could not insert one, and the server then stays without a
    // row.
    if (row < 0)
        return;
    grid->SetRowHeight(row, kSpeedRowHeight);
    if (CGridCellBase* check = grid->GetCell(row, kColCheck)) {
        check->SetCheckBox(true);
        check->SetStateFlag(GVIS_CHECKED, false);
    }
    // The link from row to server. Row numbers change with sorting, so later code must read this
    // index instead of counting rows.
    grid->SetItemData(row, kColCheck, index);
    const int label = group == 0 ? kSpeedTextMarketRow : kSpeedTextTradeRow;
    // Numbered by the row at insertion, so the first server under a single header row gets 1. The
    // number is cell text and stays with its server when sorting moves it.
    grid->SetItemText(row, kColServer, LoadLangString(label) + QString::number(row));
    for (int c : {kColDelay, kColLoss, kColRating})
        grid->SetItemText(row, c, kSpeedNoResult);
    CColorManager* colours = GetColorManager();
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        grid->SetItemBkColour(row, c, colours->GetColor(CLR_GRID_ROW_BACK));
        grid->SetItemFgColour(row, c, colours->GetColor(CLR_GRID_TEXT));
        grid->SetItemSelectedBkColour(row, c, colours->GetColor(CLR_GRID_SELECT_BACK));
    }
}

// Clears the old figures of one group and asks the library for new ones. It returns before the
// test ends; OnTestResult completes the work.
void CDlgTestServerSpeed::StartTest(int group)
{
    if (group < 0 || group >= kGroups)
        return;
    TestSvrSpeed_Group& g = m_groups[group];
    if (g.grid) {
        for (int r = g.grid->GetFixedRowCount(); r < g.grid->GetRowCount(); ++r) {
            for (int c : {kColDelay, kColLoss, kColRating})
                g.grid->SetItemText(r, c, kSpeedNoResult);
            // Marks the row as not usable, so OnUseSelected refuses it until a new result arrives.
            g.grid->SetItemData(r, kColRating, 0);
        }
        g.grid->Redraw();
    }
    g.testing = 1;
    if (m_pStart) {
        m_pStart->setWindowTitle(LoadLangString(kSpeedTextTesting));
        // One button serves both groups, so it stays disabled until neither is testing.
        m_pStart->EnableButton(false);
    }
    if (m_library) {
        m_library->SetServerIndex(0);
        // The environment is read at each start, not remembered from when the dialog opened.
        m_library->SetDemo(GetConfig()->m_bDemo ? 1 : 0);
        // Starting and collecting share one call. The list is only filled when collecting, so an
        // empty one is passed here.
        std::list<ServerSpeedResult> none;
        m_library->TestServers(kSpeedTestStart, SpeedTestKindOf(group), none);
    }
}

// A group still being tested is left alone, so its running test is not started twice.
void CDlgTestServerSpeed::StartIdleTests()
{
    for (int g = 0; g < kGroups; ++g)
        if (m_groups[g].testing == 0)
            StartTest(g);
}

void CDlgTestServerSpeed::OnTestResult(int kind)
{
    // Any kind other than market data is taken as trade.
    const int group = kind == kSpeedTestMarketServers ? 0 : 1;
    TestSvrSpeed_Group& g = m_groups[group];
    g.testing = 0;
    // The first group to finish leaves the button disabled; the second one enables it again.
    if (m_groups[0].testing == 0 && m_groups[1].testing == 0 && m_pStart) {
        m_pStart->setWindowTitle(LoadLangString(kSpeedTextStart));
        m_pStart->EnableButton(true);
    }
    // Stays empty without a library, and then every listed server is shown as not answering.
    std::list<ServerSpeedResult> results;
    if (m_library)
        m_library->TestServers(kSpeedTestCollect, kind, results);
    // Points into `results`, which is not changed afterwards, so it stays valid through the row
    // loop.
    const ServerSpeedResult* current = nullptr;
    for (const ServerSpeedResult& r : results) {
        if (r.current != 0) {
            current = &r;
            break;
        }
    }
    CGridCtrl* grid = g.grid;
    if (!grid)
        return;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        // Set first, so that each way out of this loop body leaves the row unusable unless a good
        // result follows.
        grid->SetItemData(row, kColRating, 0);
        // A negative value turns into a huge one in this cast, so the single bound test below
        // catches both ends.
        const auto index = static_cast<size_t>(grid->GetItemData(row, kColCheck));
        if (index >= g.servers.size())
            continue;
        TestSvrSpeed_Server& server = g.servers[index];
        const auto found = std::find_if(results.begin(), results.end(), [&server](const ServerSpeedResult& r) {
            return SameSpeedServer(r.host, r.port, server.host, server.port);
        });
        if (found == results.end()) {
            grid->SetItemText(row, kColDelay, kSpeedNoResult);
            grid->SetItemText(row, kColLoss, kSpeedNoResult);
            grid->SetItemText(row, kColRating, LoadLangString(kSpeedTextNoAnswer));
            // -1 is the mark by which CompareRows knows a server without a result.
            server.delayMs = server.lostCount = server.sentCount = -1;
            continue;
        }
        const ServerSpeedResult& r = *found;
        grid->SetItemText(row, kColDelay, QString::number(r.delayMs));
        grid->SetItemText(row, kColLoss, ServerSpeedLossText(r.lostCount, r.sentCount));
        bool usable = false;
        QString rating = LoadLangString(ServerSpeedRatingText(r.delayMs, &usable));
        // A market-data server can answer quickly and still have no source behind it. Its delay
        // stays visible, but the rating is replaced and the row cannot be chosen.
        if (kind == kSpeedTestMarketServers && r.connected != 1) {
            rating = LoadLangString(kSpeedTextSourceDown);
            usable = false;
        }
        // The library counts unsigned. Without the limit 4294967295 would turn into -1 and be
        // taken for a server without a result.
        server.delayMs = static_cast<int>(std::min<uint32_t>(r.delayMs, INT_MAX));
        server.lostCount = static_cast<int>(std::min<uint32_t>(r.lostCount, INT_MAX));
        server.sentCount = static_cast<int>(std::min<uint32_t>(r.sentCount, INT_MAX));
        // Adds the in-use text in brackets, only to a usable server that matches the one the
        // library marked as current.
        if (usable && current && SameSpeedServer(current->host, current->port, server.host, server.port))
            rating += QLatin1Char('(') + LoadLangString(kSpeedTextInUse) + QLatin1Char(')');
        grid->SetItemText(row, kColRating, rating);
        grid->SetItemData(row, kColRating, usable ? 1 : 0);
    }
    // Returns the grid to delay order, fastest first, even if the user had sorted it by another
    // column.
    grid->SortItems(kColDelay, true);
    grid->ResetScrollBars();
    grid->update();
}

// Orders two rows by their stored figures where these matter and otherwise by cell content. A
// missing cell, grid or server counts as equal.
int CDlgTestServerSpeed::CompareRows(int group, const CGridCellBase* a, const CGridCellBase* b) const
{
    const TestSvrSpeed_Group& g = m_groups[group];
    if (!a || !b || !g.grid)
        return 0;
    // Cells know only their present row, so the server is found through the index kept in the
    // check cell.
    const auto ia = static_cast<size_t>(g.grid->GetItemData(a->GetRow(), kColCheck));
    const auto ib = static_cast<size_t>(g.grid->GetItemData(b->GetRow(), kColCheck));
    if (ia >= g.servers.size() || ib >= g.servers.size())
        return 0;
    const TestSvrSpeed_Server& sa = g.servers[ia];
    const TestSvrSpeed_Server& sb = g.servers[ib];
    const int column = g.grid->GetSortColumn();
    const bool ascending = g.grid->GetSortAscending();
    // The server column is left out, so sorting by name mixes servers with and without results.
    if (column != kColServer) {
        // Untested servers stay at the bottom in both directions: the grid
        // inverts the answer when it sorts descending.
        const bool untestedA = sa.delayMs == -1, untestedB = sb.delayMs == -1;
        if (untestedA && untestedB)
            return 0;
        // With descending order this gives -1, which the grid turns round to 1, so the row still
        // ends up below.
        if (untestedA)
            return ascending ? 1 : -1;
        if (untestedB)
            return ascending ? -1 : 1;
    }
    // Equal delays are settled by loss: at 40 ms each, 1 of 10 lost (10) comes before 2 of 10
    // (20). Equal loss falls through to the cell comparison.
    if (column == kColDelay && sa.delayMs == sb.delayMs) {
        const int lossA = ServerSpeedLossPercent(sa.lostCount, sa.sentCount);
        const int lossB = ServerSpeedLossPercent(sb.lostCount, sb.sentCount);
        if (lossA != lossB)
            return lossA < lossB ? -1 : 1;
    }
    switch (g.grid->GetColumnSortType(column)) {
    case kSortInteger: return CGridCtrl::CompareCellInteger(a, b, 0);
    case kSortReal: return CGridCtrl::CompareCellFloat(a, b, 0);
    default: return CGridCtrl::CompareCellText(a, b, 0);
    }
}

void CDlgTestServerSpeed::OnGridClick(int group, int row, int col)
{
    CGridCtrl* grid = m_groups[group].grid;
    if (!grid || row <= 0 || col <= 0 || row >= grid->GetRowCount())
        return;
    // A click on the ticked row removes its tick, so a group can be left without a choice.
    if (grid->IsItemChecked(row, kColCheck)) {
        grid->SetItemCheck(row, kColCheck, false);
        grid->RedrawCell(row, kColCheck);
        return;
    }
    // The other ticks go first, so a click leaves at most one per grid; ChosenRow returns the
    // first it finds.
    for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
        grid->SetItemCheck(r, kColCheck, false);
    grid->SetItemCheck(row, kColCheck, true);
    grid->RedrawColumn(kColCheck);
}

void CDlgTestServerSpeed::OnGridDblClick(int group, int row, int col)
{
    CGridCtrl* grid = m_groups[group].grid;
    if (!grid || row != 0 || col <= 0)
        return;
    // Sorts again by the column and direction the grid already holds; `col` only has to be inside
    // the data columns.
    grid->SortItems(grid->GetSortColumn(), grid->GetSortAscending());
    grid->update();
}

// 0 stands for no choice, which is possible because row 0 is the header.
int CDlgTestServerSpeed::ChosenRow(int group) const
{
    const CGridCtrl* grid = m_groups[group].grid;
    if (!grid)
        return 0;
    for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
        if (grid->IsItemChecked(r, kColCheck))
            return r;
    return 0;
}

void CDlgTestServerSpeed::OnUseSelected()
{
    // Read once, so the checks and the handlers below work on the same rows. A nonzero row also
    // proves that the group has a grid.
    const int rows[kGroups] = {ChosenRow(0), ChosenRow(1)};
    if (rows[0] == 0 && rows[1] == 0) {
        ShowMessageBox(LoadLangString(kSpeedTextNoChoice), 0, this);
        return;
    }
    // Both groups are checked before a handler runs. Otherwise an unusable trade server would be
    // refused after the market-data server had already been switched.
    for (int g = 0; g < kGroups; ++g) {
        if (rows[g] != 0 && m_groups[g].grid->GetItemData(rows[g], kColRating) == 0) {
            ShowMessageBox(LoadLangString(kSpeedTextUnusable), 0, this);
            return;
        }
    }
    // The market-data server first, then the trade server.
    const ChosenServerHandler* handlers[kGroups] = {&m_useMarket, &m_useTrade};
    for (int g = 0; g < kGroups; ++g) {
        // One ticked group is enough; the other keeps the server it has.
        if (rows[g] == 0)
            continue;
        const auto index = static_cast<size_t>(m_groups[g].grid->GetItemData(rows[g], kColCheck));
        if (index < m_groups[g].servers.size() && *handlers[g])
            (*handlers[g])(m_groups[g].servers[index].host, m_groups[g].servers[index].port);
    }
    // Closes the dialog only after the handlers have run; the refusals above leave it open for
    // another choice.
    accept();
}

platform::LRESULT CDlgTestServerSpeed::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kStartMessage: StartIdleTests(); return 0;
    case kUseSelectedMessage: OnUseSelected(); return 0;
    case kReturnMessage: reject(); return 0;
    // lParam carries the kind of the finished test, which OnTestResult turns into a group.
    case kTestResultMessage: OnTestResult(static_cast<int>(m.lParam)); return 0;
    case gridmsg::WM_NOTIFY: {
        const auto* record = reinterpret_cast<const GridNotifyRecord*>(m.lParam);
        if (!record)
            return 0;
        // Undoes the id set in CreateGrid; ids outside the two grids are ignored.
        const int group = record->hdr.idFrom - kMarketGridId;
        if (group < 0 || group >= kGroups)
            return 0;
        if (record->hdr.code == gridmsg::NmClick)
            OnGridClick(group, record->iRow, record->iColumn);
        else if (record->hdr.code == gridmsg::NmDblClick)
            OnGridDblClick(group, record->iRow, record->iColumn);
        return 0;
    }
    default: return 0;
    }
}

void CDlgTestServerSpeed::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape do not end the dialog: only its buttons and the close box do.
    switch (e->key()) {
    // QDialog's own handler would press the default button or reject the dialog. Accepting the
    // event also keeps it from going on to a parent.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: e->accept(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// QRect corners are inclusive, hence the -1: at a width of 531 the strip covers x 6 to 524 and y 3
// to 27.
QRect CDlgTestServerSpeed::TitleRect() const { return QRect(QPoint(6, 3), QPoint(width() - 6 - 1, 28 - 1)); }

// At the starting height of 420 the market grid covers y 28 to 182, the trade grid 197 to 375, and
// the buttons start at 386. The null tests matter because a resize can come before OnInitDialog
// has made the controls.
void CDlgTestServerSpeed::Layout()
{
    const int w = width(), h = height();
    // Takes right and bottom as exclusive edges and converts them to QRect's inclusive corners.
    auto rect = [](int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); };
    if (m_groups[0].grid)
        m_groups[0].grid->setGeometry(rect(6, 28, w - 6, (h - 45) / 2 - 5));
    if (m_groups[1].grid)
        m_groups[1].grid->setGeometry(rect(6, (h - 45) / 2 + 10, w - 6, h - 45));
    if (m_pStart)
        m_pStart->setGeometry(10, h - 34, 75, 24);
    if (m_pUseSelected)
        m_pUseSelected->setGeometry(107, h - 34, 90, 24);
    if (m_pReturn)
        m_pReturn->setGeometry(w - 85, h - 34, 75, 24);
}

void CDlgTestServerSpeed::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Layout();
}

void CDlgTestServerSpeed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), SpeedSkinColour(CLR_DIALOG_BACK));
    const QRect title = TitleRect();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath strip;
    // Moved by half a pixel so that the one-pixel outline lies on pixel centres; with antialiasing
    // it would otherwise spread over two rows.
    strip.addRoundedRect(QRectF(title).adjusted(0.5, 0.5, 0.5, 0.5), 1.5, 1.5);
    p.fillPath(strip, QColor(255, 245, 237));
    p.setPen(QPen(QColor(225, 163, 168), 1));
    p.drawPath(strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(255, 100, 112));
    p.setFont(GetTradeDraw()->GetFont(CTradeDraw::kDefaultFont));
    p.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, LoadLangString(kSpeedTextTitle));
}
