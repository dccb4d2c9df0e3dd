// CKLineWnd: the title strips of the panes laid out as items. The painter
// draws these items and the mouse hit-tests, hot-tracks and toggles them.
#include "chart/kline/kline_wnd.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "ui/controls/indicator_table.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>

#include <algorithm>

using namespace kline_geometry;

namespace {

// The same gap follows the chart style name, each name item and each overlay name.
// CollectMainTitleRects and HitOverlayTitle add it up separately, so both must keep using it in
// the same places.
constexpr int kTitleGap = 10;
constexpr int kMainValueMinWidth = 100;
constexpr int kPaneValueWidth = 100;

const char* const kChartStyleNames[] = {"K", "BAR", "TWR", "OPEN", "CLOSE", "HIGH", "LOW"};

// An index outside the table gives an empty string, which measures as zero wide, so the callers
// can lay out behind it without a check of their own.
QString TitleStyleName(int style)
{
    if (style < 0 || style >= int(std::size(kChartStyleNames)))
        return {};
    return QString::fromLatin1(kChartStyleNames[style]);
}

// The old items' flags, when the vectors match in count; the new rectangles stay.
void CarryTitleFlags(const std::vector<TitleItem>& from, std::vector<TitleItem>& to)
{
    // Flags are carried by position. With a different count, index i may stand for another line,
    // so the new items keep their defaults instead of taking a stranger's hot or toggle state.
    if (from.size() != to.size())
        return;
    for (size_t i = 0; i < to.size(); ++i) {
        to[i].hot = from[i].hot;
        to[i].parametersButton = from[i].parametersButton;
        to[i].withImages = from[i].withImages;
        to[i].toggle = from[i].toggle;
    }
}

bool TitleItemHolds(const TitleItem& item, int x, int y) { return item.rect.Contains(QPoint(x, y)); }

}  // namespace

QFont CKLineWnd::ChartTextFont() const
{
    // The chart font of the configuration's font table.
    constexpr int kChartFont = 2;
    // Fonts lie one after another in the option table, so the offset is the font number times the
    // words per font. A missing record falls back to the chart's own m_textFont.
    const LogFontRecord* record =
        GetConfig()->OptionFont(CConfig::kOptionFontFirst + kChartFont * CConfig::kOptionFontWords);
    return record ? FontFromLogFont(*record) : m_textFont;
}

// Decides which formula lines get a title item: those with a draw word and those drawn as curves.
// The other kinds take no place in the strip.
bool CKLineWnd::IsValueLine(const IndicatorLine& line) { return line.drawWord != 0 || line.value.kind == kLineCurve; }

// Picks the bar whose values the titles show: the one under the cross cursor, else the last
// visible one. With windowStart 200 and count 50 the visible bars are 200 to 249, and a cursor
// over bar 260 falls back to 249. The layout methods call it only when HasBars holds.
int CKLineWnd::TitleBar() const
{
    const int first = m_buffer.windowStart;
    const int last = m_buffer.windowStart + m_buffer.count - 1;
    if (!m_bCrossCursor)
        return last;
    const int b = XToBar(m_nCursorX);
    return b < first || b > last ? last : b;
}

