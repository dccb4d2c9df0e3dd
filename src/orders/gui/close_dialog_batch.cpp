// The close window's batch page: one product's buy or sell positions in a
// ticked list, their count, lots and floating profit, and one market close
// per ticked position sent at once. Rows are keyed by position id and looked
// up in the trade store when used, so a closed position never leaves a stale
// record behind.
#include "orders/gui/close_dialog.h"
#include "orders/core/order_texts.h"
#include "orders/gui/order_window_parts.h"

#include "orders/core/trade_request_sender.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "data/price_format.h"
#include "libs/controls/trade_combobox_ex.h"
#include "platform/locale_numbers.h"
#include "platform/paint/images.h"
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"
#include "ui/grid/trade_grid_setup.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using order_window_parts::Text;

// Side of one square tick picture in pixels. The strip is three of these side by side, 39 by 13,
// and the offsets in MakeTickStrip are multiples of it.
constexpr int kTickSize = 13;
constexpr int kTickBitmap = 1670;
// Indexed by the column enum, as are the header texts below. The widths add up to 280 pixels,
// inside the 310 that LayoutBatch gives the list.
constexpr int kColumnWidths[CDlgPingCang::kBatchColumns] = {40, 50, 50, 70, 70};
constexpr int kHeaderTexts[CDlgPingCang::kBatchColumns] = {30297, 30300, 30303, 30306, 30309};
// Cells show lots with two decimals, so a real excess is 0.01 or more. A smaller difference than
// this one is taken as floating-point noise.
constexpr double kLotsTolerance = 0.0001;

// Ticked, not ticked and (for the grid's third picture) not ticked again.
QImage MakeTickStrip()
{
    // An image that failed to load has width 0, so the size test sends a missing bitmap and a too
    // small one alike to the drawn boxes below.
    const QImage bitmap = paint::LoadBitmapResource(kTickBitmap, paint::kKeyMagenta);
    if (bitmap.width() >= 2 * kTickSize && bitmap.height() >= kTickSize) {
        QImage strip(3 * kTickSize, kTickSize, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        p.drawImage(0, 0, bitmap, 0, 0, 2 * kTickSize, kTickSize);
        // The bitmap needs to hold just two pictures. The third cell is filled by copying the
        // second again, from x 13 to x 26.
        p.drawImage(2 * kTickSize, 0, bitmap, kTickSize, 0, kTickSize, kTickSize);
        return strip;
    }
    // The installation lacks the bitmap: the same two boxes drawn.
    QImage strip(3 * kTickSize, kTickSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 3; ++i) {
        // drawRect paints its outline one pixel beyond the given width and height, so a size of 12
        // covers the full 13 pixel cell without touching the next box.
        const QRect box(i * kTickSize, 0, kTickSize - 1, kTickSize - 1);
        p.fillRect(box, QColor(255, 255, 255));
        p.setPen(QColor(28, 81, 128));
        p.drawRect(box);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(33, 161, 33), 2));
    // The points lie within the first 13 pixels, so the tick mark lands in box 0 alone and the
    // other two stay empty.
    p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(5.5, 9), QPointF(10, 3.5)}));
    return strip;
}

}  // namespace

