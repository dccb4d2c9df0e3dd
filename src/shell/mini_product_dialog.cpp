/*
 * Edits the favourites block through two product grids in which the quote code, kept as the item
 * data of column 0, identifies a row and the texts are for display only. Construction loads the
 * right grid from the block, then selects a tab, whose message fills the left grid from that tab's
 * classification. A move changes the right grid first, then m_chosen, then rebuilds the left grid,
 * which leaves out what m_chosen holds; the two must agree before ReloadAllProducts runs. The
 * favourites store stays untouched until OnOkButton applies the difference between the right grid
 * and the saved block.
 */
#include "shell/mini_product_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/colorref_qcolor.h"
#include "shell/mini_quote_grid.h"
#include "shell/product_list_look.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"

#include <QPainter>

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace {

constexpr int kTextTitle = 4941, kTextCodeHeader = 101, kTextNameHeader = 102;
constexpr int kTextOk = 23711, kTextCancel = 23714;
constexpr int kTextStatic = 60778, kTextTooMany = 60779;
constexpr uint32_t kChooserAllCodes = 255;
constexpr int kSortByBlockPosition = 26;
constexpr int32_t kBlockIndices = 525062;

// Below the caption strip the layout's client coordinates start.
constexpr int kTop = IBaseSkinDialog::kCaptionHeight + 1;
// The rectangles must fit kWidth and kHeight. Across, the left list ends at 14 + 180 = 194, the
// arrows span 204 to 264, and the right list ends at 274 + 180 = 454, leaving 14 of the 468
// pixels. Down, the lists end at kTop + 325 and the buttons at kTop + 364, within kTop + 372.
const QRect kTabRect(14, kTop + 10, 235, 25);
const QRect kAllRect(14, kTop + 35, 180, 290);
const QRect kChosenRect(274, kTop + 35, 180, 290);
const QRect kAddRect(204, kTop + 140, 60, 26);
const QRect kRemoveRect(204, kTop + 190, 60, 26);
const QRect kOkRect(290, kTop + 338, 72, 26);
const QRect kCancelRect(380, kTop + 338, 72, 26);
const QRect kStaticRect(274, kTop + 10, 180, 25);

COLORREF SkinColor(int id) { return GetColorManager()->GetColor(id); }

// The trade side's product code of a quote code (the product's own when
// the trade side knows it, else the trade status's symbol).
QString TradeCodeOf(int32_t code, const ProductTradeStatus& status)
{
    const TradeProduct* product = FindTradeProductOfQuoteCode(code);
    return product ? product->code : status.symbolName;
}

}  // namespace

// The fixed blocks are accepted even with nothing tradable; the others need a tradable code. With
// tradable true, kBlockIndices becomes a tab for type 1 but not for types 2 and 4, and type 2 also
// refuses kBlockMetals. An unlisted product type gets no tabs, so the left list stays empty.
bool AcceptChooserBlock(int productType, int32_t blockId, bool tradable)
{
    switch (productType) {
    case 1:
        return blockId == kBlockFx || blockId == kBlockMetals || tradable;
    case 2:
        return blockId == kBlockFx || (blockId != kBlockMetals && blockId != kBlockIndices && tradable);
    case 4:
        return blockId == kBlockFx || blockId == kBlockMetals || (blockId != kBlockIndices && tradable);
    default:
        return false;
    }
}