// Builds the name with its parameters for the chart's current period, such as MA(5,10) for a
// formula MA with the values 5 and 10. Parameters are printed without decimals, and a formula that
// is unknown or has none keeps its bare name.
QString CKLineWnd::IndicatorLabel(const QString& name) const
{
    const CFormularContent* f = GetData()->KLineData().FindFormular(name);
    if (!f || f->ParamCount() <= 0)
        return name;
    QStringList values;
    for (int n = 0; n < f->ParamCount(); ++n)
        values << QString::asprintf("%.0f", double(GetFormularParamValue(n, m_nPeriod, *f)));
    return name + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Reads the line and bar without any range check. AppendValueItems has already tested that the
// values exist and that the bar lies inside them; another caller must do the same.
QString CKLineWnd::LineValueText(const ChartIndicator& indicator, int line, int bar) const
{
    const IndicatorLine& l = indicator.lines->lines[line];
    const float value = float(l.value.values[bar]);
    // An indicator with an info record is formatted with that record's decimalsB as well as the
    // chart's digits; one without it is formatted by the digits alone.
    if (const IndicatorInfo* info = FindIndicatorInfo(indicator.name)) {
        QString out;
        return FormatPriceText(out, info->decimalsB, value, m_nDigits);
    }
    return FormatPrice(value, m_nDigits, true);
}

namespace {

// The value items of a formula's lines, from x on; width is the item width
// (grown is true when the text may widen it for this and the later items).
void AppendValueItems(const CKLineWnd& chart, const ChartIndicator& indicator, const QFontMetrics& metrics,
                      int top, int& x, int& width, bool grows, std::vector<TitleItem>& items)
{
    const int bar = chart.TitleBar();
    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        if (!CKLineWnd::IsValueLine(line))
            continue;
        TitleItem item;
        item.line = l;
        const ARRAY_BE& v = line.value;
        // The bar must lie between the line's first and last valid bar and below its capacity, or
        // reading the value would leave the array. A line without a value there still gets an item
        // with its text alone, so the number of items does not depend on the cursor.
        const bool inRange = v.values && bar >= v.firstBar && bar <= v.lastBar && bar < line.capacity;
        item.text = inRange ? v.text + QLatin1Char(':') + chart.LineValueText(indicator, l, bar) : v.text;
        // The width belongs to the caller and never shrinks. Starting at 100, a text 95 wide
        // raises it to 115, and a following text 60 wide still gets 115; on the main pane this
        // carries on into the next indicator.
        if (grows)
            width = std::max(width, metrics.horizontalAdvance(item.text) + 20);
        item.rect = paint::Rect(x, top, x + width, top + kTitleBand);
        // Moving the caller's x lets the next item, or the next main indicator, start exactly
        // where this one ends.
        x += width;
        items.push_back(std::move(item));
    }
}

// The strip stops before the value axis: from the first item whose text
// (after its check box) would reach past the plot's right edge on, the
// items are laid out empty, so they are neither painted nor hit; the rest
// end at that edge at most. The items stay, one per value line, so the
// curve painter still finds a line's toggle at its place.
void FitTitleItems(std::vector<TitleItem>& items, int right, const QFontMetrics& metrics)
{
    bool full = false;
    for (TitleItem& item : items) {
        const int box = item.line >= 0 && item.withImages ? CKLineWnd::kTitleCheckBoxWidth : 0;
        // Once one item does not fit, the flag stays set for the rest, so no shorter later item
        // can appear behind a gap. With the edge at 800, an unboxed item at 750 with a text 60
        // wide would reach 810 and is the first to be emptied.
        full = full || item.rect.left + box + metrics.horizontalAdvance(item.text) > right;
        if (full)
            item.rect.left = std::min(item.rect.left, right);
        // An emptied item gets right equal to left: one starting at 750 becomes 750 to 750, one
        // starting at 900 becomes 800 to 800. An item whose text fits but whose box runs over,
        // such as 700 to 810, is only cut to end at 800.
        item.rect.right = full ? item.rect.left : std::min(item.rect.right, right);
    }
}

// The name item is placed first in every strip. HitMainTitle and HitPaneTitle test only the front
// item, so this order must not change.
TitleItem NameItem(const QString& label, const QFontMetrics& metrics, int x, int top)
{
    TitleItem item;
    item.parametersButton = 1;
    item.text = label;
    item.rect = paint::Rect(x, top, x + metrics.horizontalAdvance(label) + kTitleGap, top + kTitleBand);
    return item;
}

}  // namespace

QString CKLineWnd::ChartStyleTitle(int style) { return TitleStyleName(style); }

// Measures with the chart font for a single strip; LayoutTitles builds the metrics once and shares
// them among all panes.
void CKLineWnd::LayoutMainTitle(bool keepFlags) { LayoutMainTitle(keepFlags, QFontMetrics(ChartTextFont())); }