// Builds the page's controls hidden. The handler is set on productCombo_ alone; productMirror_ is
// disabled and follows through OnProductSelected, which sets the same index on both.
void CDlgPingCang::CreateBatchControls()
{
    tickStrip_ = MakeTickStrip();
    auto combo = [this](int id) {
        auto* c = new CTradeComboboxEx(this);
        c->setObjectName(QString::number(id));
        c->SetReadOnly(1);
        c->setFont(fonts_[0]);
        c->hide();
        return c;
    };
    productMirror_ = combo(kProductMirror);
    productCombo_ = combo(kProductCombo);
    productMirror_->setEnabled(false);
    productCombo_->SetSelChangeHandler([this](int index) { OnProductSelected(index); });

    // Index 0 is buy and 1 is sell in these three arrays. SelectSide and SideButton rely on that
    // order in sideButtons_.
    const int ids[2] = {kSideBuy, kSideSell};
    const uint32_t messages[2] = {kMsgSideBuy, kMsgSideSell};
    const int captions[2] = {kTextBuyPositions, kTextSellPositions};
    for (size_t i = 0; i < sideButtons_.size(); ++i) {
        sideButtons_[i] = MakeRadio(ids[i], Text(captions[i]), messages[i]);
        sideButtons_[i]->hide();
    }

    auto* grid = new CtrlDll::CGridCtrl2(0, kBatchColumns, 1, 0);
    grid->Create(QRect(), this, kBatchList);
    grid->setObjectName(QString::number(kBatchList));
    InitTradeGridColumns(grid, kBatchColumns, std::vector<int>(std::begin(kHeaderTexts), std::end(kHeaderTexts)));
    if (CGridCellBase* header = grid->GetCell(0, kColTick))
        header->SetCheckBox(true);
    grid->SetCheckColumn(kColTick);
    // Many rows may be ticked; the dialog flips the ticks itself.
    grid->m_bSingleCheck = false;
    // With the grid's own flipping off, OnGridClick can read a cell's state as it was before the
    // click and set the opposite. If both flipped, a click would cancel itself.
    grid->m_bCheckOnClick = false;
    // The grid is handed the address of the member, not a copy. The strip therefore has to be a
    // member of the dialog and can't be a local here.
    grid->m_pCheckStrip = &tickStrip_;
    grid->m_bEditable = true;
    grid->m_bDoubleClickEdit = true;
    grid->m_fNumberMin = 0;
    grid->m_fNumberMax = 1e9f;
    grid->SetKeepsSpareCells(true);
    for (int c = 0; c < kBatchColumns; ++c)
        grid->SetColumnWidth(c, kColumnWidths[c]);
    grid->hide();
    // Set before the header texts are written, because SetBatchHeaderTexts returns at once while
    // batchList_ is null.
    batchList_ = grid;
    SetBatchHeaderTexts();
}

void CDlgPingCang::SetBatchHeaderTexts()
{
    if (!batchList_)
        return;
    // The tick column's header is its check alone.
    for (int c = kColId; c < kBatchColumns; ++c)
        batchList_->SetItemText(0, c, Text(kHeaderTexts[c]));
    batchList_->SetItemText(0, kColTick, QString());
    batchList_->update();
}

// Reads the id that RefillBatchList stored as item data in the tick column. The callers treat 0 as
// no position, so 0 can't serve as a real id.
uint32_t CDlgPingCang::BatchRowPosition(int row) const
{
    if (!batchList_ || row < 1 || row >= batchList_->GetRowCount())
        return 0;
    return uint32_t(batchList_->GetItemData(row, kColTick));
}

bool CDlgPingCang::IsBatchRowTicked(int row) const
{
    return BatchRowPosition(row) != 0 && batchList_->IsItemChecked(row, kColTick);
}

// ---- opening

void CDlgPingCang::OpenBatchClose(const std::string& code, int side)
{
    if (cycle_->state() == kCycleSubmitting)
        return;
    CTradeData& store = *services_.store;
    // Set before the steps below: ClearBatchList refreshes the header check and
    // ScrollBatchListHome scrolls only while this is true.
    batch_ = true;
    cycle_->Reset();
    success_ = true;
    resultCode_ = 0;
    // The side comes before the product, since OnProductSelected filters the rows and sets the
    // position's direction by batchBuy_.
    SelectSide(side != 0);
    // Must empty the grid as well as the sets. RefillBatchList first collects ticks from the rows
    // on display, so leftover rows would bring back the ticks of the previous opening.
    ClearBatchList();
    setWindowTitle(Text(kTextBatchClose));

    // The store's products in its order, with their symbol names.
    productCombo_->clear();
    productMirror_->clear();
    int selected = -1;
    // Both combos receive the same names in the same order, so one index serves the two. Products
    // without a symbol are skipped, so a combo row is not a position in the store's map.
    for (const auto& [key, product] : store.ProductsByCode()) {
        if (!product || !product->symbol)
            continue;
        const QString name = product->symbol->Name;
        const int row = productCombo_->InsertString(-1, name);
        productCombo_->SetItemData(row, int(product->quoteCodeId));
        productMirror_->InsertString(-1, name);
        if (selected < 0 && name.toStdString() == code)
            selected = row;
    }
    // A code that matches no name falls back to the first product. With no products at all,
    // selected stays -1 and OnProductSelected clears the batch product and its code.
    if (selected < 0 && productCombo_->GetCount() > 0)
        selected = 0;
    OnProductSelected(selected);

    resize(kBatchClientWidth, kBatchClientHeight);
    LayoutForState(kCycleIdle);
    update();
}

