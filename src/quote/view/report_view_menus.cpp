// The quote list's context menus (a grid row, the tile panel), the commands
// behind them, the order dialog opened from a price cell and the lots cell.
#include "quote/view/report_view.h"

#include "app/common/common_helpers.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/deep_report_data.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "platform/notice_codes.h"
#include "quote/view/column_settings_dialog.h"
#include "shell/main_view.h"
#include "shell/mini_product_dialog.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/popup_menu.h"
#include "ui/grid/grid_cell_combo.h"
#include "ui/grid/grid_ctrl.h"

#include <QApplication>
#include <QCursor>

#include <cmath>

namespace {

// Members stay empty until Calls() fills them in on first use.
report_view::ReportViewCalls g_reportViewCalls;

// The language module's menu 181 as a model; null when it is missing.
std::unique_ptr<CPopupMenu> ReportViewLoadMenu()
{
    const LangMenu* menu = LoadLangMenu(report_view::kMenuId);
    return menu ? CPopupMenu::FromLangMenu(*menu) : nullptr;
}

}  // namespace

namespace report_view {

// Fills in only the members that are empty, so a test can replace one call and keep the real ones
// for the rest. Because the check runs on each access, setting an empty struct brings all three
// real calls back.
ReportViewCalls& Calls()
{
    ReportViewCalls& c = g_reportViewCalls;
    if (!c.openOrderDialog)
        c.openOrderDialog = [](int32_t code, int side) { OpenOrderDialog(code, side, 0); };
    if (!c.showProductSpecification)
        c.showProductSpecification = [](int32_t code) { ShowProductSpecification(code); };
    if (!c.runFavouritesManager)
        c.runFavouritesManager = [](QWidget* parent) {
            CDlgMiniProduct dialog(parent);
            dialog.DoModal();
        };
    return c;
}

void SetCallsForTesting(ReportViewCalls calls) { g_reportViewCalls = std::move(calls); }

}  // namespace report_view

// Screen coordinates: the menus are tracked at this point directly, while OnTileRClick has to map
// it into the tile host first for the hit test.
QPoint CReportView::CursorPos() const { return QCursor::pos(); }

// ---- the row menu

std::unique_ptr<CPopupMenu> CReportView::BuildRowMenu()
{
    namespace c = report_view::cmd;
    // Null when there is no current tab or no selected product; the checks below have to allow for
    // both.
    const MarketInfo* quote = CurrentKey() != -1 ? m_grid.GetSelectedQuote() : nullptr;
    // The loaded menu serves only as a test here: without it no row menu is shown, but the items
    // themselves are appended by hand below.
    if (!ReportViewLoadMenu())
        return nullptr;
    auto menu = std::make_unique<CPopupMenu>();
    const bool favourites = CurrentKey() == report_view::kFavouritesKey;
    if (!favourites) {
        menu->AppendItem(c::AddFavourite, LoadLangString(50006));
    } else {
        const int mode = report_view::AccountMode();
        // Account modes 3 and 5 get no management item, so on a favourites tab their menu starts
        // with the product specification.
        if (mode != 3 && mode != 5)
            menu->AppendItem(c::ManageFavourites, LoadLangString(50008));
    }
    menu->AppendItem(c::ProductSpec, LoadTextRes(7510));
    menu->AppendItem(52222, LoadTextRes(64300));
    menu->AppendItem(52223, LoadTextRes(64303));
    menu->AppendItem(52224, LoadTextRes(40800));
    menu->AppendItem(52225, LoadLangString(314));
    menu->AppendItem(52226, LoadLangString(315));
    menu->AppendItem(52227, LoadTextRes(64306));
    // An empty favourites block, or one with no selected row, has no product for these commands to
    // work on, so they are greyed.
    if (favourites && !quote) {
        menu->EnableCommand(c::ProductSpec, false);
        menu->EnableCommand(52224, false);
    }
    if (quote && quote->market[0] == 3)
        menu->EnableCommand(c::ProductSpec, false);
    // Ticks are set by command id, so the items appended above must use the same ids as
    // kOptionalColumns. A new optional column needs an entry in both places.
    for (size_t i = 0; i < report_view::kOptionalColumns.size(); ++i)
        menu->CheckCommand(report_view::kOptionalColumns[i].command, ColumnSwitch(static_cast<int>(i)));
    if (CurrentKey() == report_view::kSpecialListKey)
        menu->EnableCommand(c::ProductSpec, false);
    if (m_bMaximized) {
        menu->EnableAt(3, false);
        menu->EnableAt(4, false);
    }
    return menu;
}