void CKLineWnd::LayoutPaneTitle(bool keepFlags, int pane)
{
    LayoutPaneTitle(keepFlags, pane, QFontMetrics(ChartTextFont()));
}

void CKLineWnd::LayoutMainTitle(bool keepFlags, const QFontMetrics& metrics)
{
    std::vector<std::vector<TitleItem>> laid;
    // Remembers which bar the titles were laid out for; -1 means there were no bars to read values
    // from.
    m_nTitleBar = HasBars() ? TitleBar() : -1;
    if (m_bHasProduct && m_panes[0].visible) {
        const int top = GetPaneTop(0);
        // x and width live outside the loop because all main indicators share one row, which
        // begins after the chart style name.
        int x = GetLeftMargin() + metrics.horizontalAdvance(TitleStyleName(m_nChartStyle)) + kTitleGap;
        int width = kMainValueMinWidth;
        for (const auto& main : m_mainIndicators) {
            std::vector<TitleItem> items;
            items.push_back(NameItem(IndicatorLabel(main->name), metrics, x, top));
            x = items.back().rect.right;
            if (HasBars())
                AppendValueItems(*this, *main, metrics, top, x, width, true, items);
            // Fitting changes the rectangles but not x. When one indicator runs past the edge, the
            // next starts beyond it and is emptied as well.
            FitTitleItems(items, GetPlotRight(), metrics);
            // Each main indicator adds one entry, even when its items are all empty, because
            // HitMainTitle pairs titles and indicators by index.
            laid.push_back(std::move(items));
        }
    }
    if (keepFlags && laid.size() == m_mainTitleItems.size())
        for (size_t i = 0; i < laid.size(); ++i)
            CarryTitleFlags(m_mainTitleItems[i], laid[i]);
    // Without a product or with the pane hidden nothing was laid out, so this clears the old items
    // and leaves nothing to hit.
    m_mainTitleItems = std::move(laid);
}

void CKLineWnd::LayoutPaneTitle(bool keepFlags, int pane, const QFontMetrics& metrics)
{
    if (pane < 1 || pane >= kPaneCount)
        return;
    KLinePane& p = m_panes[size_t(pane)];
    // Pane 0 is the price pane with its own layout, so pane 1 shows sub-indicator 0, pane 2 shows
    // sub-indicator 1, and so on.
    const ChartIndicator& sub = m_subIndicators[size_t(pane - 1)];
    std::vector<TitleItem> items;
    m_nTitleBar = HasBars() ? TitleBar() : -1;
    if (m_bHasProduct && p.visible && GetData()->KLineData().FindFormular(sub.name)) {
        const int top = GetPaneTop(pane);
        items.push_back(NameItem(IndicatorLabel(sub.name), metrics, GetLeftMargin(), top));
        int x = items.back().rect.right;
        // Sub-pane items keep this fixed width since growing is turned off, so the columns stay in
        // place while the values change with the cursor.
        int width = kPaneValueWidth;
        if (HasBars())
            AppendValueItems(*this, sub, metrics, top, x, width, false, items);
        FitTitleItems(items, GetPlotRight(), metrics);
    }
    if (keepFlags)
        CarryTitleFlags(p.titleItems, items);
    p.titleItems = std::move(items);
}

void CKLineWnd::LayoutTitles(bool keepFlags)
{
    const QFontMetrics metrics(ChartTextFont());
    LayoutMainTitle(keepFlags, metrics);
    for (int pane = 1; pane < kPaneCount; ++pane)
        LayoutPaneTitle(keepFlags, pane, metrics);
}

