/*
 * Lists the products of one market sector at a time and, in the two choosing modes, hands back the
 * row the user confirms. The sectors are read once in the constructor, and their order there gives
 * the tab index. Tab, button and grid events arrive as window messages and go to handlers that
 * refill the grid from a page of the sector or from a search. A refill clears and fills the grid
 * and m_rows together, because confirming finds the record by row position alone.
 */
#include "dialogs/settings/product_table_dlg.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/pinyin_initials.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "shell/product_list_look.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"

#include <QLineEdit>
#include <QPainter>

#include <map>

namespace {

constexpr int kPtTextCodeHeader = 101, kPtTextNameHeader = 102, kPtTextInitialsHeader = 103;
constexpr int kPtTextTable = 107, kPtTextSearch = 108, kPtTextChange = 4941, kPtTextOverlay = 4942;
constexpr int kPtTextPrev = 33547, kPtTextNext = 33548, kPtTextOk = 23711;
constexpr int kPtBottomBand = 84;

COLORREF PtSkinColor(int id) { return GetColorManager()->GetColor(id); }

// Market kind 3 trades when the trade store holds the product (its look-up
// given) with its symbol; the others as the quote side's rules say.
bool PtIsTradable(const SymbolInfo& info, const TradeProduct* product)
{
    if (info.market[0] == 3)
        return product && product->symbol;
    return IsQuoteTradable(info.codeId, nullptr);
}

}  // namespace

std::vector<ProductSector> ReadProductSectors()
{
    const CFenLei& classes = GetData()->FenLei();
    std::vector<ProductSector> sectors;
    for (const CClientConfig::SelectBlock& block : GetClientConfig()->GetSelectBlocks()) {
        if (!block.show)
            continue;
        const uint32_t key = static_cast<uint32_t>(block.id) & CFenLei::kKeyMask;
        if (key != static_cast<uint32_t>(kBlockFx) && key != static_cast<uint32_t>(kBlockMetals) &&
            classes.GetTradableCount(key) <= 0)
            continue;
        // Skipped blocks leave no gap, so a tab index is not a block number: with the second of
        // four blocks hidden, tab 1 stands for the third. The number is kept because the tab names
        // are looked up by it.
        sectors.push_back({key, block.n});
    }
    return sectors;
}

CDlgProduct::CDlgProduct(int mode, QWidget* parent) : platform::MessageWindow<QDialog>(parent), m_nMode(mode)
{
    setObjectName(QStringLiteral("productTable"));
    setModal(true);
    const int title = mode == kModeChange ? kPtTextChange : mode == kModeOverlay ? kPtTextOverlay : kPtTextTable;
    setWindowTitle(LoadLangString(title));
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);

    m_tabs = new CTabCtlBarEx(this);
    m_tabs->setObjectName(QStringLiteral("sectors"));
    m_tabs->m_nNotifyMessage = kTabMessage;
    SkinChooserTabs(m_tabs);
    m_sectors = ReadProductSectors();
    CClientConfig* config = GetClientConfig();
    for (const ProductSector& sector : m_sectors)
        m_tabs->AddTab(config->GetSelectBlockName(sector.number), false);
    m_tabs->Layout();

    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kGridId);
    m_grid->setObjectName(QStringLiteral("products"));
    SetupProductGrid(m_grid, m_font, {{kPtTextCodeHeader, 80}, {kPtTextNameHeader, 150}, {kPtTextInitialsHeader, 150}},
                     24);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setFont(m_font);

    auto make = [&](CPngButtonEx*& button, int id, const QString& text, uint32_t message, const char* name) {
        button = new CPngButtonEx(this);
        button->Create(text, QRect(0, 0, 80, 26), this, id, message);
        button->setObjectName(QLatin1String(name));
        ApplySettingsButtonSkin(&m_font, button);
    };
    make(m_searchButton, kSearchId, LoadLangString(kPtTextSearch), kSearchMessage, "searchButton");
    make(m_prev, kPrevId, LoadLangString(kPtTextPrev), kPrevMessage, "previous");
    make(m_next, kNextId, LoadLangString(kPtTextNext), kNextMessage, "next");
    make(m_ok, kOkId, LoadLangString(kPtTextOk), kOkMessage, "ok");
    m_prev->EnableButton(false);
    m_next->EnableButton(false);

    resize(kWidth, kHeight);
    setMinimumSize(kWidth, 300);
    // Comes last because it selects a tab, switches the paging buttons and fills the grid, all of
    // which must exist by then.
    ShowSector();
}

CDlgProduct::~CDlgProduct() = default;

