// The quote list's tabs: built from the installation's list configuration
// and the account mode, the first list of a new quote list, the remembered
// row per tab and the lookup of a product chosen elsewhere.
#include "quote/view/report_view.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "platform/clock.h"
#include "shell/main_view.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"

#include <algorithm>

namespace {

constexpr int kReportViewFavouritesText = 60066;
constexpr int kReportViewMaxConfiguredLists = 1000;  // a guard against a runaway file
// One value for the whole process, outside any view, so it outlives each quote list. It stays 0
// until SetLastListKey is called, and InitialTabForKey maps 0 to the first tab.
uint32_t g_reportViewLastListKey = 0;

QString ReportViewFavouritesName() { return report_view::FavouritesBlockName(); }

// The classification a list key names (its three low bytes).
uint32_t ReportViewClassKey(int key) { return static_cast<uint32_t>(key) & 0xFFFFFF; }

}  // namespace

namespace report_view {

QString FavouritesBlockName() { return LoadTextRes(kReportViewFavouritesText); }

uint32_t LastListKey() { return g_reportViewLastListKey; }
// Only the classification bytes are kept: 0x1080302 is stored as 0x80302.
void SetLastListKey(uint32_t key) { g_reportViewLastListKey = key & 0xFFFFFF; }

// An account kind of 0 is read as mode 1, the mode in which AccountModeShowsList admits every
// list.
int AccountMode()
{
    const int kind = GetConfig()->m_nAccountKind[2];
    return kind == 0 ? 1 : kind;
}

bool AccountModeShowsList(int mode, int key)
{
    // Tested before the mode, so the favourites tab is admitted even in modes whose switch refuses
    // every list.
    if (key == kFavouritesKey)
        return true;
    switch (mode) {
    case 1: return true;
    case 2: return key != 0x80302 && key != 0x80306;
    case 4: return key != 0x80306;
    default: return false;  // 3, 5 and unknown modes offer favourites only
    }
}

// Takes the tab from the key's lowest byte: 0x80301 gives tab 1, 0x80303 gives tab 2 and 0x80302
// the first tab. A key whose second byte is 0, such as 0x80001, also gives the first. The result
// is not checked against the strip, so the caller has to do that.
int InitialTabForKey(uint32_t lastKey)
{
    const uint32_t first = lastKey & 0xFF;
    const uint32_t second = (lastKey >> 8) & 0xFF;
    if ((lastKey & 0xFFFFFF) == 0 || second == 0)
        return 0;
    return first == 1 ? 1 : first == 3 ? 2 : 0;
}

}  // namespace report_view

TabMemory& CReportView::Memory() { return m_pTabs->m_tabMemory; }

// Grows the three per-tab arrays to cover both index and every tab of the strip: index 0 with six
// tabs gives six entries. They never shrink here, and only the size of row is tested, so all three
// must be resized together. Callers run this before they index Memory().
void CReportView::EnsureMemory(int index)
{
    TabMemory& memory = Memory();
    const size_t need = static_cast<size_t>(std::max(index + 1, m_pTabs->TabCount()));
    if (memory.row.size() < need) {
        memory.row.resize(need, 0);
        memory.code.resize(need, 0);
        memory.visited.resize(need, 0);
    }
}

// Rebuilds the strip from the numbered blockid entries, then hands the same lists to the data and
// trade stores. Numbering starts at 1 and the first missing or zero entry ends the list, so
// entries after a gap are not read.
void CReportView::BuildListTabs()
{
    if (!m_pTabs)
        return;
    // Adding tabs moves the strip to its first tab: the current one is kept.
    const int current = m_pTabs->CurPage();
    m_pTabs->RemoveAllPages();
    CClientConfig* config = GetClientConfig();
    const int mode = report_view::AccountMode();
    std::vector<int32_t> shown;
    for (int n = 1; n <= kReportViewMaxConfiguredLists; ++n) {
        const QString suffix = QString::number(n);
        const int key = config->ReadInt(QStringLiteral("BLOCK"), QStringLiteral("blockid") + suffix, 0);
        if (key == 0)
            break;
        if (key != report_view::kFavouritesKey) {
            if (!report_view::AccountModeShowsList(mode, key))
                continue;
            if (key < 0 || GetData()->FenLei().GetTradableCount(ReportViewClassKey(key)) <= 0)
                continue;
        }
        const QString name = config->GetBlockName(n);
        // The page index counts the tabs shown, while n counts configured entries: if only entry 2
        // is skipped, entry 3 becomes page 1 but still takes its name from GetBlockName(3).
        m_pTabs->AddPage(static_cast<int>(shown.size()), name, key);
        shown.push_back(key);
    }
    // The current tab is kept by position, not by key. A position past the new end falls back to
    // the first tab.
    m_pTabs->SetCurPage(current >= 0 && current < static_cast<int>(shown.size()) ? current : 0);
    GetData()->SetShownLists(shown);
    std::map<int, QuoteListTab> tabs;
    for (const auto& [index, page] : m_pTabs->GetPageMap())
        tabs[index] = QuoteListTab{page.name, page.data, page.key};
    GetTradeData()->SetListTabs(std::move(tabs));
    EnsureMemory(0);
    // Defaults go in only while the block is empty, so favourites already chosen are not mixed
    // with them.
    if (GetData()->ZiXuan().GetCount(ReportViewFavouritesName()) == 0)
        FillDefaultFavourites();
    m_pTabs->update();
}

