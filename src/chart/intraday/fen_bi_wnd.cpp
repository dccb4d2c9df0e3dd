// CFenBiWnd: loading, the product's subscription and the painting.
#include "chart/intraday/fen_bi_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/kline/product_price_digits.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "ui/virtual/virtual_screen.h"

#include <cmath>

// The buffer is allocated once, value-initialised, and its capacity must match the allocation.
// Count starts at -1, the mark for nothing loaded, which DrawRows tests before touching the items.
CFenBiWnd::CFenBiWnd()
{
    m_ticks.items.reset(new DetailItem[tick_list::kCapacity]());
    m_ticks.capacity = tick_list::kCapacity;
    m_ticks.count = -1;
}

CFenBiWnd::~CFenBiWnd()
{
    // The subscription begins in SetProduct, so a pane that was never given a product has neither
    // a subscription nor a request to give back.
    if (!m_bProductSet)
        return;
    CDataInterface* data = GetDataInterface();
    data->UnsubscribeCode(m_nCodeId, false);
    data->SendPushCodes(true);
    CancelRequest();
}

void CFenBiWnd::CancelRequest() { tick_list::CancelTickRequest(m_nRequestId, m_nCodeId); }

void CFenBiWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bActive = false;
    m_bProductSet = false;
    m_nRequestId = 0;
    m_bReloadPending = false;
    if (host)
        host->SetVirtualTimer(this, kReloadTimer, kReloadMs);
}

// Only the height decides how many ticks are needed; the width is read afresh at each paint. The
// reload is left to OnTimer, so a run of size changes within one 500 ms tick costs a single
// request.
void CFenBiWnd::OnSize(int width, int height)
{
    const bool heightChanged = height != m_nHeight;
    m_nWidth = width;
    m_nHeight = height;
    if (m_bProductSet && heightChanged)
        m_bReloadPending = true;
}

// The flag is stored before the product test, so an activation that comes first still counts when
// SetProduct loads. It must also be set before LoadTicks, which refuses to load for an inactive
// pane.
void CFenBiWnd::SetActive(bool active)
{
    m_bActive = active;
    if (!m_bProductSet)
        return;
    if (active) {
        LoadTicks(true);
        Redraw();
    } else {
        CancelRequest();
    }
}

void CFenBiWnd::SetProduct(int32_t codeId)
{
    // The subscription moves while m_nCodeId still holds the old product, so this must come before
    // the assignment below. Passing the same product again leaves the subscription alone but still
    // reloads.
    if (codeId != m_nCodeId)
        GetDataInterface()->SwitchSubscribedCode(m_nCodeId, codeId, false);
    m_bProductSet = true;
    m_nCodeId = codeId;
    m_nPriceDigits = GetProductPriceDigits(codeId);
    LoadTicks(true);
    Redraw();
}

void CFenBiWnd::UpdateData(int32_t codeId, bool newRequest)
{
    if (!m_bProductSet || (codeId != -1 && codeId != m_nCodeId))
        return;
    LoadTicks(newRequest);
    if (m_pHost)
        Redraw();
}

// The timer keeps running from Create on and does nothing until OnSize has set the flag.
void CFenBiWnd::OnTimer(uint32_t)
{
    if (!m_bReloadPending)
        return;
    m_bReloadPending = false;
    LoadTicks(true);
    Redraw();
}

void CFenBiWnd::OnLButtonDblClk(int, int)
{
    if (m_toggleFullList)
        m_toggleFullList();
}

void CFenBiWnd::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

// Whole rows only, and at least one however low the pane is. A height of 265 gives (265 - 25) / 24
// = 10 rows; a height of 30 would give 0 and is raised to 1.
int CFenBiWnd::GetRowCount() const
{
    if (m_nHeight < kHeaderHeight)
        return 1;
    return std::max(1, (m_nHeight - kHeaderHeight) / kRowHeight);
}

// Returns true when the buffer holds a window to show. On each failure count becomes -1, so
// DrawRows paints nothing instead of the ticks of an earlier load.
bool CFenBiWnd::LoadTicks(bool newRequest)
{
    if (!m_bActive) {
        m_ticks.count = -1;
        return false;
    }
    const int rows = GetRowCount();
    RequestIds ids;
    // A new request takes a fresh id and hands over the one it replaces. Without one m_nRequestId
    // stays as it is, so CancelRequest still names the last request made.
    if (newRequest) {
        ids.previousId = m_nRequestId;
        ids.newId = QuoteRequestCounter::Next();
        m_nRequestId = ids.newId;
    }
    MarketInfo quote;
    if (!GetData()->DetailData().GetOneDetail(m_nCodeId, -1, -(rows + 1), m_ticks, &ids, newRequest ? 1 : 0) ||
        !GetData()->MarketData().GetOneMarket(m_nCodeId, quote)) {
        m_ticks.count = -1;
        return false;
    }
    m_bOlderTick = false;
    // A full answer holds one tick more than there are rows. With 10 rows and 11 ticks the window
    // moves on by one and shows 10, and the skipped tick stays in the buffer just before
    // windowStart. With 7 ticks all are shown and the first has no predecessor.
    if (m_ticks.count == rows + 1) {
        ++m_ticks.windowStart;
        --m_ticks.count;
        m_bOlderTick = true;
    }
    return true;
}

// Takes a buffer index, not a row number. With windowStart 1 and count 10, the newest tick has
// index 10: it lands in row 9 at 25 + 9 * 24 = 241 when the oldest is on top, otherwise in row 0
// at 25.
int CFenBiWnd::GetRowTop(int index) const
{
    const int first = m_ticks.windowStart;
    const int position = tick_list::OldestAtTop() ? index - first : first + m_ticks.count - 1 - index;
    return kHeaderHeight + kRowHeight * position;
}

void CFenBiWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    DrawBackground(dc);
    DrawHeader(dc);
    DrawRows(dc);
}

void CFenBiWnd::DrawBackground(paint::Dc* dc)
{
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), GetColorManager()->GetColor(CLR_PANEL_BACK));
}

void CFenBiWnd::DrawHeader(paint::Dc* dc)
{
    if (!m_bProductSet)
        return;
    const int kind = tick_list::ProductKind(m_nCodeId);
    const bool volume = tick_list::HasVolume(kind);
    const CConfig* config = GetConfig();
    dc->SetBkMode(paint::TRANSPARENT);
    const QFont old = dc->SelectFont(m_text.Font(5));
    dc->SetTextColor(config->m_colors[23]);
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, kHeaderHeight), GetColorManager()->GetColor(CLR_PANEL_HEAD_BACK));
    // Six pixels stay free on both sides. A width of 312 gives three columns of 100 pixels, or two
    // of 150 for products without a volume.
    const int w = (m_nWidth - 12) / (volume ? 3 : 2);
    constexpr uint32_t kLine = paint::DT_VCENTER | paint::DT_SINGLELINE;
    const GridTextUnder under{QRect(0, 0, m_nWidth, kHeaderHeight), GetColorManager()->GetColor(CLR_PANEL_HEAD_BACK)};
    m_text.Draw(dc, tick_list::TimeHeader(), paint::Rect(6, 0, 6 + w, kHeaderHeight), paint::DT_LEFT | kLine, &under);
    m_text.Draw(dc, LoadTextRes(6066), paint::Rect(6 + w, 0, 6 + 2 * w, kHeaderHeight), paint::DT_CENTER | kLine,
                &under);
    if (volume)
        m_text.Draw(dc, LoadTextRes(6067), paint::Rect(6 + 2 * w, 0, 6 + 3 * w, kHeaderHeight),
                    paint::DT_CENTER | kLine, &under);
    dc->SelectFont(old);
}

void CFenBiWnd::DrawRows(paint::Dc* dc)
{
    if (!m_bProductSet || m_ticks.count == -1)
        return;
    const CConfig* config = GetConfig();
    const CColorManager* colours = GetColorManager();
    const int kind = m_ticks.marketKey[2];
    const bool volume = tick_list::HasVolume(kind);
    // The rows use their own, narrower columns. At a width of 312 with volume c is 90: the time
    // starts at 6, the price ends at 171, the arrow is drawn at 181 and the volume runs from 186
    // to 276.
    const int c = (m_nWidth - 40) / (volume ? 3 : 2);
    const int colourDigits = DictionaryPriceDigits(m_nCodeId);
    const QFont& timeFont = m_text.Font(2);
    const QFont& valueFont = m_text.Font(3);
    const QFont old = dc->GetFont();
    dc->SetBkMode(paint::TRANSPARENT);
    constexpr uint32_t kLine = paint::DT_VCENTER | paint::DT_SINGLELINE;
    const DetailItem* ticks = m_ticks.items.get();
    const int first = m_ticks.windowStart;
    const int end = first + m_ticks.count;
    const auto underOf = [&](int i) {
        const int n = i - first + 1;  // stripes count from the oldest shown tick
        return GridTextUnder{QRect(1, GetRowTop(i), m_nWidth - 2, kRowHeight),
                             colours->GetColor(n % 2 == 1 ? CLR_TICK_LIST_BACK : CLR_GRID_ROW_BACK)};
    };
    // Oldest first, one font at a time: the stripes and times, then prices,
    // arrows and volumes.
    dc->SelectFont(timeFont);
    dc->SetTextColor(config->m_colors[5]);
    TimeInfo fields;
    for (int i = first; i < end; ++i) {
        const GridTextUnder under = underOf(i);
        const int y = under.rect.top();
        dc->FillSolidRect(paint::Rect(1, y, m_nWidth - 1, y + kRowHeight), under.colour);
        m_text.Draw(dc, tick_list::TimeText(ticks[i].time, fields), paint::Rect(6, y, 6 + c, y + kRowHeight),
                    paint::DT_LEFT | kLine, &under);
    }
    dc->SelectFont(valueFont);
    for (int i = first; i < end; ++i) {
        const GridTextUnder under = underOf(i);
        const int y = under.rect.top();
        const DetailItem& tick = ticks[i];
        // The item at i - 1 may serve as reference only if it was loaded: for the first shown tick
        // that holds only when LoadTicks kept an older one.
        const auto [direction, colour] =
            tick_list::PriceLookOf(ticks, i, i > first || m_bOlderTick, m_nPriceDigits, colourDigits);
        // Unclipped: a price wider than its cell shows whole, into the time cell's free end.
        dc->SetTextColor(colour);
        m_text.Draw(dc, FormatPrice(tick.price, m_nPriceDigits, false),
                    paint::Rect(6 + c, y, 6 + 2 * c - 15, y + kRowHeight), paint::DT_RIGHT | paint::DT_NOCLIP | kLine, &under);
        if (direction != 0)
            m_arrows.Draw(dc, direction > 0, 6 + 2 * c - 5, y + 5);
        if (volume) {
            dc->SetTextColor(config->m_colors[6]);
            m_text.Draw(dc, tick_list::VolumeText(tick, kind), paint::Rect(6 + 2 * c, y, 6 + 3 * c, y + kRowHeight),
                        paint::DT_RIGHT | kLine, &under);
        }
    }
    dc->SelectFont(old);
}