// Switches the page to a combo row, or to no product for -1. The order matters: code, side, digits
// and quote are put in place first, then RefillBatchList builds rows from them, and RecomputeBatch
// sums those rows last.
void CDlgPingCang::OnProductSelected(int index)
{
    if (index >= productCombo_->GetCount())
        return;
    productCombo_->SetCurSel(index);
    productMirror_->SetCurSel(index);
    CTradeData& store = *services_.store;
    // The combo shows the symbol's name, while the store lookups below use the mapped code.
    // IsBatchProductRow maps a position's code the same way, so the two can be compared.
    batchCode_ = index >= 0 ? store.MapCodeAlias(productCombo_->itemText(index).toStdString()) : std::string();
    batchProduct_ = batchCode_.empty() ? nullptr : store.GetProductByCode(batchCode_);
    // The shared rows (quote, digits, rules) read the ticket of the batch product.
    position_ = QMR7_CHICANG_INDENT();
    position_.code = batchCode_;
    position_.direction = batchBuy_ ? 1 : 2;
    product_ = batchProduct_;
    LoadSymbolRules(batchProduct_);
    ticket_.product.digits = store.GetProductDigits(batchCode_);
    productName_ = batchCode_.empty() ? QString() : store.GetProductShowName(batchCode_);
    // Without a cached quote, the previous product's prices must not stay in the ticket. A blank
    // quote under the new code replaces them.
    const auto cached = quotes_.Current().find(batchCode_);
    ticket_.quote = cached != quotes_.Current().end() ? cached->second : ProductQuote{};
    ticket_.quote.product = batchCode_;
    ticket_.priceChanged = false;

    // Whole points; a default above the product's own limit would refuse every submit.
    const int maximum = std::min(kBatchRangeMax, rangeLimit_);
    rangeEdit_->SetRange(0, maximum, 0);
    rangeEdit_->setText(QString::number(maximum));
    lotsEdit_->SetRange(0, 1e9, 2);
    RefillBatchList();
    ScrollBatchListHome();
    RecomputeBatch();
}

void CDlgPingCang::FocusRangeEdit()
{
    rangeEdit_->setFocus();
    timers_.Set(kFocusTimer, 1);
}

// Leaves one row, the header. The lots box keeps its text here; it is rewritten by the next
// SumSelectedLots.
void CDlgPingCang::ClearBatchList()
{
    typedLots_.clear();
    tickedIds_.clear();
    if (batchList_)
        batchList_->SetRowCount(1);
    selectedCount_ = 0;
    totalProfit_ = 0;
    if (batch_) {
        UpdateHeaderCheck();
        update();
    }
}

void CDlgPingCang::ScrollBatchListHome()
{
    if (!batch_ || !batchList_)
        return;
    batchList_->OnVScroll(SB_TOP);
    batchList_->OnHScroll(SB_TOP);  // SB_LEFT shares the value of SB_TOP
}

// Records the side and sets both radio pairs, but does not touch the list, so the caller must
// refill and recompute afterwards. batchBuy_ and position_.direction have to change together: the
// batch sums read the first, ClosePrice() the second.
void CDlgPingCang::SelectSide(bool buy)
{
    batchBuy_ = buy;
    sideButtons_[0]->SetCheck(buy);
    sideButtons_[1]->SetCheck(!buy);
    radios_[0]->SetCheck(buy);
    radios_[1]->SetCheck(!buy);
    position_.direction = buy ? 1 : 2;
}

// ---- the list

bool CDlgPingCang::IsBatchProductRow(const QMR7_CHICANG_INDENT& row) const
{
    // The row's code is mapped before comparing, so a position held under an alias of the product
    // still belongs to the list. A direction other than 1 counts as sell.
    return !batchCode_.empty() && services_.store->MapCodeAlias(row.code) == batchCode_ &&
           (row.direction == 1) == batchBuy_;
}

