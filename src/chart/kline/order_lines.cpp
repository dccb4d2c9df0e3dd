// CKLineOrderLines: the lines built from the trade store, the patches of
// trade events, the averages, the show flags and the shared pictures.
#include "chart/kline/order_lines.h"

#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines_resources.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "data/price_format.h"
#include "libs/gateway/comm_tools.h"
#include "platform/app_paths.h"
#include "shell/chart_line_flags.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A stop-loss or take-profit closer to 0 than this is not set.
bool IsLevelSet(double level) { return level <= -0.001 || level >= 0.001; }

// Tells whether a line type belongs to an event kind: types 0 to 2 are a position and its stops, 4
// to 6 an order and its stops. Type 3 is in neither group, and an unknown kind matches nothing.
bool InKindGroup(uint16_t type, uint16_t kind)
{
    if (kind == order_line_event::kPosition)
        return type <= kOrderLinePositionTakeProfit;
    if (kind == order_line_event::kOrder)
        return type >= kOrderLinePendingOrder && type <= kOrderLineOrderTakeProfit;
    return false;
}

// The main line and its set stop-loss and take-profit copies; a level that is
// not a finite number makes no line.
void AppendWithStops(OrderLineInfo main, double stopLoss, double takeProfit, uint16_t stopType,
                     std::vector<OrderLineInfo>& out)
{
    // Without a drawable main price the stops are dropped too, so a stop line never stands without
    // its main line.
    if (!std::isfinite(main.price))
        return;
    out.push_back(main);
    // The take-profit type is taken as the stop type plus one, 1 to 2 for positions and 5 to 6 for
    // orders, so the enum must keep these pairs adjacent.
    for (auto [level, type] : {std::pair{stopLoss, stopType}, std::pair{takeProfit, uint16_t(stopType + 1)}}) {
        // An infinite level would pass IsLevelSet, so finiteness has to be tested as well.
        if (!std::isfinite(level) || !IsLevelSet(level))
            continue;
        // The copy keeps ticket, lots, direction and open time. The equal time is what holds it
        // behind its main line in Rebuild's sort; the middle slot keeps its label apart from the
        // main one on the left.
        OrderLineInfo copy = main;
        copy.type = type;
        copy.price = level;
        copy.labelSlot = 1;
        out.push_back(copy);
    }
}

}  // namespace

// ---- shared pictures and cursors ----

namespace order_lines_resources {

Resources& Get()
{
    // Constructed on first use and shared by every chart view, so loading and freeing act on all
    // of them at once.
    static Resources resources;
    return resources;
}

}  // namespace order_lines_resources

void CKLineOrderLines::LoadResources()
{
    order_lines_resources::Resources& r = order_lines_resources::Get();
    if (r.loaded)
        return;
    // Set before the files are read, so a missing picture is not looked for again until
    // FreeResources clears the flag.
    r.loaded = true;
    struct CursorFile {
        const char* name;
        int hotX;
        int hotY;
    };
    static constexpr CursorFile kCursors[order_lines_resources::kCursorCount] = {
        {"hover", 0, 0}, {"hmove", 16, 16}, {"hselect", 16, 16}, {"herase", 0, 0}, {"hdraw", 16, 16}};
    for (size_t i = 0; i < r.cursors.size(); ++i) {
        const QPixmap picture(platform::InstallPath(QStringLiteral("cursor/DealLine/%1.png")
                                                        .arg(QLatin1String(kCursors[i].name))));
        // A picture that cannot be loaded leaves the plain arrow, so each entry holds a usable
        // cursor; the hot spot is given in the picture's pixels.
        r.cursors[i] = picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture, kCursors[i].hotX, kCursors[i].hotY);
    }
    for (int skin = 0; skin < 2; ++skin) {
        // Skin index 1 reads image directory 1 and index 0 reads directory 2, so the array index
        // is not the directory number.
        const QString dir = GetImageDir(skin == 1 ? 1 : 2);
        r.frame[size_t(skin)].SetImage(dir + QStringLiteral("KLineOrderFrame.png"), 1, 0);
        r.frameMove[size_t(skin)].SetImage(dir + QStringLiteral("KLineOrderFrameMove.png"), 1, 0);
    }
    r.set.SetImage(GetImageDir(0) + QStringLiteral("KLineOrderSet.png"), 2, 0);
}