CPngButtonEx* CDlgProduct::Button(int id) const
{
    switch (id) {
    case kSearchId: return m_searchButton;
    case kPrevId: return m_prev;
    case kNextId: return m_next;
    case kOkId: return m_ok;
    default: return nullptr;
    }
}

// Also switches the grid's redraw off, so a caller must end its refill with SetRedraw(true, true),
// as ListPage and OnSearch do.
void CDlgProduct::ClearRows()
{
    m_grid->SetRedraw(false);
    m_grid->DeleteNonFixedRows();
    m_rows.clear();
}

// Rows are only appended and never sorted: grid row r shows m_rows[r - 1].
void CDlgProduct::AddRow(const SymbolInfo& info, const TradeProduct* product)
{
    const int row = m_grid->InsertRow(ProductTradeCodeLabel(info, product), -1);
    m_grid->SetItemText(row, 1, info.name);
    m_grid->SetItemText(row, 2, pinyin::GetPinyinInitials(info.names[0]));
    ColourProductRow(m_grid, row);
    m_rows.push_back(info);
}

// The page is cut by position in the sector, not by rows shown: entries without a symbol record or
// failing the tests are skipped without a replacement, so a page may hold fewer than 100 rows.
void CDlgProduct::ListPage(bool filtered)
{
    ClearRows();
    if (m_nSector >= 0 && m_nSector < static_cast<int>(m_sectors.size())) {
        const uint32_t key = m_sectors[static_cast<size_t>(m_nSector)].key;
        CData* data = GetData();
        const int64_t mode = ProductCompanyMode();
        // The last page is cut at the sector's count: start 200 with 250 codes gives min(300, 250)
        // = 250, so positions 200 to 249 are read.
        const int end = std::min(m_nPageStart + kPageRows, data->FenLei().GetCount(key));
        for (int i = m_nPageStart; i < end; ++i) {
            SymbolInfo info;
            if (!data->Dict().GetSymbolInfo(data->FenLei().GetCodeAt(key, i), info))
                continue;
            const TradeProduct* product = FindTradeProductOfQuoteCode(info.codeId);
            if (filtered && (!info.PassesCompanyTest(mode) || !PtIsTradable(info, product)))
                continue;
            AddRow(info, product);
        }
    }
    m_grid->OnVScroll(SB_TOP);
    m_grid->SetRedraw(true, true);
}

// A sector always opens on its first page.
void CDlgProduct::ShowSector()
{
    if (m_nSector >= 0 && m_nSector < static_cast<int>(m_sectors.size()))
        m_tabs->SetCurSel(m_nSector);
    m_nPageStart = 0;
    const bool more = m_nSector < static_cast<int>(m_sectors.size()) &&
                      GetData()->FenLei().GetCount(m_sectors[static_cast<size_t>(m_nSector)].key) > kPageRows;
    m_next->EnableButton(more);
    m_prev->EnableButton(false);
    ListPage(true);
}

// With 250 codes the start goes 0, 100, 200; there 300 is past the count, so Next goes grey and a
// further call returns at the guard.
void CDlgProduct::OnNextPage()
{
    if (m_nSector < 0 || m_nSector >= static_cast<int>(m_sectors.size()))
        return;
    const int count = GetData()->FenLei().GetCount(m_sectors[static_cast<size_t>(m_nSector)].key);
    if (m_nPageStart + kPageRows >= count)
        return;
    m_nPageStart += kPageRows;
    m_prev->EnableButton(true);
    ListPage(false);
    m_next->EnableButton(count > m_nPageStart + kPageRows);
}

// The start is a multiple of 100, being set to 0 and moved by whole pages, so the guard keeps it
// from going below 0. Back from 100 it is 0 and Previous goes grey.
void CDlgProduct::OnPrevPage()
{
    if (m_nPageStart < kPageRows)
        return;
    m_nPageStart -= kPageRows;
    m_next->EnableButton(true);
    ListPage(false);
    m_prev->EnableButton(m_nPageStart >= kPageRows);
}

// A refused text returns before ClearRows, so the old list stays; an empty text brings back the
// sector's first page. Otherwise the hits replace the list without paging.
void CDlgProduct::OnSearch()
{
    const QString text = m_search->text();
    for (const QChar c : text) {
        if (c.unicode() >= 0xA0) {
            ShowMessageBox(LoadLangString(kTextBadSearch), 0, this);
            return;
        }
    }
    if (text.isEmpty()) {
        ShowSector();
        return;
    }
    ClearRows();
    std::multimap<int, SymbolInfo> found;
    GetData()->Dict().SearchSymbols(text, found);
    const int64_t mode = ProductCompanyMode();
    // The multimap gives the hits in rising key order. A product the trade store lacks is left out
    // whatever its market, whereas PtIsTradable asks for one only in market kind 3.
    for (const auto& [key, info] : found)
        if (const TradeProduct* product = FindTradeProductOfQuoteCode(info.codeId);
            product && info.PassesCompanyTest(mode))
            AddRow(info, product);
    m_grid->OnVScroll(SB_TOP);
    m_grid->SetRedraw(true, true);
    // m_nPageStart still belongs to the sector, not to the hits, so the paging buttons stay off
    // until ShowSector sets them again.
    m_prev->EnableButton(false);
    m_next->EnableButton(false);
}

