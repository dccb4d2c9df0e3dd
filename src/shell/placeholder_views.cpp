/*
 * Supplies simple windows for four business window types and registers the factories that create
 * them. The quote list and the chart take a page record, keep the bytes they do not interpret, and
 * write them back when asked for a record. Product ids are resolved through the shared data
 * dictionary, both for market keys and for the label that PaintLabel draws. Incoming messages are
 * counted or stored and then still passed to the base class. The tool strip differs: it paints
 * nothing here and keeps a separate strip widget aligned with itself.
 */
#include "shell/placeholder_views.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "shell/main_view.h"
#include "shell/chart_line_flags.h"

#include <QPainter>

namespace {

constexpr int kTextQuoteList = 18100;
constexpr int kTextTickList = 2020;
// K-line, time-sharing, tick, (unused), full tick list.
constexpr int kTextModes[] = {50001, 50101, 50003, 50001, 50103};

// Gives an empty text for id 0 and the bare number for an id the dictionary does not know.
// Otherwise it is the code, followed by two spaces and the name if there is one, as in "GC  Gold".
QString ProductLabel(int32_t codeId)
{
    if (codeId == 0)
        return QString();
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return QString::number(codeId);
    return info.name.isEmpty() ? info.code : info.code + QStringLiteral("  ") + info.name;
}

// The kind in the middle of the pane, the product under it.
void PaintLabel(QWidget& pane, QPainter& p, const QString& kind, const QString& product)
{
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(platform::ToQColor(GetColorManager()->GetColor(CLR_CHART_TEXT)));
    // The two lines meet at the vertical centre. In a pane 200 x 100 the area spans y 4 to 95 with
    // its centre at 49; with a line of 23 the kind takes y 26 to 48 and the product 49 to 71.
    const QRect area = pane.rect().adjusted(4, 4, -4, -4);
    const int line = QFontMetrics(font).height() + 4;
    const QRect top(area.left(), area.center().y() - line, area.width(), line);
    const QRect bottom(area.left(), area.center().y(), area.width(), line);
    const QFontMetrics fm(font);
    p.drawText(top, Qt::AlignCenter, fm.elidedText(kind, Qt::ElideRight, area.width()));
    p.drawText(bottom, Qt::AlignCenter, fm.elidedText(product, Qt::ElideRight, area.width()));
}

}  // namespace

// ---- quote list

PageParamPtr PlaceholderQuoteList::GetPageParam()
{
    PageParamPtr record = PageParam::Make(GetType(), kRecordSize, m_bMaximized, m_bLinked);
    // m_part starts out as long as the record without its header and is only replaced by a read of
    // that same length, so it fills the record exactly.
    record->WriteBytes(PageParam::kHeaderSize, m_part);
    return record;
}

void PlaceholderQuoteList::SetPageParam(const PageParam* record)
{
    if (!record)
        return;
    IQuoteListWnd::SetPageParam(record);
    // A record of type 0 resets the kept bytes to zero. One of another type, or one that is too
    // short, leaves them as they were.
    if (record->Type() == 0)
        std::fill(m_part.begin(), m_part.end(), 0);
    else if (record->Type() == GetType() && record->Size() >= kRecordSize)
        m_part = record->ReadBytes(PageParam::kHeaderSize, kRecordSize - PageParam::kHeaderSize);
}

void PlaceholderQuoteList::SelectInitialList()
{
    m_list = QuoteListDescriptor();
    m_list.name = LoadLangString(kTextQuoteList);
}

bool PlaceholderQuoteList::GetSelectedProduct(SymbolInfo& out)
{
    // Id 0 means nothing is selected; the dictionary is not asked then and out stays untouched.
    return m_nSelected != 0 && GetData()->Dict().GetSymbolInfo(m_nSelected, out);
}

uint32_t PlaceholderQuoteList::GetCurrentListId()
{
    // Packs three ids into one number, lowest byte first: 1, 2 and 3 give 0x030201, or 197121. The
    // ids stay distinct only while each is below 256.
    return m_list.ids[0] | m_list.ids[1] << 8 | static_cast<uint32_t>(m_list.ids[2]) << 16;
}

void PlaceholderQuoteList::SelectProduct(int32_t codeId)
{
    m_nSelected = codeId;
    update();
}

platform::LRESULT PlaceholderQuoteList::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::QuoteListRefresh ||
        (m.message == platform::msg::Notify &&
         (m.wParam == platform::notice::QuoteChanged || m.wParam == platform::notice::ListConfigChanged)))
        ++m_nRefreshes;
    if (m.message == WM_COMMAND)
        m_commands.push_back(static_cast<int>(m.wParam));
    return IQuoteListWnd::OnWindowMessage(m);
}