CDlgMiniProduct::CDlgMiniProduct(QWidget* parent) : COkCancelSkinDialog(kTemplateId, parent)
{
    setObjectName(QStringLiteral("miniProduct"));
    setModal(true);
    setFixedSize(kWidth, kHeight + kTop);
    setWindowTitle(LoadLangString(kTextTitle));
    // Set before the buttons and grids below, which are set up from it; the button skin is handed
    // the member's address, so the font has to live as long as the dialog.
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 13, 400));
    if (!GetTradeDialogResources().loaded)
        LoadTradeDialogResources();

    m_tabs = new CTabCtlBarEx(this);
    m_tabs->setObjectName(QStringLiteral("chooserTabs"));
    m_tabs->m_nNotifyMessage = kTabMessage;
    SkinChooserTabs(m_tabs);

    m_ok.Create(LoadLangString(kTextOk), kOkRect, this, 1, kOkMessage);
    m_cancel.Create(LoadLangString(kTextCancel), kCancelRect, this, 2, kCancelMessage);
    m_add.Create(QStringLiteral("->"), kAddRect, this, kAddId, kAddMessage);
    m_remove.Create(QStringLiteral("<-"), kRemoveRect, this, kRemoveId, kRemoveMessage);
    for (CPngButtonEx* button : {&m_ok, &m_cancel, &m_add, &m_remove})
        ApplyPngButtonSkin(&m_font, button);

    ReadTabs();

    m_allGrid = new CGridCtrl;
    m_chosenGrid = new CGridCtrl;
    m_allGrid->Create(QRect(), this, kAllGridId);
    m_chosenGrid->Create(QRect(), this, kChosenGridId);
    m_allGrid->setObjectName(QStringLiteral("chooserAll"));
    m_chosenGrid->setObjectName(QStringLiteral("chooserChosen"));
    for (CGridCtrl* grid : {m_allGrid, m_chosenGrid})
        SetupProductGrid(grid, m_font, {{kTextCodeHeader, 70}, {kTextNameHeader, 100}}, 26);
    // Has to come before the first tab's notice is handled: it fills m_chosen, which
    // ReloadAllProducts uses to keep chosen products out of the left list.
    LoadChosenProducts();
    Layout();
    // Choosing the first tab posts the notice that fills the left list.
    if (!m_tabBlocks.empty())
        m_tabs->SetCurSel(0);
}

CDlgMiniProduct::~CDlgMiniProduct() = default;

// A block's position in m_tabBlocks is its tab's index, so the push and AddTab must stay paired.
// If the second of three configured blocks is refused, the third becomes tab 1 and its id is
// m_tabBlocks[1].
void CDlgMiniProduct::ReadTabs()
{
    CClientConfig* config = GetClientConfig();
    const int productType = GetConfig()->m_nProductType;
    CFenLei& classes = GetData()->FenLei();
    for (const CClientConfig::SelectBlock& block : config->GetSelectBlocks()) {
        const int32_t id = block.id;
        const bool tradable = classes.GetTradableCount(static_cast<uint32_t>(id) & CFenLei::kKeyMask) >= 1;
        if (!AcceptChooserBlock(productType, id, tradable))
            continue;
        m_tabBlocks.push_back(id);
        m_tabs->AddTab(config->GetSelectBlockName(block.n), true);
    }
}

void CDlgMiniProduct::Layout()
{
    m_tabs->setGeometry(kTabRect);
    m_allGrid->setGeometry(kAllRect);
    m_chosenGrid->setGeometry(kChosenRect);
    m_add.setGeometry(kAddRect);
    m_remove.setGeometry(kRemoveRect);
    m_ok.setGeometry(kOkRect);
    m_cancel.setGeometry(kCancelRect);
    for (QWidget* w : std::initializer_list<QWidget*>{m_tabs, m_allGrid, m_chosenGrid, &m_add, &m_remove, &m_ok,
                                                       &m_cancel})
        w->show();
}

// Row 0 is the header, so products start at row 1. A null grid gives an empty list.
std::vector<int32_t> CDlgMiniProduct::CodesOf(const CGridCtrl* grid)
{
    std::vector<int32_t> codes;
    for (int r = 1; grid && r < grid->GetRowCount(); ++r)
        codes.push_back(static_cast<int32_t>(grid->GetItemData(r, 0)));
    return codes;
}

std::vector<int32_t> CDlgMiniProduct::AllCodes() const { return CodesOf(m_allGrid); }

std::vector<int32_t> CDlgMiniProduct::ChosenCodes() const { return CodesOf(m_chosenGrid); }