void CKLineOrderLines::FreeResources()
{
    order_lines_resources::Resources& r = order_lines_resources::Get();
    for (QCursor& c : r.cursors)
        c = QCursor();
    for (CImageObj* image : {&r.frame[0], &r.frame[1], &r.frameMove[0], &r.frameMove[1], &r.set})
        image->Release();
    // Clearing the flag lets a later LoadResources read the files again into the same shared
    // object.
    r.loaded = false;
}

// ---- life and flags ----

CKLineOrderLines::CKLineOrderLines()
{
    const ChartLineFlags& flags = GetChartLineFlags();
    m_bShowPositionLines = flags.DealLine != 0;
    m_bShowAverageLines = flags.DealAverageLine != 0;
    m_bShowPendingLines = flags.ConsignLine != 0;
    // Entry 0 is the buy side and entry 1 the sell side, the order that Average(side) relies on.
    m_averages[0].side = 1;
    m_averages[1].side = 2;
    // The default actions go to the chart trade functions; SetActions replaces all three together,
    // so a caller has to supply each one it needs.
    m_actions.applyDrag = [](int32_t codeId, uint32_t ticket, int type, double price) {
        ApplyChartLineDrag(codeId, ticket, type, price);
    };
    m_actions.openDialog = [](int32_t codeId, uint32_t ticket, int type) { OpenChartLineDialog(codeId, ticket, type); };
    m_actions.closeOrCancel = [](int32_t codeId, uint32_t ticket, int type) {
        CloseOrCancelFromChart(codeId, ticket, type);
    };
}

CKLineOrderLines::~CKLineOrderLines() = default;

void CKLineOrderLines::SetActions(OrderLineActions actions) { m_actions = std::move(actions); }

void CKLineOrderLines::LoadShowFlag(int slot)
{
    // The current flag is passed as the default, so a slot with no stored choice keeps what the
    // constructor took from the shell's flags.
    m_bShowPositionLines = GetUserUsageHabit()->GetChartFlag(slot, QStringLiteral("JYX"), m_bShowPositionLines);
}

void CKLineOrderLines::SetShowTradeLines(int show)
{
    m_bShowPositionLines = show != 0;
    // Without an owner the lines are rebuilt for the last product, and nothing is stored, since
    // the slot number comes from the owner.
    Rebuild(m_pOwner ? m_pOwner->m_nCodeId : m_nCodeId);
    if (m_pOwner)
        GetUserUsageHabit()->SetChartFlag(m_pOwner->m_nSlot, QStringLiteral("JYX"), m_bShowPositionLines);
}

// ---- building ----

bool CKLineOrderLines::MatchesProduct(const TradeProduct* product, int32_t codeId) const
{
    // The product's source text is parsed into a code id before comparing; a null product matches
    // nothing.
    return product && CodeIdFromString(QString::fromStdString(product->source)) == codeId;
}

void CKLineOrderLines::AppendPositionLines(const QMR7_CHICANG_INDENT& row, std::vector<OrderLineInfo>& out) const
{
    bool ok = false;
    const uint32_t ticket = row.idText.toUInt(&ok);
    // Lines are found by numeric ticket, so a row whose id is not a number makes no line at all,
    // not even for its stops.
    if (!ok)
        return;
    OrderLineInfo line;
    line.direction = row.direction;
    line.type = kOrderLinePosition;
    line.ticket = ticket;
    line.lots = row.lots;
    line.price = row.openPrice;
    // The open time comes from the position record, not the row. If there is no record it stays 0,
    // which sorts the line to the front.
    if (const _st_Data2_Pos* position = GetTradeData()->FindPosition(ticket))
        line.openTime = uint64_t(position->time);
    AppendWithStops(line, row.stoploss, row.takeprofit, kOrderLinePositionStopLoss, out);
}