void CDlgProduct::OnTabChanged()
{
    const int tab = m_tabs->GetCurSel();
    if (tab == m_nSector)
        return;  // the notice of ShowSector's own choice
    m_nSector = tab;
    ShowSector();
}

void CDlgProduct::OnConfirm()
{
    // The table mode chooses nothing, so m_chosen stays empty although the run is accepted.
    if (m_nMode == kModeTable) {
        accept();
        return;
    }
    // The focused row, else the row a click selected.
    int row = m_grid->GetFocusCell().row;
    // Row 0 is the header and is part of the row count: with 3 products the count is 4 and the
    // valid rows are 1 to 3.
    if (row < 1 || row >= m_grid->GetRowCount()) {
        const CGridRange selected = m_grid->GetSelectedCellRange();
        row = selected.IsValid() ? selected.minRow : -1;
    }
    if (row < 1 || row >= m_grid->GetRowCount()) {
        ShowMessageBox(LoadLangString(kTextNoRow), 0, this);
        return;
    }
    m_chosen = m_rows[static_cast<size_t>(row - 1)];
    accept();
}

// In the table mode a double click must do nothing, since OnConfirm would close the dialog there.
void CDlgProduct::OnGridDoubleClick()
{
    if (m_nMode != kModeTable)
        OnConfirm();
}

platform::LRESULT CDlgProduct::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kTabMessage: OnTabChanged(); break;
    case kOkMessage: OnConfirm(); break;
    case kPrevMessage: OnPrevPage(); break;
    case kNextMessage: OnNextPage(); break;
    case kSearchMessage: OnSearch(); break;
    // lParam carries the address of the grid's notice record. Only a double click from the product
    // grid on a data row counts; header row 0 is left out.
    case gridmsg::WM_NOTIFY: {
        if (m.lParam == 0)
            break;
        const auto& record = *reinterpret_cast<const GridNotifyRecord*>(m.lParam);
        if (record.hdr.code == gridmsg::NmDblClick && record.hdr.idFrom == kGridId && record.iRow >= 1)
            OnGridDoubleClick();
        break;
    }
    default: break;
    }
    return 0;
}

// The frame around the grid. At 430 by 560 it is 410 wide and 560 - 84 - 35 = 441 high; the floor
// of 20 keeps the height positive in a very low window.
QRect CDlgProduct::GridRect() const
{
    return QRect(10, 35, width() - 20, std::max(height() - kPtBottomBand - 35, 20));
}

void CDlgProduct::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    m_tabs->setGeometry(10, 10, w - 20, 25);
    // One pixel inside GridRect on each side, which leaves the border drawn by paintEvent
    // uncovered.
    m_grid->setGeometry(GridRect().adjusted(1, 1, -1, -1));
    // Both rows hang from the bottom edge: at height 560 the search row starts at 488 and the
    // buttons at 522, below the grid frame's end at 476.
    const int row1 = h - kPtBottomBand + 12, row2 = h - 38;
    m_search->setGeometry(80, row1 + 2, 180, 22);
    m_searchButton->setGeometry(270, row1, 80, 26);
    m_prev->setGeometry(10, row2, 80, 26);
    m_next->setGeometry(100, row2, 80, 26);
    m_ok->setGeometry(w - 90, row2, 80, 26);
}

void CDlgProduct::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(PtSkinColor(CLR_DIALOG_BACK)));
    painter.setPen(platform::ToQColor(PtSkinColor(CLR_BORDER)));
    painter.drawRect(GridRect().adjusted(0, 0, -1, -1));
    // Label 1046.
    painter.setFont(m_font);
    painter.setPen(platform::ToQColor(PtSkinColor(CLR_DIALOG_TEXT)));
    painter.drawText(QRect(10, height() - kPtBottomBand + 12, 68, 26), Qt::AlignLeft | Qt::AlignVCenter,
                     LoadLangString(kPtTextTable));
}

void CDlgProduct::showEvent(QShowEvent* event)
{
    CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}