void PlaceholderQuoteList::PaintView(QPainter& painter)
{
    PaintLabel(*this, painter, LoadLangString(kTextQuoteList), ProductLabel(m_nSelected));
}

// ---- chart view

PageParamPtr PlaceholderChartView::GetPageParam()
{
    namespace C = ChartPageParam;
    PageParamPtr record = C::Make(m_nMode, m_bMaximized, m_bLinked);
    // The kept bytes go in first because they also cover the size, product and mode fields. The
    // writes below then replace those with current values; in the other order an old product would
    // come back.
    if (!m_fixed.empty())
        record->WriteBytes(PageParam::kHeaderSize, m_fixed);
    record->WriteI32(C::kFixedSizeField, C::kFixedSize);
    C::SetProduct(*record, m_nCode, m_nMarket);
    record->WriteI32(C::kMode, m_nMode);
    // The states follow the fixed part and vary in length, so the record must grow before they are
    // written.
    record->Resize(C::kFixedSize + static_cast<int>(m_states.size()));
    record->WriteBytes(C::kFixedSize, m_states);
    return record;
}

void PlaceholderChartView::SetPageParam(const PageParam* record)
{
    namespace C = ChartPageParam;
    if (!record)
        return;
    IChartViewWnd::SetPageParam(record);
    // Runs for every non-null record, including those rejected further down.
    KeepLinkedMapInStep();
    if (record->Type() == 0) {
        const int32_t code = GetData()->Dict().GetFirstQueryCode();
        SymbolInfo info;
        // Mode -1 keeps the current mode, and a product missing from the dictionary gets market
        // key 0.
        SetProduct(code, GetData()->Dict().GetSymbolInfo(code, info) ? info.MarketKey() : 0, -1, false);
        return;
    }
    if (record->Type() != GetType() || record->Size() < C::kFixedSize)
        return;
    m_fixed = record->ReadBytes(PageParam::kHeaderSize, C::kFixedSize - PageParam::kHeaderSize);
    // Three states, each a size and its bytes; kept only when they fit the record.
    int at = C::kFixedSize;
    for (int i = 0; i < 3 && at >= 0; ++i) {
        const int32_t size = record->ReadI32(at);
        // Each step skips a 4-byte size and its data: three empty states advance by 12 in all, and
        // a first state of 10 bytes makes it 22. The 64-bit sum keeps a huge size from overflowing
        // the check. A bad size sets -1, which ends the loop and fails the comparison below.
        at = size >= 0 && at + 4 + int64_t(size) <= record->Size() ? at + 4 + size : -1;
    }
    // The states must end exactly at the record's end. If not, the earlier ones are kept, while
    // the product and mode are still taken.
    if (at == record->Size())
        m_states = record->ReadBytes(C::kFixedSize, record->Size() - C::kFixedSize);
    const int32_t code = record->ReadI32(C::kCode);
    const int32_t mode = record->ReadI32(C::kMode);
    // A code of -1 stands for no product and leaves the shown one in place, as a negative mode
    // does below.
    if (code != -1)
        SetProduct(code, C::MarketKey(*record), -1, true);
    if (mode >= 0)
        SwitchMode(mode);
}

void PlaceholderChartView::KeepLinkedMapInStep()
{
    // Does nothing when the parent is not a CMainView, as for a chart without a parent.
    if (auto* view = dynamic_cast<CMainView*>(parentWidget()))
        view->Layout().SetLinked(this, m_bLinked != 0);
}

void PlaceholderChartView::SetProduct(int32_t codeId, uint32_t marketKey, int mode, bool)
{
    m_nCode = codeId;
    m_nMarket = marketKey;
    if (mode >= 0)
        SwitchMode(mode);
    update();
}

void PlaceholderChartView::InitProduct(int32_t codeId, uint32_t marketKey, int)
{
    SetProduct(codeId, marketKey, -1, false);
}

void PlaceholderChartView::SwitchMode(int mode)
{
    // Repeating the current mode must not touch the previous one: after 0, 2, 2 the previous mode
    // is still 0.
    if (mode == m_nMode)
        return;
    m_nPreviousMode = m_nMode;
    m_nMode = mode;
    update();
}

void PlaceholderChartView::SelectProduct(int32_t codeId, uint32_t)
{
    SymbolInfo info;
    SetProduct(codeId, GetData()->Dict().GetSymbolInfo(codeId, info) ? info.MarketKey() : 0, -1, false);
}

void PlaceholderChartView::OnTradeEvent(uint32_t, int, int, int32_t)
{
    ++m_nTradeEvents;
}