// Rebuilds the right grid and m_chosen together from the saved block, discarding unsaved moves.
// Products whose trade status does not allow them get no row.
void CDlgMiniProduct::LoadChosenProducts()
{
    m_chosenGrid->SetRedraw(false);
    m_chosenGrid->DeleteNonFixedRows();
    auto page = std::make_unique<MarketInfoPage>();
    const int n = GetData()->MarketData().GetZiXuanMarkets(MiniFavouritesBlockName(), kChooserAllCodes,
                                                           kSortByBlockPosition, 1, 0, *page, nullptr, false);
    m_chosen.clear();
    CTradeData* trade = GetTradeData();
    // The second bound keeps the index inside the page's array should the returned count exceed
    // its capacity.
    for (int i = 0; i < n && i < MarketInfoPage::kCapacity; ++i) {
        const int32_t code = page->items[static_cast<size_t>(i)].codeId;
        if (code == 0)
            continue;
        ProductTradeStatus status;
        trade->GetTradeStatus(code, &status);
        if (!status.allowed)
            continue;
        m_chosen.push_back(code);
        AppendChosenRow(code, status);
    }
    m_chosenGrid->SetRedraw(true);
}

// Rebuilds the left grid from scratch for m_nCurrentTab. A code is listed when it passes the
// company test, is not in m_chosen, and has a trade symbol whose Enable is 1 or 3. Row numbers
// taken before this call are void afterwards.
void CDlgMiniProduct::ReloadAllProducts()
{
    // Puts the tab bar back on the tab being listed. OnTabChanged stores the bar's selection
    // before calling here, so on that path the two are equal and no further notice is caused.
    if (m_nCurrentTab != m_tabs->GetCurSel() && m_nCurrentTab != -1)
        m_tabs->SetCurSel(m_nCurrentTab);
    m_allGrid->SetRedraw(false);
    m_allGrid->DeleteNonFixedRows();

    // Trade symbols by the quote code their name reads as.
    std::unordered_map<int32_t, const QMR7_DATA_SYMBOL*> symbols;
    // The map borrows pointers from the symbol records and is dropped on return. If two names read
    // as the same code, emplace keeps the first one met.
    for (const auto& [id, record] : GetInterfaceSymbol()->Records())
        if (record)
            symbols.emplace(CodeIdFromString(record->Name), record.get());
    const int64_t mask = ProductCompanyMode();

    if (m_nCurrentTab >= 0 && m_nCurrentTab < static_cast<int>(m_tabBlocks.size())) {
        // Masked the same way as in ReadTabs, so the list comes from the classification whose
        // tradable count was tested for the tab.
        const uint32_t key = static_cast<uint32_t>(m_tabBlocks[static_cast<size_t>(m_nCurrentTab)]) & CFenLei::kKeyMask;
        CData* data = GetData();
        // A zero code is a gap, not the end, so positions 0 to 99 are all probed; anything at
        // position 100 or beyond is not listed.
        for (int i = 0; i < kMaxPositions; ++i) {
            const int32_t code = data->FenLei().GetCodeAt(key, i);
            if (code == 0)
                continue;
            SymbolInfo info;
            if (!data->Dict().GetSymbolInfo(code, info) || !info.PassesCompanyTest(mask))
                continue;
            if (std::find(m_chosen.begin(), m_chosen.end(), code) != m_chosen.end())
                continue;
            const auto it = symbols.find(code);
            if (it == symbols.end() || (it->second->Enable != 1 && it->second->Enable != 3))
                continue;
            AddAllProductsRow(code);
        }
    }
    m_allGrid->OnVScroll(SB_TOP);
    m_allGrid->SetRedraw(true, true);
}

void CDlgMiniProduct::AddAllProductsRow(int32_t code)
{
    SymbolInfo info;
    GetData()->Dict().GetSymbolInfo(code, info);
    const int row = m_allGrid->InsertRow(ProductTradeCodeLabel(info, FindTradeProductOfQuoteCode(code)), -1);
    m_allGrid->SetItemText(row, 1, info.name);
    ColourProductRow(m_allGrid, row);
    m_allGrid->SetItemData(row, 0, code);
}