void CKLineOrderLines::AppendOrderLines(const QMR7_DATA_ORDER& order, std::vector<OrderLineInfo>& out) const
{
    OrderLineInfo line;
    line.direction = order.dir;
    line.type = kOrderLinePendingOrder;
    line.ticket = order.id;
    line.lots = order.volume;
    line.price = order.price;
    line.openTime = uint64_t(order.orderTime);
    AppendWithStops(line, order.stoploss, order.takeprofit, kOrderLineOrderStopLoss, out);
}

void CKLineOrderLines::Rebuild(int32_t codeId)
{
    // A label the trader moved stays where it was put: the hub rebuilds every
    // chart's lines on position events.
    std::vector<OrderLineInfo> kept;
    // The lines are copied before the list is cleared, as clearing destroys them. On a change of
    // product nothing is kept, so no label place passes from one product to another.
    if (codeId == m_nCodeId)
        for (const auto& line : m_lines)
            kept.push_back(*line);
    m_nCodeId = codeId;
    m_lines.clear();
    const CTradeData* store = GetTradeData();
    std::vector<OrderLineInfo> collected;
    if (m_bShowPositionLines)
        for (const auto& [idText, row] : store->PositionRows())
            if (MatchesProduct(row->product, codeId))
                AppendPositionLines(*row, collected);
    if (m_bShowPendingLines)
        for (const auto& [id, order] : store->Orders())
            if (MatchesProduct(store->GetProductOfSymbol(order->symbol), codeId))
                AppendOrderLines(*order, collected);
    // Equal times keep the store's order, and so each line's stops follow it.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const OrderLineInfo& a, const OrderLineInfo& b) { return a.openTime < b.openTime; });
    m_lines.reserve(collected.size());
    for (OrderLineInfo& line : collected) {
        // With movedOnly set, only a label that was moved sideways gets its ratio back; the slot
        // stays as AppendWithStops set it.
        KeepLabelPlace(line, kept, true);
        m_lines.push_back(std::make_unique<OrderLineInfo>(line));
    }
    ComputeAverages(codeId);
    const TradeProduct* product = store->FindProductBySource(CodeIdToString(codeId).toStdString());
    // If the store does not know the product, the digits keep their previous value.
    if (product && product->symbol)
        m_nDigits = product->symbol->Digits;
}

void CKLineOrderLines::ComputeAverages(int32_t codeId)
{
    const CTradeData* store = GetTradeData();
    const TradeProduct* product = store->FindProductBySource(CodeIdToString(codeId).toStdString());
    // The totals are kept under the position rows' product code.
    const ProductInfo* info = product && !product->positionRows.empty() && product->positionRows.front()
                                  ? store->FindProductInfoByName(product->positionRows.front()->code)
                                  : nullptr;
    for (AverageLineInfo& average : m_averages) {
        // Everything is reset before the test for totals, so when the last position goes no old
        // price or label rectangle is left behind.
        average.lots = 0;
        average.price = 0;
        average.labelSlot = 0;
        average.labelRect = paint::Rect();
        if (!info)
            continue;
        const std::array<double, 3>& totals = average.side == 2 ? info->sell : info->buy;
        average.lots = totals[0];
        // The totals hold lots and the sum of price times lots. One lot at 1.10 and three at 1.20
        // give 4.70 / 4 = 1.175. Lots of practically zero give price 0 instead of a division by
        // zero.
        average.price = std::fabs(totals[0]) < 1e-6 ? 0 : totals[1] / totals[0];
    }
}

void CKLineOrderLines::KeepLabelPlace(OrderLineInfo& line, const std::vector<OrderLineInfo>& kept, bool movedOnly)
{
    // The ticket alone is not enough, because a main line and its stops share it; the type tells
    // them apart.
    auto old = std::find_if(kept.begin(), kept.end(),
                            [&](const OrderLineInfo& k) { return k.ticket == line.ticket && k.type == line.type; });
    if (old == kept.end() || (movedOnly && !old->labelMoved))
        return;
    if (!movedOnly)
        line.labelSlot = old->labelSlot;
    line.labelRatio = old->labelRatio;
    line.labelMoved = old->labelMoved;
}