void PlaceholderChartView::Rebuild(int32_t)
{
    ++m_nRebuilds;
}

platform::LRESULT PlaceholderChartView::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Notify && m.wParam == platform::notice::TradeViewsRefresh)
        ++m_nTradeNotices;
    if (m.message == platform::msg::Notify && m.wParam == platform::notice::DataReplaced)
        ++m_nDataNotices;
    return IChartViewWnd::OnWindowMessage(m);
}

void PlaceholderChartView::PaintView(QPainter& painter)
{
    // kTextModes has five entries, so a mode outside 0 to 4, which SwitchMode accepts, is labelled
    // like mode 0 instead of indexing past the table.
    const int mode = m_nMode >= 0 && m_nMode < 5 ? m_nMode : 0;
    PaintLabel(*this, painter, LoadLangString(kTextModes[mode]), ProductLabel(m_nCode));
}

// ---- tick list

PageParamPtr PlaceholderTickList::GetPageParam()
{
    return PageParam::Make(GetType(), kRecordSize, m_bMaximized, m_bLinked);
}

void PlaceholderTickList::SetPageParam(const PageParam* record)
{
    if (!record)
        return;
    ITickListWnd::SetPageParam(record);
    // The product is read at the offset used by chart records; zero or a negative code leaves the
    // shown product unchanged.
    const int32_t code = record->ReadI32(ChartPageParam::kCode);
    if (code > 0)
        SetProduct(code);
}

void PlaceholderTickList::SetProduct(int32_t codeId)
{
    m_nCode = codeId;
    update();
}

void PlaceholderTickList::PaintView(QPainter& painter)
{
    PaintLabel(*this, painter, LoadLangString(kTextTickList), ProductLabel(m_nCode));
}

// ---- tool strip

void PlaceholderChartView::SetAveragePriceLine()
{
    // The value comes from the shared line flags, not from an argument, so the caller has to
    // change the flags before calling this.
    m_bAverageLine = GetChartLineFlags().DealAverageLine != 0;
}

void PlaceholderChartView::SetPendingOrderLines()
{
    m_bPendingLines = GetChartLineFlags().ConsignLine != 0;
}

PlaceholderToolsView::PlaceholderToolsView(CSeparateBar* parentNode) : IToolStripWnd(parentNode)
{
    m_bShowCaptionButton = 0;
    m_bDrawBorder = 0;
}

PlaceholderToolsView::~PlaceholderToolsView()
{
    // The strip is a child of the host, not of this view, so it would outlive the view unless
    // deleted here. If the host has already destroyed it, the QPointer is null and the delete does
    // nothing.
    delete m_pStrip.data();
}

void PlaceholderToolsView::PlaceStrip(const QRect& screenRect)
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    // Made on first placement, once a host exists, and only moved afterwards.
    if (!m_pStrip) {
        m_pStrip = new QWidget(host);
        m_pStrip->setObjectName(QStringLiteral("toolStrip"));
        m_pStrip->hide();
    }
    const QPoint topLeft = host->mapFromGlobal(screenRect.topLeft());
    // Only the position and width follow the rectangle; the height is fixed. A rectangle at (100,
    // 200), 500 wide, in a host whose origin is at (90, 150) puts the strip at (10, 51) with size
    // 500 x 24.
    m_pStrip->setGeometry(topLeft.x(), topLeft.y() + 1, screenRect.width(), kStripHeight);
}

void PlaceholderToolsView::resizeEvent(QResizeEvent* event)
{
    IToolStripWnd::resizeEvent(event);
    PlaceStrip(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void PlaceholderToolsView::moveEvent(QMoveEvent* event)
{
    IToolStripWnd::moveEvent(event);
    // The strip is not a child of this view and does not move along with it, so a move has to
    // place it again just as a resize does.
    PlaceStrip(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void RegisterPlaceholderViews()
{
    // Each factory passes the bar node it is given straight to the constructor; the two empty
    // braces leave the entry's other members at their defaults.
    RegisterBusinessWindowFactory(BusinessWindowType::QuoteList,
                                  {[](CSeparateBar* node) { return new PlaceholderQuoteList(node); }, {}, {}});
    RegisterBusinessWindowFactory(BusinessWindowType::ChartView,
                                  {[](CSeparateBar* node) { return new PlaceholderChartView(node); }, {}, {}});
    RegisterBusinessWindowFactory(BusinessWindowType::TickListView,
                                  {[](CSeparateBar* node) { return new PlaceholderTickList(node); }, {}, {}});
    RegisterBusinessWindowFactory(BusinessWindowType::ToolsView,
                                  {[](CSeparateBar* node) { return new PlaceholderToolsView(node); }, {}, {}});
}