void CReportView::FillDefaultFavourites()
{
    std::vector<int> codes;
    GetClientConfig()->GetDefaultFavourites(codes);
    if (codes.empty())
        return;
    CZiXuan& zixuan = GetData()->ZiXuan();
    const QString block = ReportViewFavouritesName();
    for (int code : codes)
        zixuan.AddCode(block, code);  // a refused code (block full, unknown) is skipped
    zixuan.SaveToStore();
}

void CReportView::SelectInitialList()
{
    if (!m_pTabs)
        return;
    CClientConfig* config = GetClientConfig();
    if (config->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("add-zixuan"), 0) != 0) {
        // The mask is widened with its sign: -1 means every feature bit.
        const int64_t mask = static_cast<int64_t>(config->GetConfigInt(1));
        CZiXuan& zixuan = GetData()->ZiXuan();
        const QString block = CZiXuan::DefaultBlockName();
        // Both tests matter: a block with content is not added to, and a user who empties it after
        // the first use does not get the symbols back.
        if (zixuan.GetCount(block) == 0 && GetUserUsageHabit()->IsFirstUse()) {
            for (const SymbolInfo& symbol : GetData()->Dict().SymbolsInCodeOrder())
                if (symbol.PassesCompanyTest(mask)) {
                    zixuan.AddCode(block, symbol.codeId);
                    zixuan.SaveToStore();
                }
        }
        // Something tradable in the block selects the last tab. The max keeps the index at 0 on a
        // strip without tabs, where the count less one would be -1.
        m_pTabs->SetCurPage(zixuan.GetTradableCount(block) > 0 ? std::max(m_pTabs->TabCount() - 1, 0) : 0);
    } else {
        const int tab = report_view::InitialTabForKey(report_view::LastListKey());
        // InitialTabForKey can answer 2 on a strip with fewer than three tabs, hence the range
        // test.
        m_pTabs->SetCurPage(tab < m_pTabs->TabCount() ? tab : 0);
        m_pTabs->update();
    }
    FitColumns();
    if (m_nShowType != 0) {
        m_grid.ResetGridTitle(GetColumns());
        RefreshList(nullptr, 1);
    } else if (CurrentKey() != -1 && m_pTiles) {
        m_pTiles->SetList(GetListTradableCount(CurrentTab()), 0, nullptr);
        RefreshRows(1);
        m_pTiles->ReLayout();
    }
}

// Refills the view first and updates the tab's memory after it. A first visit only marks the tab
// as visited; on later visits the remembered code becomes the product selected after the refill.
int CReportView::OnTabChanged(int index)
{
    (void)index;  // the strip has made the tab current already
    const int result = OnShowTypeInner();
    if (CurrentKey() != -1 && m_pTabs) {
        const int current = m_pTabs->CurPage();
        EnsureMemory(current);
        TabMemory& memory = Memory();
        if (memory.visited[static_cast<size_t>(current)])
            memory.code[static_cast<size_t>(current)] = SelectedCode();
        memory.visited[static_cast<size_t>(current)] = 1;
    }
    return result;
}

void CReportView::OnTabKey() { OnTabKeyAt(platform::TickCount()); }

void CReportView::OnTabKeyAt(uint32_t now)
{
    if (!m_pTabs || m_pTabs->TabCount() == 0)
        return;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks. A press inside the guard time is dropped and does not restart it.
    if (m_dwLastTabKey != 0 && now - m_dwLastTabKey < static_cast<uint32_t>(report_view::kTabKeyGuardMs))
        return;
    // 0 stands for no press yet, so a press at tick 0 is stored as 1.
    m_dwLastTabKey = now == 0 ? 1 : now;
    const int next = (m_pTabs->CurPage() + 1) % m_pTabs->TabCount();
    m_pTabs->SetCurPage(next);
    platform::PostWindowMessage(this, report_view::kTabChangedMessage, static_cast<platform::WPARAM>(next));
}