// Shows the dictionary's names[2] as the code, or the part of the trade code after the slash when
// the dictionary does not know the product. The status is needed only for the trade code's
// fallback.
void CDlgMiniProduct::AppendChosenRow(int32_t code, const ProductTradeStatus& status)
{
    const QString tradeCode = TradeCodeOf(code, status);
    const int row = m_chosenGrid->InsertRow(QString(), -1);
    m_chosenGrid->SetItemText(row, 1, GetTradeData()->GetProductShowNameOf(tradeCode));
    SymbolInfo info;
    m_chosenGrid->SetItemText(row, 0, GetData()->Dict().GetSymbolInfo(code, info) ? info.names[2]
                                                                                  : GetNameAfterSlash(tradeCode));
    ColourProductRow(m_chosenGrid, row);
    m_chosenGrid->SetItemData(row, 0, code);
}

// Changes only the right grid. The caller has to add the code to m_chosen and rebuild the left
// list, as MoveToChosen does.
bool CDlgMiniProduct::AddChosenProduct(int32_t code)
{
    const std::vector<int32_t> chosen = ChosenCodes();
    if (std::find(chosen.begin(), chosen.end(), code) != chosen.end())
        return false;
    if (ChosenListFull())
        return false;
    ProductTradeStatus status;
    GetTradeData()->GetTradeStatus(code, &status);
    AppendChosenRow(code, status);
    m_allGrid->update();
    m_chosenGrid->update();
    return true;
}

// Deletes the grid row only; OnChosenListDblClk then erases the code from m_chosen.
bool CDlgMiniProduct::RemoveChosenProduct(int32_t code)
{
    for (int r = 1; r < m_chosenGrid->GetRowCount(); ++r) {
        if (static_cast<int32_t>(m_chosenGrid->GetItemData(r, 0)) == code) {
            m_chosenGrid->DeleteRow(r);
            m_allGrid->update();
            m_chosenGrid->update();
            return true;
        }
    }
    return false;
}

bool CDlgMiniProduct::MoveToChosen(int row)
{
    if (row < 1 || row >= m_allGrid->GetRowCount())
        return false;
    // Read before anything is rebuilt, because ReloadAllProducts deletes the row it comes from.
    const int32_t code = static_cast<int32_t>(m_allGrid->GetItemData(row, 0));
    if (!AddChosenProduct(code))
        return false;
    if (std::find(m_chosen.begin(), m_chosen.end(), code) == m_chosen.end())
        m_chosen.push_back(code);
    ReloadAllProducts();  // the product leaves the left list
    return true;
}

// Loading does not apply the limit, so the test is "at least 20" and also holds for a longer saved
// block.
bool CDlgMiniProduct::ChosenListFull() const { return static_cast<int>(ChosenCodes().size()) >= kMaxChosen; }

void CDlgMiniProduct::OnAddButton()
{
    const int row = m_allGrid->GetFocusCell().row;
    if (row < 1 || row >= m_allGrid->GetRowCount())
        return;
    // Checked first so that the user gets a message; MoveToChosen would just return false.
    if (ChosenListFull()) {
        ShowMessageBox(LoadTextRes(kTextTooMany), 0, this);
        return;
    }
    MoveToChosen(row);
}

void CDlgMiniProduct::OnAllListDblClk(int row)
{
    if (row < 1 || row >= m_allGrid->GetRowCount())
        return;
    // Asks for fullness only after a failed move. With 19 products the move succeeds, makes 20 and
    // stays silent; the next double click fails and shows the message. A duplicate in a list with
    // room is ignored quietly.
    if (!MoveToChosen(row) && ChosenListFull())
        ShowMessageBox(LoadTextRes(kTextTooMany), 0, this);
    m_allGrid->update();
    m_chosenGrid->update();
}