// Rebuilds the list in three steps: save the ticks on display, write the matching positions, drop
// what is remembered of closed ones. The argument names a position to treat as gone even if the
// store still holds it; 0 names none. The sums are left to RecomputeBatch.
void CDlgPingCang::RefillBatchList(uint32_t leaving)
{
    if (!batchList_)
        return;
    // Ticks survive by position id, also across a side switch.
    for (int r = 1; r < batchList_->GetRowCount(); ++r) {
        if (batchList_->IsItemChecked(r, kColTick))
            tickedIds_.insert(BatchRowPosition(r));
        else
            tickedIds_.erase(BatchRowPosition(r));
    }

    std::vector<const QMR7_CHICANG_INDENT*> rows;
    // An id text that isn't a number converts to 0, so with the default argument such a row is
    // left out too. It could not be addressed later, as 0 means no position.
    for (const auto& [id, row] : services_.store->PositionRows())
        if (row && IsBatchProductRow(*row) && row->idText.toUInt() != leaving)
            rows.push_back(row.get());
    // Newest first: position ids grow.
    std::sort(rows.begin(), rows.end(), [](const QMR7_CHICANG_INDENT* a, const QMR7_CHICANG_INDENT* b) {
        // Compared as numbers, since as text "99" would sort above "100".
        return a->idText.toULongLong() > b->idText.toULongLong();
    });

    const int digits = ticket_.product.digits;
    batchList_->SetRedraw(false);
    batchList_->SetRowCount(int(rows.size()) + 1);
    CellEditFormat lotsFormat;
    lotsFormat.numeric = 1;
    lotsFormat.allowPoint = 1;
    lotsFormat.decimals = 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QMR7_CHICANG_INDENT& p = *rows[i];
        const int r = int(i) + 1;
        const uint32_t id = p.idText.toUInt();
        batchList_->SetItemData(r, kColTick, platform::LPARAM(id));
        const auto typed = typedLots_.find(id);
        batchList_->SetItemText(r, kColTick, QString());
        batchList_->SetItemText(r, kColId, p.idText);
        batchList_->SetItemText(r, kColPrice, QString::fromStdString(platform::FormatFixed(p.openPrice, digits)));
        batchList_->SetItemText(r, kColLots,
                                QString::asprintf("%.2f", typed != typedLots_.end() ? typed->second : p.lots));
        // The grid as a whole is editable, so the other columns are made read-only one by one.
        // Lots alone take input, with a decimal point and two decimals.
        for (int c = 0; c < kBatchColumns; ++c) {
            if (CGridCellBase* cell = batchList_->GetCell(r, c)) {
                cell->SetFormat(paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
                if (c == kColLots)
                    cell->SetNumericEdit(true, &lotsFormat, false, nullptr);
                else
                    cell->SetState(cell->GetState() | GVIS_READONLY);
            }
        }
        if (CGridCellBase* cell = batchList_->GetCell(r, kColTick)) {
            cell->SetCheckBox(true);
            // Written for unticked positions as well, because the same grid row may have shown a
            // ticked one before the refill.
            cell->SetStateFlag(GVIS_CHECKED, tickedIds_.count(id) > 0);
        }
    }
    // Typed lots and ticks of positions gone are forgotten with them.
    const auto gone = [&](uint32_t id) { return id == leaving || !services_.store->FindPositionRow(QString::number(id)); };
    std::erase_if(typedLots_, [&](const auto& entry) { return gone(entry.first); });
    std::erase_if(tickedIds_, gone);
    ApplyTradeGridColorsExcept(batchList_, kColProfit);
    for (int c = 0; c < kBatchColumns; ++c)
        batchList_->SetColumnWidth(c, kColumnWidths[c]);
    batchList_->SetRedraw(true, true);
}

// A hidden page is not kept up to date; OpenBatchClose rebuilds the list from the store. The sums
// follow the refill because they read the new rows.
void CDlgPingCang::OnBatchPositionAdded(const QMR7_CHICANG_INDENT& row)
{
    if (batch_ && isVisible() && IsBatchProductRow(row)) {
        RefillBatchList();
        RecomputeBatch();
    }
}

