// CKLineWnd: the title strips of the panes painted on layer 2 from their
// laid-out items (the chart style, each formula's label, its line values
// with their check boxes and the hot item's frame, or the overlaid
// products), the pictures they use and the time axis's cursor.
#include "chart/kline/kline_wnd.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_colour_roles.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "libs/controls/image_obj.h"
#include "platform/app_paths.h"

#include <QPixmap>

#include <array>

using kline_paint::SkinColour;

namespace {

constexpr uint32_t kTitleTextFormat = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;

// The strips' pictures, [0] the dark skin's, [1] the white skin's.
struct TitlePictures {
    std::array<CImageObj, 2> check;
    std::array<CImageObj, 2> close;
    std::array<CImageObj, 2> frame;
    QCursor axisCursor{Qt::SizeHorCursor};
    bool loaded = false;
};

TitlePictures& TitleStripPictures()
{
    static TitlePictures pictures;
    return pictures;
}

int TitleSkinIndex() { return GetConfig()->IsWhiteSkin() ? 1 : 0; }

// A strip's drawing state: the chart text font, transparent text; the
// context's own comes back at the end.
class TitleDcScope {
public:
    TitleDcScope(paint::Dc* dc, const QFont& font)
        : m_dc(dc), m_font(dc->SelectFont(font)), m_mode(dc->SetBkMode(paint::TRANSPARENT)), m_text(dc->GetTextColor())
    {
    }
    ~TitleDcScope()
    {
        m_dc->SetTextColor(m_text);
        m_dc->SetBkMode(m_mode);
        m_dc->SelectFont(m_font);
    }
    TitleDcScope(const TitleDcScope&) = delete;
    TitleDcScope& operator=(const TitleDcScope&) = delete;

private:
    paint::Dc* m_dc;
    QFont m_font;
    int m_mode;
    COLORREF m_text;
};

}  // namespace

void CKLineWnd::LoadResources()
{
    TitlePictures& p = TitleStripPictures();
    if (p.loaded)
        return;
    p.loaded = true;
    for (int skin = 0; skin < 2; ++skin) {
        const QString dir = GetImageDir(skin == 1 ? 1 : 2);
        p.check[size_t(skin)].SetImage(dir + QStringLiteral("ZhiBiaoCheckBok.png"), 2, 0);
        p.close[size_t(skin)].SetImage(dir + QStringLiteral("ZhiBiaoClose.png"), 2, 0);
        p.frame[size_t(skin)].SetImage(dir + QStringLiteral("ZhiBiaoFrame.png"), 1, 0);
    }
    const QPixmap cursor(platform::InstallPath(QStringLiteral("cursor/hLeftright.png")));
    if (!cursor.isNull())
        p.axisCursor = QCursor(cursor, 16, 16);
}

const CImageObj& ChartTitleFramePicture(int skin)
{
    CKLineWnd::LoadResources();
    return TitleStripPictures().frame[skin == 1 ? 1 : 0];
}

const CImageObj& ChartTitleCheckPicture(int skin)
{
    CKLineWnd::LoadResources();
    return TitleStripPictures().check[skin == 1 ? 1 : 0];
}

const QCursor& CKLineWnd::TimeAxisCursor()
{
    LoadResources();
    return TitleStripPictures().axisCursor;
}

void CKLineWnd::DrawTitleItems(paint::Dc* dc, const ChartIndicator& indicator, const std::vector<TitleItem>& items)
{
    if (items.empty())
        return;
    const TitlePictures& pictures = TitleStripPictures();
    const size_t skin = size_t(TitleSkinIndex());
    const TitleItem& name = items.front();
    // Items laid out empty had no room before the value axis.
    if (name.rect.IsEmpty())
        return;
    if (name.withImages && name.hot)
        pictures.frame[skin].DrawPng(dc, name.rect, 0);
    dc->SetTextColor(ChartRoleColour(ChartColourRole::TitleText));
    dc->DrawText(name.text, name.rect, kTitleTextFormat);
    for (size_t i = 1; i < items.size(); ++i) {
        const TitleItem& item = items[i];
        if (item.line < 0 || item.line >= indicator.LineCount() || item.rect.IsEmpty())
            continue;
        const IndicatorLine& line = indicator.lines->lines[item.line];
        paint::Rect text = item.rect;
        if (item.withImages) {
            if (item.hot)
                pictures.frame[skin].DrawPng(dc, item.rect, 0);
            const int left = item.rect.left + 3;
            const int top = item.rect.top + (item.rect.Height() - 10) / 2 + 1;
            pictures.check[skin].DrawPng(dc, paint::Rect(left, top, left + 10, top + 10), item.toggle ? 1 : 0);
            text.left = item.rect.left + kTitleCheckBoxWidth;
        }
        dc->SetTextColor(COLORREF(line.colour) & 0xFFFFFF);
        dc->DrawText(item.toggle ? item.text : line.value.text + QStringLiteral(":---"), text, kTitleTextFormat);
    }
}