void CReportView::OnGridRClick()
{
    if (std::unique_ptr<CPopupMenu> menu = BuildRowMenu())
        menu->Track(CursorPos(), this, false);
}

// ---- the tile menu

std::unique_ptr<CPopupMenu> CReportView::BuildTileMenu(QPoint hostPoint)
{
    namespace c = report_view::cmd;
    if (!m_pTiles)
        return nullptr;
    // The selected index can lie outside the active tiles, so it is checked at both ends; a null
    // tile then stands for no selection in the rest of the method.
    const int selected = m_pTiles->Host().m_nSelectedIndex;
    const auto& tiles = m_pTiles->ActiveTiles();
    const CTradeCell* tile =
        selected >= 0 && selected < static_cast<int>(tiles.size()) ? tiles[static_cast<size_t>(selected)].get() : nullptr;
    // A click on the selected tile's own buttons is theirs.
    if (tile && tile->HitTestButtons(tile->HostToLocal(hostPoint)))
        return nullptr;
    std::unique_ptr<CPopupMenu> loaded = ReportViewLoadMenu();
    // The popup is the first submenu of the loaded menu. Detaching it gives it an owner of its
    // own, so it outlives the menu it came from, which is destroyed when this method returns.
    std::unique_ptr<CPopupMenu> menu = loaded ? loaded->DetachAt(0) : nullptr;
    if (!menu)
        return nullptr;
    // These start out enabled whatever the menu resource says; the checks further down grey them
    // again where they do not apply.
    for (int id : {c::AddFavourite, c::KLine, 52224, c::Tick})
        menu->EnableCommand(id, true);
    menu->EnableCommand(c::Columns, false);
    menu->EnableCommand(50010, false);
    menu->RemoveCommand(c::ManageFavourites);
    menu->RemoveCommand(c::ToMainWindow);
    const int key = CurrentKey();
    const bool favourites = key == report_view::kFavouritesKey;
    // The two commands exclude each other: a favourites tab offers removal, greyed without a
    // selected tile, and other lists offer adding.
    if (favourites) {
        menu->RemoveCommand(c::AddFavourite);
        menu->EnableCommand(c::RemoveFavourite, tile != nullptr);
    } else {
        menu->RemoveCommand(c::RemoveFavourite);
    }
    // These are positions, not command ids, and they count what the removals above have left.
    // Moving this block or changing those removals can grey different items.
    if (m_bMaximized) {
        menu->EnableAt(3, false);
        menu->EnableAt(4, false);
    }
    // A show type of 0 means tiles and any other value the grid, so exactly one of the two modes
    // is ticked.
    menu->CheckCommand(c::TableMode, m_nShowType != 0);
    menu->CheckCommand(c::TileMode, m_nShowType == 0);
    if (key == report_view::kFavouritesKey || key == 0x80301 || key == 0x80302)
        menu->AppendItem(c::SpreadList, LoadTextRes(40861));
    menu->AppendItem(c::ProductSpec, LoadTextRes(7510));
    if (key == report_view::kSpecialListKey)
        menu->EnableCommand(c::ProductSpec, false);
    // Has to follow both the enabling near the top and the appending of the specification item;
    // run earlier, it would be undone or would miss that item.
    if (favourites && !tile)
        for (int id : {c::ProductSpec, c::KLine, 52224, c::Tick})
            menu->EnableCommand(id, false);
    // Done last, when the removals and additions are complete, so that the hot keys are matched to
    // the final set of items.
    if (CMainView* view = GetMainView())
        view->Menu().UpdateMenuHotKeys(*menu);
    return menu;
}