void CDlgPingCang::OnBatchPositionChanged(const QMR7_CHICANG_INDENT& row) { OnBatchPositionAdded(row); }

void CDlgPingCang::OnBatchPositionRemoved(const QMR7_CHICANG_INDENT& row)
{
    if (batch_ && isVisible() && IsBatchProductRow(row)) {
        // The id is passed on so that the row disappears whether or not the store has already
        // dropped the position.
        RefillBatchList(row.idText.toUInt());
        RecomputeBatch();
    }
}

// ---- sums

double CDlgPingCang::BatchRowProfit(const QMR7_CHICANG_INDENT& row) const
{
    // Takes the position's whole volume. Typing 0.40 for a position of 1.00 lots changes the lots
    // sum but not this profit.
    return CalcProfit(batchBuy_ ? 1 : 2, batchProduct_, row.openPrice, row.lots);
}

// Refreshes what depends on the quote, the range box and the ticks, for rows that are already in
// the list. Call it after RefillBatchList, not before.
void CDlgPingCang::RecomputeBatch()
{
    CalcBatchPriceBounds();
    WriteRowProfits();
    RecountSelection();
    SumSelectedLots();
    UpdateHeaderCheck();
    update();
}

void CDlgPingCang::RecountSelection()
{
    selectedCount_ = 0;
    totalProfit_ = 0;
    if (!batchList_)
        return;
    for (int r = 1; r < batchList_->GetRowCount(); ++r) {
        if (!IsBatchRowTicked(r))
            continue;
        ++selectedCount_;
        // A ticked row whose position has left the store is still counted until the next refill,
        // but adds no profit.
        if (const QMR7_CHICANG_INDENT* p = services_.store->FindPositionRow(QString::number(BatchRowPosition(r))))
            totalProfit_ += BatchRowProfit(*p);
    }
}

void CDlgPingCang::SumSelectedLots()
{
    // The lots the submit sends: typed where typed, else the whole volume.
    double lots = 0;
    // Example: positions of 1.00 and 0.50 lots are ticked and 0.30 is typed for the first. The box
    // then shows 0.80.
    for (int r = 1; batchList_ && r < batchList_->GetRowCount(); ++r) {
        if (!IsBatchRowTicked(r))
            continue;
        const uint32_t id = BatchRowPosition(r);
        const auto typed = typedLots_.find(id);
        if (typed != typedLots_.end())
            lots += typed->second;
        else if (const QMR7_CHICANG_INDENT* p = services_.store->FindPositionRow(QString::number(id)))
            lots += p->lots;
    }
    lotsEdit_->setText(QString::asprintf("%.2f", lots));
}

void CDlgPingCang::WriteRowProfits()
{
    if (!batchList_)
        return;
    for (int r = 1; r < batchList_->GetRowCount(); ++r) {
        const QMR7_CHICANG_INDENT* p = services_.store->FindPositionRow(QString::number(BatchRowPosition(r)));
        if (!p)
            continue;
        const double profit = BatchRowProfit(*p);
        // Even in the grid's own text colour: black would vanish on the dark skin.
        const COLORREF colour = profit > 0.0001    ? RGB(0, 250, 0)
                                : profit < -0.0001 ? RGB(250, 0, 0)
                                                   : GetColorManager()->GetColor(CLR_GRID_TEXT);
        batchList_->SetItemText(r, kColProfit, QString::asprintf("%.2f", profit));
        batchList_->SetItemFgColour(r, kColProfit, colour);
        batchList_->RedrawCell(r, kColProfit);
    }
}

void CDlgPingCang::UpdateHeaderCheck()
{
    if (!batchList_)
        return;
    // Ticked exactly when no row is unticked.
    bool all = true;
    // Stops at the first unticked row. A list without rows leaves the header ticked, as there is
    // nothing to contradict it.
    for (int r = 1; r < batchList_->GetRowCount() && all; ++r)
        all = batchList_->IsItemChecked(r, kColTick);
    if (CGridCellBase* header = batchList_->GetCell(0, kColTick))
        header->SetStateFlag(GVIS_CHECKED, all);
    batchList_->RedrawCell(0, kColTick);
}