void CDlgMiniProduct::OnChosenListDblClk(int row)
{
    if (row < 1 || row >= m_chosenGrid->GetRowCount())
        return;
    const int32_t code = static_cast<int32_t>(m_chosenGrid->GetItemData(row, 0));
    if (RemoveChosenProduct(code)) {
        std::erase(m_chosen, code);
        ReloadAllProducts();
    }
}

// Shares the double-click path, whose range check also turns away the header row or a missing
// focus.
void CDlgMiniProduct::OnRemoveButton() { OnChosenListDblClk(m_chosenGrid->GetFocusCell().row); }

void CDlgMiniProduct::OnTabChanged()
{
    m_nCurrentTab = m_tabs->GetCurSel();
    ReloadAllProducts();
}

// Removes first, then adds, then saves once. With A, B, C saved and A, C, D on the right, B is
// removed, A and C stay, D is appended, and A, C, D is stored.
void CDlgMiniProduct::OnOkButton()
{
    CZiXuan& zixuan = GetData()->ZiXuan();
    const QString block = MiniFavouritesBlockName();
    std::vector<int32_t> old;
    zixuan.GetBlockCodes(block, old);
    const std::vector<int32_t> chosen = ChosenCodes();
    // Walks the local list of old codes, so removing from the block does not disturb the loop.
    for (int32_t code : old)
        if (std::find(chosen.begin(), chosen.end(), code) == chosen.end())
            zixuan.RemoveCode(block, code);
    // AddCode appends only what is new: kept products keep their places.
    for (int32_t code : chosen)
        zixuan.AddCode(block, code);
    zixuan.SaveToStore();
    done(1);
}

// Cancel ends with 2, not QDialog's usual 0, so a caller of exec() must compare with 1 rather than
// test for non-zero.
void CDlgMiniProduct::OnCancelButton() { done(2); }

platform::LRESULT CDlgMiniProduct::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage: OnOkButton(); return 0;
    case kCancelMessage: OnCancelButton(); return 0;
    case kAddMessage: OnAddButton(); return 0;
    case kRemoveMessage: OnRemoveButton(); return 0;
    case kTabMessage: OnTabChanged(); return 0;
    case gridmsg::WM_NOTIFY: {
        if (m.lParam == 0)
            return 0;
        // The record belongs to the sender and is read only while the message is handled. Its
        // idFrom tells which of the two grids was double-clicked.
        const auto& record = *reinterpret_cast<const GridNotifyRecord*>(m.lParam);
        if (record.hdr.code != gridmsg::NmDblClick)
            return 0;
        if (record.hdr.idFrom == kAllGridId)
            OnAllListDblClk(record.iRow);
        else if (record.hdr.idFrom == kChosenGridId)
            OnChosenListDblClk(record.iRow);
        return 0;
    }
    default: return 0;
    }
}

void CDlgMiniProduct::resizeEvent(QResizeEvent* event)
{
    COkCancelSkinDialog::resizeEvent(event);
    // A resize can arrive while the constructor is still running, before the grids exist, and
    // Layout uses every control.
    if (m_allGrid)
        Layout();
}

void CDlgMiniProduct::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    DrawFrame(mem, SkinColor(CLR_DIALOG_BACK), false);
    // The frames lie one pixel outside the grids, which cover their own rectangles: the left one
    // starts at x 13 and is 182 wide around a grid at 14 that is 180 wide.
    for (const QRect& r : {kAllRect, kChosenRect})
        mem.FrameRect(paint::Rect::FromQRect(r.adjusted(-1, -1, 1, 1)), SkinColor(CLR_DEFSET_1));
    QPainter* p = mem.painter();
    p->setFont(m_font);
    p->setPen(platform::ToQColor(SkinColor(CLR_DIALOG_TEXT)));
    p->drawText(kStaticRect, Qt::AlignLeft | Qt::AlignVCenter, LoadTextRes(kTextStatic));
}