void CKLineWnd::CollectMainTitleRects(std::vector<paint::Rect>& rects) const
{
    if (!m_bHasProduct || !m_panes[0].visible)
        return;
    // Without overlays each item gives its own rectangle. With overlays the strip holds other
    // texts, so one rectangle covers the style name, the loaded text and all overlay names, each
    // with its gap.
    if (m_overlays.empty()) {
        for (const auto& items : m_mainTitleItems)
            for (const TitleItem& item : items)
                rects.push_back(item.rect);
        return;
    }
    const QFontMetrics metrics(ChartTextFont());
    int width = metrics.horizontalAdvance(TitleStyleName(m_nChartStyle)) + kTitleGap +
                metrics.horizontalAdvance(LoadLangString(6077)) + kTitleGap;
    for (size_t k = 0; k < m_overlays.size(); ++k)
        width += metrics.horizontalAdvance(OverlayTitleName(int(k))) + kTitleGap;
    const int top = GetPaneTop(0);
    rects.emplace_back(GetLeftMargin(), top, GetLeftMargin() + width, top + kTitleBand);
}

void CKLineWnd::CollectTitleRects(std::vector<paint::Rect>& rects, int pane) const
{
    if (pane < 1 || pane >= kPaneCount || !m_panes[size_t(pane)].visible)
        return;
    for (const TitleItem& item : m_panes[size_t(pane)].titleItems)
        rects.push_back(item.rect);
}

QString CKLineWnd::OverlayTitleName(int overlay) const
{
    if (overlay < 0 || overlay >= int(m_overlays.size()))
        return {};
    // The product-label mode: 1 the traditional name, 2 the code, else the
    // display name (also when the chosen one is empty).
    SymbolInfo info;
    // A product the dictionary does not know is shown under the name stored in the overlay's own
    // buffer.
    if (!GetData()->Dict().GetSymbolInfo(m_overlays[size_t(overlay)]->codeId, info))
        return m_overlays[size_t(overlay)]->buffer.name;
    const int mode = GetConfig()->m_nNameDisplay;
    const QString chosen = mode == 1 ? info.names[1] : mode == 2 ? info.code : info.name;
    return chosen.isEmpty() ? info.name : chosen;
}

ChartIndicator* CKLineWnd::HitMainTitle(int x, int y) const
{
    // Layout and indicator list are separate vectors and may differ in length until the next
    // layout; the smaller count keeps the index valid in both. The returned pointer stays owned by
    // m_mainIndicators.
    const size_t n = std::min(m_mainTitleItems.size(), m_mainIndicators.size());
    for (size_t i = 0; i < n; ++i)
        if (!m_mainTitleItems[i].empty() && TitleItemHolds(m_mainTitleItems[i].front(), x, y))
            return m_mainIndicators[i].get();
    return nullptr;
}

bool CKLineWnd::HitPaneTitle(int pane, int x, int y) const
{
    if (!m_bHasProduct || pane < 1 || pane >= kPaneCount || !m_panes[size_t(pane)].visible)
        return false;
    const auto& items = m_panes[size_t(pane)].titleItems;
    return !items.empty() && TitleItemHolds(items.front(), x, y);
}

// Overlay names have no title items, so their places are measured again on each call, with the
// same sums as in CollectMainTitleRects.
KLineOverlay* CKLineWnd::HitOverlayTitle(int x, int y) const
{
    if (m_overlays.empty())
        return nullptr;
    const QFontMetrics metrics(ChartTextFont());
    const int top = GetPaneTop(0);
    if (y < top || y >= top + kTitleBand)
        return nullptr;
    int left = GetLeftMargin() + metrics.horizontalAdvance(TitleStyleName(m_nChartStyle)) +
               metrics.horizontalAdvance(LoadLangString(6077)) + 2 * kTitleGap;
    for (size_t k = 0; k < m_overlays.size(); ++k) {
        const int w = metrics.horizontalAdvance(OverlayTitleName(int(k)));
        // The gap after a name hits nothing. With left at 100 and names 40 and 60 wide, x from 100
        // to 139 is the first overlay, 140 to 149 none, and 150 to 209 the second.
        if (x >= left && x < left + w)
            return m_overlays[k].get();
        left += w + kTitleGap;
    }
    return nullptr;
}