void CKLineWnd::DrawMainTitle(paint::Dc* dc)
{
    // A chart still waiting for its bars shows only the loading animation.
    if (!dc || !m_bHasProduct || !m_panes[0].visible || !HasBars())
        return;
    LoadResources();
    const QFont font = ChartTextFont();
    const TitleDcScope scope(dc, font);
    const COLORREF plain = ChartRoleColour(ChartColourRole::TitleText);
    const int top = GetPaneTop(0);
    const int left = GetLeftMargin();
    const QString style = ChartStyleTitle(m_nChartStyle);
    dc->SetTextColor(plain);
    dc->DrawText(style, paint::Rect(left, top, GetPlotRight(), top + kline_geometry::kTitleBand), kTitleTextFormat);
    int x = left + m_textExtents.Extent(font, style).width() + 10;
    if (!m_overlays.empty()) {
        // Each text follows the previous one by its width and a gap.
        const auto put = [&](const QString& text, COLORREF colour) {
            dc->SetTextColor(colour);
            const int w = m_textExtents.Extent(font, text).width();
            dc->DrawText(text, paint::Rect(x, top, x + w + 10, top + kline_geometry::kTitleBand), kTitleTextFormat);
            x += w + 10;
        };
        put(LoadLangString(6077), plain);
        // Overlay k's name in the colour its bars take.
        for (size_t k = 0; k < m_overlays.size(); ++k)
            put(OverlayTitleName(int(k)),
                int(k) + 1 < CConfig::kOptionFontFirst ? GetConfig()->OptionColor(int(k) + 1) : plain);
    } else {
        const size_t n = std::min(m_mainIndicators.size(), m_mainTitleItems.size());
        for (size_t i = 0; i < n; ++i)
            DrawTitleItems(dc, *m_mainIndicators[i], m_mainTitleItems[i]);
    }
}

void CKLineWnd::DrawPaneTitle(paint::Dc* dc, int pane)
{
    if (!dc || !m_bHasProduct || pane < 1 || pane >= kPaneCount || !m_panes[size_t(pane)].visible || !HasBars())
        return;
    const ChartIndicator& indicator = m_subIndicators[size_t(pane - 1)];
    if (indicator.name.isEmpty() || !GetData()->KLineData().FindFormular(indicator.name))
        return;
    LoadResources();
    const QFont font = ChartTextFont();
    const TitleDcScope scope(dc, font);
    const std::vector<TitleItem>& items = m_panes[size_t(pane)].titleItems;
    DrawTitleItems(dc, indicator, items);
    const bool volume = indicator.name == QLatin1String("VOL");
    if (indicator.LineCount() == 0 && (volume || indicator.name == QLatin1String("AMOUNT")) && !items.empty() &&
        HasBars() && m_buffer.bars) {
        const KLineItem& bar = m_buffer.bars[TitleBar()];
        const QString text = volume ? QStringLiteral("VOL:") + FormatVolume(bar.volume)
                                    : QStringLiteral("AMOUNT:") + FormatAmount(bar.amount);
        const int x = items.front().rect.right;
        const int width = m_textExtents.Extent(font, text).width();
        // Whole before the value axis, or not at all.
        if (items.front().rect.IsEmpty() || x + width > GetPlotRight())
            return;
        // Option [0] as set, unless it would vanish on this skin's background.
        dc->SetTextColor(kline_paint::ReadableTextOn(kline_paint::ChartBackColour(), GetConfig()->OptionColor(0)));
        dc->DrawText(text, paint::Rect(x, items.front().rect.top, x + width + 10, items.front().rect.bottom),
                     kTitleTextFormat);
    }
}

void CKLineWnd::FollowCursorInTitles(std::vector<paint::Rect>& rects)
{
    // The values shown are those of the bar under the cursor: a new bar
    // lays the strips out again, and both the old and new items repaint.
    if (!HasBars() || TitleBar() == m_nTitleBar)
        return;
    CollectMainTitleRects(rects);
    for (int pane = 1; pane < kPaneCount; ++pane)
        CollectTitleRects(rects, pane);
    LayoutTitles(true);
    CollectMainTitleRects(rects);
    for (int pane = 1; pane < kPaneCount; ++pane)
        CollectTitleRects(rects, pane);
}