// The pointer stays owned by m_lines and dies when Rebuild or a trade event replaces that line, so
// it must not be held across either.
OrderLineInfo* CKLineOrderLines::FindLine(uint32_t ticket, uint16_t type) const
{
    for (const auto& line : m_lines)
        if (line->ticket == ticket && line->type == type)
            return line.get();
    return nullptr;
}

// ---- trade events ----

void CKLineOrderLines::AddLines(int32_t codeId, uint32_t ticket, uint16_t kind, const std::vector<OrderLineInfo>* kept)
{
    const CTradeData* store = GetTradeData();
    std::vector<OrderLineInfo> added;
    if (kind == order_line_event::kPosition) {
        const QMR7_CHICANG_INDENT* row = store->FindPositionRow(QString::number(ticket));
        // The row needs a product, but it is not compared with codeId; the caller must pass only
        // events of the shown product.
        if (row && row->product)
            AppendPositionLines(*row, added);
    } else if (kind == order_line_event::kOrder) {
        const QMR7_DATA_ORDER* order = store->FindOrder(ticket);
        if (order && store->GetProductOfSymbol(order->symbol))
            AppendOrderLines(*order, added);
    }
    for (OrderLineInfo& line : added) {
        if (kept)
            KeepLabelPlace(line, *kept, false);
        // New lines go to the end, without sorting by open time; that order comes back with the
        // next Rebuild.
        m_lines.push_back(std::make_unique<OrderLineInfo>(line));
    }
    ComputeAverages(codeId);
}

void CKLineOrderLines::OnTradeEvent(uint32_t ticket, uint16_t kind, uint16_t event, int32_t codeId)
{
    using namespace order_line_event;
    // Each kind follows its own show flag, and an unknown kind counts as hidden.
    const bool shown = kind == kPosition ? m_bShowPositionLines : kind == kOrder && m_bShowPendingLines;
    auto ofTicket = [&](const std::unique_ptr<OrderLineInfo>& line) {
        return line->ticket == ticket && InKindGroup(line->type, kind);
    };
    if (event == kRemoved) {
        // An armed or running drag on this ticket ends before its lines are erased, so it cannot
        // go on for a position or order that is gone.
        if ((m_bArmed || m_bDragging) && m_dragLine.ticket == ticket && InKindGroup(m_dragLine.type, kind))
            Cancel(false);
        // Removal does not ask whether the kind is shown, so no line of a closed ticket stays
        // behind.
        std::erase_if(m_lines, ofTicket);
    } else if (event == kAdded) {
        if (shown)
            AddLines(codeId, ticket, kind, nullptr);
    } else if (event == kChanged && shown) {
        // A change is made by erasing the ticket's lines and building them anew, so a stop that
        // was set or cleared appears or vanishes. The copies taken first carry slot and moved
        // place over to the new lines.
        std::vector<OrderLineInfo> kept;
        for (const auto& line : m_lines)
            if (ofTicket(line))
                kept.push_back(*line);
        std::erase_if(m_lines, ofTicket);
        AddLines(codeId, ticket, kind, &kept);
    }
    // Done for every event, even with the lines hidden, because the totals in the store may have
    // changed.
    ComputeAverages(codeId);
    InvalidateLayer(1);
}

void CKLineOrderLines::InvalidateLayer(int layer, const paint::Rect* rect) const
{
    // A chart without an owner or host has nothing to repaint, so the call does nothing; a null
    // rect is passed on as it is.
    if (m_pOwner && m_pOwner->m_pHost)
        m_pOwner->m_pHost->InvalidateVirtualWnd(layer, m_pOwner, rect);
}

void CKLineOrderLines::InvalidateOverlay(const paint::Rect& rect) const
{
    // An empty rectangle is dropped here, so callers need not check whether there was anything to
    // repaint.
    if (m_pOwner && m_pOwner->m_pHost && !rect.IsEmpty())
        m_pOwner->m_pHost->InvalidateOverlay(m_pOwner, rect);
}