// The point is mapped to the tile host for BuildTileMenu, which converts it again to the tile's
// own coordinates; the menu itself opens at the screen position.
void CReportView::OnTileRClick()
{
    if (!m_pTiles)
        return;
    const QPoint at = m_pTiles->Host().mapFromGlobal(CursorPos());
    if (std::unique_ptr<CPopupMenu> menu = BuildTileMenu(at))
        menu->Track(CursorPos(), this, false);
}

// ---- commands

void CReportView::OnListCommand(int id)
{
    namespace c = report_view::cmd;
    CZiXuan& zixuan = GetData()->ZiXuan();
    switch (id) {
    case c::AddFavourite: {
        const QString block = report_view::FavouritesBlockName();
        // The block is counted before the product is added: with 19 entries the command goes on,
        // with 20 it stops at the message. This limit concerns the one block; the failure reported
        // by AddCode below is a separate one, shown with kMaxUserCodes.
        if (zixuan.GetCount(block) >= report_view::kFavouritesLimit) {
            ShowMessageBox(LoadTextRes(60779), 0, this);
            return;
        }
        const int32_t code = SelectedCode();
        if (code <= 0)
            return;
        // The store is saved only after a successful add. A result of -1 shows the message and
        // writes nothing.
        if (zixuan.AddCode(block, code) == -1)
            ShowMessageBox(FormatLangText(QStringLiteral("%s%d,%s"),
                                          {LoadLangString(33640), CZiXuan::kMaxUserCodes, LoadLangString(33642)}),
                           0, this);
        else
            zixuan.SaveToStore();
        return;
    }
    case c::RemoveFavourite: {
        // The tab's name is used as the block name below, which holds only for favourites tabs, so
        // the key is checked again here and not left to the menu.
        if (!m_pTabs || CurrentKey() != report_view::kFavouritesKey)
            return;
        const int32_t code = SelectedCode();
        zixuan.RemoveCode(CurrentTab().name, code);
        zixuan.SaveToStore();
        // Comes after the removal so that the push set is worked out without the removed product.
        UpdateSubscriptions();
        return;
    }
    case c::ManageFavourites: report_view::Calls().runFavouritesManager(this); return;
    case c::Columns: {
        if (!m_pTabs)
            return;
        IColumnSettingsDialog* dialog = GetColumnSettingsDialog();
        // Only a result of 1 saves the columns and tells the observers; any other way of closing
        // the dialog leaves the lists as they were.
        if (dialog->RunModal(this, m_pTabs->CurPage(), m_pTabs->GetPageMap()) == 1) {
            dialog->SaveColumns();
            GetConfig()->NotifyObservers17();
        }
        return;
    }
    case c::ToMainWindow:
        if (IMainFrameService* frame = GetAppServices().mainFrame; frame && frame->MainWindow())
            platform::PostWindowMessage(frame->MainWindow(), WM_COMMAND, report_view::kMainWindowCommand);
        return;
    default: return;  // 50010, 50011, 51021
    }
}

// The K-line and tick commands open a chart from here, with modes 0 and 2. The other two are only
// passed on as posted commands, for the main view or the active pane to carry out later.
void CReportView::OnChartCommand(int id)
{
    namespace c = report_view::cmd;
    switch (id) {
    case c::KLine: OpenChart(0, false); break;
    case c::Tick: OpenChart(2, false); break;
    case c::ToMainView:
        if (CMainView* view = GetMainView())
            platform::PostWindowMessage(view, WM_COMMAND, report_view::kOpenInCurrentWindow);
        break;
    case c::ToActiveWindow:
        if (IBusinessWnd* active = ActiveBusinessWnd())
            platform::PostWindowMessage(active, WM_COMMAND, report_view::kOpenInActiveWindow);
        break;
    default: break;  // 50002
    }
}