void CDlgPingCang::CalcBatchPriceBounds()
{
    const double close = ClosePriceOf(ticket_.quote, batchBuy_ ? 1 : 2);
    // The fraction is cut off, so 12.7 counts as 12. With a close price of 1950.00, a range of 100
    // and a pip value of 0.01, the bounds are 1949.00 and 1951.00. Without a product the pip is 0
    // and both bounds equal the close price.
    const int range = int(platform::LeadingDouble(rangeEdit_->text()));
    const double pip = batchCode_.empty() ? 0 : services_.store->GetPipValue(batchCode_);
    boundLow_ = close - range * pip;
    boundHigh_ = close + range * pip;
}

// ---- list input

platform::LRESULT CDlgPingCang::OnGridNotify(const GridNotifyRecord& record)
{
    // Clicks and finished edits count in the idle state only, so ticks and typed lots can't change
    // through the list while a request or its result page is up.
    if (!batch_ || cycle_->state() != kCycleIdle)
        return 0;
    switch (record.hdr.code) {
    case gridmsg::NmClick: OnGridClick(record.iRow, record.iColumn); break;
    case gridmsg::NmDblClick:
        // Only recounts. The ticks themselves are changed by the click notice, in OnGridClick.
        if (record.iRow == 0 && record.iColumn == kColTick) {
            RecountSelection();
            SumSelectedLots();
            update();
        }
        break;
    case gridmsg::NmEndLabelEdit: OnGridLotsEdited(record.iRow, record.iColumn); break;
    default: break;
    }
    return 0;
}

// Changes ticks in the grid alone; tickedIds_ catches up at the next RefillBatchList. Until then
// the grid is the current record, which is why counting and submitting read the rows and not the
// set.
void CDlgPingCang::OnGridClick(int row, int col)
{
    if (col != kColTick || row < 0 || row >= batchList_->GetRowCount())
        return;
    if (row == 0) {
        // Example: with two of three rows ticked the header is unticked, so a click ticks all
        // three. UpdateHeaderCheck then ticks the header itself; it is not set here.
        const bool tick = !(batchList_->GetItemState(0, kColTick) & GVIS_CHECKED);
        for (int r = 1; r < batchList_->GetRowCount(); ++r)
            batchList_->SetItemCheck(r, kColTick, tick);
        batchList_->RedrawColumn(kColTick);
    } else {
        batchList_->SetItemCheck(row, kColTick, !batchList_->IsItemChecked(row, kColTick));
        batchList_->RedrawCell(row, kColTick);
    }
    RecountSelection();
    SumSelectedLots();
    UpdateHeaderCheck();
    update();
}

void CDlgPingCang::OnGridLotsEdited(int row, int col)
{
    const uint32_t id = BatchRowPosition(row);
    if (col != kColLots || id == 0)
        return;
    const QMR7_CHICANG_INDENT* p = services_.store->FindPositionRow(QString::number(id));
    if (!p)
        return;
    const double lots = platform::LeadingDouble(batchList_->GetItemText(row, col));
    // Stored before the checks, so a refused value stays in the cell and in the sum. The messages
    // below are warnings; SubmitBatchClose repeats both checks for ticked rows and stops there.
    typedLots_[id] = lots;
    if (lots - p->lots > kLotsTolerance)
        ShowMessage(Text(31348), Text(31018));
    else if (!IsLotsOnStep(lots, Rule()))
        ShowMessage(Text(31351), Text(31018));
    SumSelectedLots();
    update();
}

// ---- submit