// Scrolls the grid to the current tab's remembered row, then passes the selected product to the
// main view. Row 0 means nothing is remembered and leaves the grid where it is. In tile mode
// neither step happens.
void CReportView::RestoreTabSelection()
{
    if (!m_pTabs || !m_grid.Grid() || m_pTabs->TabCount() == 0)
        return;
    const int current = m_pTabs->CurPage();
    EnsureMemory(current);
    const int row = Memory().row[static_cast<size_t>(current)];
    if (m_nShowType != 0 && row > 0)
        m_grid.Grid()->ScrollToRow(row);
    const int32_t code = m_nShowType != 0 ? m_grid.SelectedCode() : 0;
    if (code > 0 && TradingModule().hub && GetMainView())
        GetMainView()->SyncSelectedProduct(code, true);
}

void CReportView::OnLanguageChanged()
{
    if (!m_pTabs)
        return;
    // The tab and top row are read before BuildListTabs empties and refills the strip.
    const int index = m_pTabs->CurPage();
    const int topRow = m_grid.Grid() ? m_grid.Grid()->m_nFirstListRow : 1;
    BuildListTabs();
    m_grid.ReloadTitles();
    m_pTabs->SetCurPage(index < m_pTabs->TabCount() ? index : 0);
    m_pTabs->update();
    // The tabs' names changed with the language: the rows are the list's again.
    RefreshList(nullptr, topRow);
}

bool CReportView::HasTab(const QString& name) const
{
    return m_pTabs && m_pTabs->HasPage(name);
}

// The old tab is noted first because SelectProductInList may switch to another. If the new tab's
// list has the product but the grid has no row for it, the code is stored in the tab's memory,
// where OnRestoreSelection(2) can pick it up once a row exists.
void CReportView::SelectProduct(int32_t codeId)
{
    const PageTabInfo before = CurrentTab();
    const bool inList = !m_pTabs || GetData()->FenLei().HasCode(ReportViewClassKey(before.key), codeId);
    SelectProductInList(codeId);
    if (inList || !m_pTabs || m_pTabs->TabCount() == 0)
        return;
    const PageTabInfo now = CurrentTab();
    if (GetData()->FenLei().HasCode(ReportViewClassKey(now.key), codeId) && m_grid.FindRowOfCode(codeId, false) < 0) {
        const int current = m_pTabs->CurPage();
        EnsureMemory(current);
        Memory().code[static_cast<size_t>(current)] = codeId;
        Memory().visited[static_cast<size_t>(current)] = 1;
    }
}

void CReportView::SelectProductInList(int32_t codeId)
{
    if (!m_pTabs || m_pTabs->TabCount() == 0 || m_grid.SelectedCode() == codeId)
        return;
    const auto selectHere = [&] {
        const int row = m_grid.FindRowOfCode(codeId, true);
        if (row >= 0) {
            const int current = m_pTabs->CurPage();
            EnsureMemory(current);
            // RestoreTabSelection takes its row from the memory, so the row has to be stored
            // before the call.
            Memory().row[static_cast<size_t>(current)] = row;
            RestoreTabSelection();
        }
    };
    const int mode = report_view::AccountMode();
    const PageTabInfo tab = CurrentTab();
    // Modes 3 and 5 offer favourites only, so no other tab is searched even when the current list
    // lacks the product.
    if (mode == 3 || mode == 5 || GetData()->FenLei().HasCode(ReportViewClassKey(tab.key), codeId)) {
        selectHere();
        return;
    }
    for (const auto& [index, page] : m_pTabs->GetPageMap()) {
        // Favourites are passed over, so a product held only there does not cause a switch to that
        // tab.
        if (page.key == tab.key || page.key == report_view::kFavouritesKey)
            continue;
        if (!GetData()->FenLei().HasCode(ReportViewClassKey(page.key), codeId))
            continue;
        m_pTabs->SelectOrAddPage(page.name, page.key);
        OnShowTypeInner();
        selectHere();
        return;
    }
}

int CReportView::OnRestoreSelection(int which)
{
    if (which == 1) {
        OnShowTypeInner();
        return 0;
    }
    if (which != 2 || !m_pTabs || m_pTabs->TabCount() == 0)
        return 0;
    const int current = m_pTabs->CurPage();
    EnsureMemory(current);
    TabMemory& memory = Memory();
    const int32_t remembered = memory.code[static_cast<size_t>(current)];
    const int32_t selected = m_grid.SelectedCode();
    if (remembered == -1) {
        if (memory.row[static_cast<size_t>(current)] == 1 && m_grid.RowCode(1) != -1 && m_grid.RowCode(1) == selected)
            OnShowTypeInner();
    } else if (selected != -1 && remembered != selected && remembered != 0 &&
               m_grid.FindRowOfCode(remembered, false) >= 0) {
        SelectProductInList(remembered);
        // Read back from the grid, since the selection may not have landed on the remembered
        // product.
        memory.code[static_cast<size_t>(current)] = m_grid.SelectedCode();
        memory.visited[static_cast<size_t>(current)] = 1;
    }
    return 0;
}