void CReportView::OnAddToBlockCommand(int id)
{
    CMainView* view = GetMainView();
    if (!view)
        return;
    // The menu id and the product code travel together in the message, so the code is fixed now
    // and a later change of selection does not affect it.
    platform::PostWindowMessage(view, CMainView::kFavouritesMessage, static_cast<platform::WPARAM>(id),
                                m_grid.SelectedCode());
}

void CReportView::OnProductSpecCommand()
{
    // The product comes from whichever of the grid and the tile panel is showing, with 0 as the
    // code when there is no tile panel.
    const int32_t code = m_nShowType != 0 ? m_grid.SelectedCode() : (m_pTiles ? m_pTiles->SelectedCodeId() : 0);
    report_view::Calls().showProductSpecification(code);
}

// ---- cells

void CReportView::OnGridClick(int row, int col)
{
    CGridCtrl* grid = m_grid.Grid();
    if (!grid)
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != grid && !grid->isAncestorOf(focus))
        return;
    if (row >= grid->GetFixedRowCount() && col >= grid->GetFixedColumnCount()) {
        // The column is recognised by the id in the header row, not by its index, so the price
        // cells still work after the user has moved columns.
        const auto id = static_cast<int>(grid->GetItemData(0, col));
        if (id == report_view::kOrderColumnBuy || id == report_view::kOrderColumnSell) {
            // The product is taken from the grid's selection and not from row, so the selection
            // must already be on the clicked row when this runs.
            const MarketInfo* quote = CurrentKey() != -1 ? m_grid.GetSelectedQuote() : nullptr;
            // Side 0 is buy and 1 is sell. A quote not marked valid opens no dialog.
            if (quote && quote->valid)
                report_view::Calls().openOrderDialog(quote->codeId, id == report_view::kOrderColumnBuy ? 0 : 1);
        }
    }
    // Reached for data cells too; OnHeaderClick ignores rows other than 0, so such a click ends
    // there.
    OnHeaderClick(row, col);
}

// Fills the drop-down just before it is used, so the choices match the selected product's current
// limits. Cells that are not combos, and products that may not be opened, keep their options
// unchanged.
void CReportView::OnGridBeginEdit(int row, int col)
{
    CGridCtrl* grid = m_grid.Grid();
    auto* combo = grid ? dynamic_cast<CGridCellCombo*>(grid->GetCell(row, col)) : nullptr;
    if (!combo)
        return;
    const MarketInfo* quote = CurrentKey() != -1 ? m_grid.GetSelectedQuote() : nullptr;
    if (!quote || !GetTradeData()->IsOpenAllowed(quote->code.toStdString(), nullptr))
        return;
    double least = 0, most = 0;
    std::vector<SymbolLotChoice> choices;
    GetTradeData()->GetVolumeLimits(quote->codeId, &least, &most, &choices);
    QStringList options;
    // Without a list of allowed lots the two limits are the only choices: 0.01 and 50 give "0.01"
    // and "50.00". Otherwise each allowed lot becomes one entry.
    if (choices.empty()) {
        options << QString::asprintf("%.2f", least) << QString::asprintf("%.2f", most);
    } else {
        for (const SymbolLotChoice& choice : choices)
            options << QString::asprintf("%.2f", choice.lots);
    }
    combo->SetOptions(options);
}

int CReportView::OnGridEndEdit(int row, int col)
{
    CGridCtrl* grid = m_grid.Grid();
    if (!grid)
        return -1;
    const std::optional<double> value = platform::ParseDouble(grid->GetItemText(row, col).toStdString());
    // Text that is no finite number above 0.00001 changes nothing.
    if (!value || !std::isfinite(*value) || RoundToDigitsDouble(4, *value) <= 1e-5)
        return -1;
    const MarketInfo* quote = CurrentKey() != -1 ? m_grid.GetSelectedQuote() : nullptr;
    if (!quote || !quote->valid)
        return -1;
    if (TradeProduct* product = GetTradeData()->FindProductBySource(CodeIdToString(quote->codeId).toStdString()))
        product->defaultLots = *value;
    // Sent after the new lots are stored, so an observer that reads them back gets the new value.
    GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged, 0);
    return 0;
}