void CDlgPingCang::SubmitBatchClose()
{
    if (batchProduct_) {
        // Checks the summed lots and the range as typed in the boxes. The lots of the single
        // orders are not taken from the box but collected per row below.
        if (const auto refusal = CheckCloseInputs(lotsEdit_->text(), rangeEdit_->text(), rangeLimit_, Rule(), false)) {
            ShowMessage(refusal->text, refusal->caption);
            return;
        }
    }
    CTradeData& store = *services_.store;
    // Points into the store's rows, so the list must not outlive this call. Each message shown
    // from here on is followed by a return, which means no pointer is used after one.
    struct Pending {
        const QMR7_CHICANG_INDENT* position;
        double lots;
    };
    std::vector<Pending> pending;
    // Collects and checks the ticked rows before the first order goes out. If the third of five is
    // refused, none is sent.
    for (int r = 1; r < batchList_->GetRowCount(); ++r) {
        if (!IsBatchRowTicked(r))
            continue;
        const uint32_t id = BatchRowPosition(r);
        const QMR7_CHICANG_INDENT* p = store.FindPositionRow(QString::number(id));
        if (!p)
            continue;  // closed meanwhile
        double lots = p->lots;
        if (const auto typed = typedLots_.find(id); typed != typedLots_.end()) {
            // Typed lots are the lots sent: a value the checks refuse stops the whole submit.
            lots = typed->second;
            if (lots - p->lots > kLotsTolerance) {
                ShowMessage(Text(31348), Text(31018));
                return;
            }
            if (!IsLotsOnStep(lots, Rule())) {
                ShowMessage(Text(31351), Text(31018));
                return;
            }
        }
        pending.push_back({p, lots});
    }
    if (pending.empty()) {
        ShowMessage(Text(kTextNoPositionChosen), {});
        return;
    }
    const QMR7_DATA_SYMBOL* symbol = Symbol();
    // Worked out once and shared by the orders of this submit, like the account and the quote.
    const int deviation = CloseDeviation(symbol, ticket_.accountKind, CloseMode(), DeviationSwitch());
    const TradeLoginRecord& login = store.GetLoginRecord();
    for (const Pending& item : pending) {
        const QMR7_CHICANG_INDENT& p = *item.position;
        CloseOrderFields f;
        f.positionId = p.idText.toUInt();
        f.positionDirection = p.direction;
        // The position's own code, not the mapped batchCode_ that the list is filtered by.
        f.symbol = QString::fromStdString(p.code);
        f.lots = item.lots;
        const double close = ClosePriceOf(ticket_.quote, p.direction);
        // Rounded to the product's digits when the symbol is known; without one the quote's price
        // is sent as it is.
        f.price = symbol ? RoundByText(ticket_.product.digits, close) : close;
        f.deviation = deviation;
        f.accountId = login.value76;
        f.userId = login.userId;
        // Each order registers its own request id before it is handed to the sender, so the
        // answers can be told apart. cycle_ is not started here; the list shrinks as
        // OnBatchPositionRemoved reports the closed positions.
        f.requestId = RegisterTradeRequest(store, kRequestClosePosition);
        services_.sender->PendOrder(MakeCloseOrder(f));
    }
}

// ---- layout

void CDlgPingCang::LayoutBatch()
{
    using order_window_parts::R;
    // Fixed places for the 712 by 313 client area, with the order fields on the left and the list
    // with its filters from x 390. The combos are given by width and height, the R() rectangles by
    // their right and bottom edges.
    productMirror_->setGeometry(97, 27, 85, 20);
    productCombo_->setGeometry(390, 27, 85, 20);
    sideButtons_[0]->setGeometry(R(477, 31, 537, 51));
    sideButtons_[1]->setGeometry(R(541, 31, 601, 51));
    radios_[0]->setGeometry(R(100, 53, 150, 79));
    radios_[1]->setGeometry(R(225, 53, 275, 79));
    lotsEdit_->setGeometry(R(97, 88, 157, 105));
    rangeEdit_->setGeometry(R(97, 117, 157, 135));
    batchList_->setGeometry(R(390, 51, 700, 251));
}

// The combos are used without a null check, so CreateBatchControls must have run. The profit
// column is left out because its colours come from WriteRowProfits; an even profit takes the new
// skin's text colour when that runs next.
void CDlgPingCang::ApplyBatchSkin()
{
    const bool light = GetConfig()->m_nSkin == 1;
    for (CTradeComboboxEx* c : {productCombo_, productMirror_})
        c->SetSkin(light ? 1 : 0);
    if (batchList_) {
        ApplyTradeGridColorsExcept(batchList_, kColProfit);
        for (int c = 0; c < kBatchColumns; ++c)
            batchList_->SetColumnWidth(c, kColumnWidths[c]);
        batchList_->FlushTextCaches();
        batchList_->update();
    }
}
