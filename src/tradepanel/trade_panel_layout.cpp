// The trade panel's geometry, its own painting (background, tab row,
// account column, lines) and the pointer on the tab row and notice band.
#include "tradepanel/trade_panel.h"

#include "tradepanel/trade_panel_top.h"

#include "app/color/color_manager.h"
#include "app/color/trade_panel_roles.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QMouseEvent>

namespace {

// Edges in this layout are absolute pixels counted from the panel's own borders. The grids start
// 30 below the panel's content top, leaving the tab row above them free for the buttons.
constexpr int kGridGap = 10, kGridTop = 30, kToggleWidth = 27, kSummaryGap = 5;
// Distance from the panel's right edge to the right edge of the positions grid. At a width of 1130
// that grid ends at 620 with the summary shown and at 1090 without it.
constexpr int kGridRightWithSummary = 510, kGridRightAlone = 40;
constexpr int kAccountRowHeight = 24, kAccountLabelLeft = 7, kAccountLabelRight = 97, kAccountValueRight = 219;
constexpr int kButtonTop = 1, kButtonHeight = 20, kSmallButton = 20;
// Provisional tab widths before the captions are measured: Chinese, English.
constexpr int kTabWidths[2][CDlgIndent::kTabCount] = {{65, 80, 65, 65, 65}, {120, 130, 120, 140, 140}};
constexpr int kTabPadding = 20;
constexpr int kAutoSizeExtra = 20, kProfitColumnWidth = 100;

// Hint texts of the positions tab; account labels in row order.
constexpr int kTextHintDeviation = 7678, kTextHintClose = 63509;
// The index is the row number, and DrawAccountTexts depends on it: row 0 gets another label for a
// guest, and rows 2 and 6 take the equity and profit colours. Reordering this list means changing
// those indexes too.
constexpr int kAccountLabels[CDlgIndent::kAccountRows] = {16018, 16021, 16024, 46156, 16036, 16030, 16033, 46159};
constexpr int kTextNotices = 16012;
constexpr COLORREF kHiddenValueColour = 0x999999;

const QString kHiddenValue = QStringLiteral("******");
constexpr int kTextGuest = 97100;


// The client's language code 1: English.
bool EnglishClient() { return LanguageCodeForIndex(g_nLangIndex) == 1; }

// Takes four edges, not a size, so one control's right can be passed as the next one's left
// without overlap. A null widget is skipped.
void Place(QWidget* w, int left, int top, int right, int bottom)
{
    if (w)
        w->setGeometry(left, top, right - left, bottom - top);
}

}  // namespace

// A text narrower than the minimum gets exactly the minimum, without padding. From the minimum
// upwards the padding of 20 is added.
int CDlgIndent::TabWidthForText(int textWidth) { return textWidth < kMinTabWidth ? kMinTabWidth : textWidth + kTabPadding; }

// Recomputes every rectangle from the current size, the docked state and the summary switch. The
// tab widths it sets are only provisional, so callers follow it with UpdateTabCaptions, after
// which LayoutTabs measures the real ones.
void CDlgIndent::LayoutControls()
{
    const int w = width(), h = height();
    const bool docked = IsDocked();
    // When docked, the header strip takes the rows above m_nY0 and everything else moves down by
    // that much. Floating, the content starts at 0 and the strip is hidden.
    m_nY0 = docked ? kDockedTop : 0;
    const int y0 = m_nY0;

    const int* widths = kTabWidths[EnglishClient() ? 1 : 0];
    int x = kAccountWidth;
    // Lowering the flag makes the provisional rectangles count as current. Without a later
    // UpdateTabCaptions the tabs would stay at these widths.
    m_bTabsStale = false;
    for (int t = 0; t < kTabCount; ++t) {
        m_rcTabs[t] = paint::Rect(x, y0, x + widths[t], y0 + kTabHeight);
        x += widths[t];
    }
    if (m_pTop) {
        m_pTop->setGeometry(0, 0, w, y0);
        m_pTop->setVisible(docked);
    }
    // The positions grid stands for the whole set of controls: once it exists, the deals, orders,
    // today profit and summary grids are used below without checks of their own.
    if (m_gridPositions) {
        m_rcAccount = paint::Rect(0, y0 + 1, kAccountWidth, h - 1);
        // Rows are stacked without gaps. With m_nY0 at 0, row 2 runs from 49 to 73 and row 3
        // starts at 73.
        for (int i = 0; i < kAccountRows; ++i) {
            const int top = y0 + 1 + kAccountRowHeight * i;
            m_rcAccountLabel[i] = paint::Rect(kAccountLabelLeft, top, kAccountLabelRight, top + kAccountRowHeight);
            m_rcAccountValue[i] = paint::Rect(kAccountLabelRight, top, kAccountValueRight, top + kAccountRowHeight);
        }
        Place(m_btnAccountHide, kAccountValueRight, y0 + 3, kAccountValueRight + kSmallButton, y0 + 3 + kSmallButton);
        Place(m_btnGoFront, kAccountValueRight, y0 + 27, kAccountValueRight + kSmallButton, y0 + 27 + kSmallButton);

        const int gridLeft = kAccountWidth + kGridGap, gridTop = y0 + kGridTop, gridBottom = h - kGridGap;
        const int gridRight = w - (m_bSummaryShown ? kGridRightWithSummary : kGridRightAlone);
        Place(m_gridPositions, gridLeft, gridTop, gridRight, gridBottom);
        Place(m_gridTodayProfit, gridLeft, gridTop, gridRight, gridBottom);
        // These three have no summary beside them, so they run to 5 pixels from the right edge
        // whatever the switch says.
        for (QWidget* full : std::initializer_list<QWidget*>{m_gridDeals, m_gridOrders, m_gridNotices})
            Place(full, gridLeft, gridTop, w - kSummaryGap, gridBottom);
        if (m_bSummaryShown)
            Place(m_btnSummary, gridRight + kGridGap, gridTop, gridRight + kGridGap + kToggleWidth, gridBottom);
        else
            Place(m_btnSummary, w - kToggleWidth, gridTop, w, gridBottom);

        for (CtrlDll::CGridCtrl2* grid : {m_gridPositions, m_gridDeals, m_gridOrders, m_gridTodayProfit})
            grid->AutoSizeColumns(0, kAutoSizeExtra);
        // Must follow the auto-sizing, which would otherwise overwrite these fixed widths.
        for (int c : {7, 8, 9})
            m_gridTodayProfit->SetColumnWidth(c, kProfitColumnWidth);

        // Some buttons share a place: Close, BatchClose and Cancel all start at w - 90, and
        // Deviation overlaps Modify. Only positions are set here; showing one and hiding its
        // neighbours is not this method's work.
        const int bt = y0 + kButtonTop, bb = bt + kButtonHeight;
        Place(m_btnCloseMode, w - 260, bt, w - 190, bb);
        Place(m_btnDeviation, w - 180, bt, w - 110, bb);
        Place(m_btnModify, w - 170, bt, w - 100, bb);
        Place(m_btnClose, w - 90, bt, w - 20, bb);
        Place(m_btnBatchClose, w - 90, bt, w - 10, bb);
        Place(m_btnCancel, w - 90, bt, w - 20, bb);
        m_rcHints[0] = paint::Rect(w - 170, bt, w - 100, bb);
        m_rcHints[1] = paint::Rect(w - 100, bt, w - 20, bb);

        // With the summary off, the grids are shrunk to an empty rectangle instead of being
        // hidden, so their visibility flag stays as it was.
        for (CtrlDll::CGridCtrl2* grid : {m_gridSummary[0], m_gridSummary[3]}) {
            if (m_bSummaryShown)
                Place(grid, w - kSummaryWidth - kSummaryGap, gridTop, w - kSummaryGap, gridBottom);
            else
                grid->setGeometry(QRect());
        }
    }
    // Each layout pass therefore also sends the grids back to their first row and column.
    ScrollGridsHome();
    update();
}

void CDlgIndent::ScrollGridsHome()
{
    for (CtrlDll::CGridCtrl2* grid : {m_gridPositions, m_gridDeals, m_gridOrders, m_gridTodayProfit, m_gridNotices}) {
        if (!grid)
            continue;
        platform::PostWindowMessage(grid, gridmsg::WM_HSCROLL, SB_TOP);
        platform::PostWindowMessage(grid, gridmsg::WM_VSCROLL, SB_TOP);
    }
}

void CDlgIndent::UpdateTabCaptions()
{
    // The order must match the tab indexes: positions, orders, deals, today profit, notices.
    const std::array<QString, kTabCount> captions{GetPositionsTabText(), GetOrdersTabText(), GetDealsTabText(),
                                                  GetTodayProfitTabText(), LoadTextRes(kTextNotices)};
    for (int t = 0; t < kTabCount; ++t)
        if (captions[t] != m_strCaptions[t]) {
            m_strCaptions[t] = captions[t];
            // -1 marks a width as not measured yet, so LayoutTabs measures only captions that
            // really changed.
            m_captionWidths[t] = -1;
        }
    // Raised even when no caption changed, because LayoutControls may just have replaced the
    // measured rectangles with provisional ones.
    m_bTabsStale = true;
    update();
}

// Runs lazily, from painting and from hit testing, and returns at once while the rectangles are
// current. That lets a const method such as TabAt call it, and several caption changes in a row
// cost one measuring pass.
void CDlgIndent::LayoutTabs() const
{
    if (!m_bTabsStale)
        return;
    m_bTabsStale = false;
    const QFontMetrics metrics(m_fontCaption);
    for (int t = 0; t < kTabCount; ++t) {
        if (t != kTabNotices && m_captionWidths[t] < 0)
            m_captionWidths[t] = metrics.horizontalAdvance(m_strCaptions[t]);
        const int width = t == kTabNotices ? kMinTabWidth : TabWidthForText(m_captionWidths[t]);
        // Works from left to right: each tab starts at the right edge its predecessor has just
        // been given. Tab 0 keeps its own left, and its top and bottom pass down the row.
        const int left = t == 0 ? m_rcTabs[0].left : m_rcTabs[t - 1].right;
        const paint::Rect& prev = m_rcTabs[t == 0 ? 0 : t - 1];
        m_rcTabs[t] = paint::Rect(left, prev.top, left + width, prev.bottom);
    }
}

void CDlgIndent::resizeEvent(QResizeEvent* event)
{
    platform::MessageWindow<QWidget>::resizeEvent(event);
    const int w = width(), h = height();
    // The notice band is anchored to the bottom edge. At a height of 320 its first part covers 300
    // to 312 and the two others 295 to 313.
    m_rcNotice[0] = paint::Rect(12, h - 20, 24, h - 8);
    m_rcNotice[1] = paint::Rect(40, h - 25, 190, h - 7);
    m_rcNotice[2] = paint::Rect(190, h - 25, w - 2, h - 7);
    LayoutControls();
    UpdateTabCaptions();
}

// ---- Painting ----

void CDlgIndent::paintEvent(QPaintEvent* event)
{
    // Qt's backing store already buffers the window, so the panel paints
    // straight into it, and only the dirty area: a refresh of the account
    // figures, as on every quote, paints the values that changed alone.
    const QRegion dirty = event->region().intersected(rect());
    // PaintPanel reads an empty region as the whole panel, so an empty one has to stop here.
    if (dirty.isEmpty())
        return;
    paint::Dc dc(this);
    PaintPanel(dc, dirty);
}

// One pixel wider than the column, so that it includes the dividing line at x = kAccountWidth.
QRect CDlgIndent::AccountColumnRect() const { return QRect(0, 0, kAccountWidth + 1, height()); }

QRect CDlgIndent::AccountValuesRect() const
{
    // The rows share their left and right edges and leave no gaps, so joining the first and the
    // last covers them all.
    return m_rcAccountValue[0].ToQRect().united(m_rcAccountValue[kAccountRows - 1].ToQRect());
}

void CDlgIndent::PaintPanel(paint::Dc& dc, const QRegion& dirty)
{
    // Has to come first, since everything below draws from m_rcTabs.
    LayoutTabs();
    m_rcDirty = dirty.isEmpty() ? QRegion(rect()) : dirty;
    const int w = width(), h = height();
    const paint::Rect client(0, 0, w, h);
    dc.FillSolidRect(client, TradePanelColour(CLR_TRADE_PANEL_BACK));
    DrawTabStrip(dc);
    dc.FrameRect(client, TradePanelColour(CLR_TRADE_PANEL_FRAME));
    const COLORREF frame = TradePanelColour(CLR_TRADE_PANEL_FRAME);
    dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, frame});
    // The lines are drawn after the strip because its fills would cover them.
    const int tabBottom = m_rcTabs[0].bottom;
    dc.MoveTo(m_rcTabs[0].left, tabBottom);
    dc.LineTo(w, tabBottom);
    dc.MoveTo(kAccountWidth, m_nY0 - 1);
    dc.LineTo(kAccountWidth, h - 1);
    for (const paint::Rect& tab : m_rcTabs) {
        dc.MoveTo(tab.right, tab.top);
        dc.LineTo(tab.right, tab.bottom);
    }
}

void CDlgIndent::DrawTabStrip(paint::Dc& dc)
{
    // Only what the dirty area shows: the texts are the costly part.
    const paint::Rect tabRow(kAccountWidth, m_rcTabs[0].top, width(), m_rcTabs[0].bottom);
    // Back to front: the row's background, the selected tab over it, then the texts.
    if (m_rcDirty.intersects(tabRow.ToQRect())) {
        dc.FillSolidRect(tabRow, TradePanelColour(CLR_TRADE_PANEL_TAB_ROW));
        dc.FillSolidRect(m_rcTabs[m_nCurTab], TradePanelColour(CLR_TRADE_PANEL_TAB_SELECTED));
        DrawTabTexts(dc);
    }
    if (m_rcDirty.intersects(AccountColumnRect())) {
        DrawAccountBands(dc);
        DrawAccountTexts(dc);
    }
}

void CDlgIndent::DrawTabTexts(paint::Dc& dc)
{
    if (m_nCurTab == kTabPositions) {
        DrawTextInRect(LoadTextRes(kTextHintDeviation), m_rcHints[0], TradePanelColour(CLR_TRADE_PANEL_HINT), dc, 0, true);
        DrawTextInRect(LoadTextRes(kTextHintClose), m_rcHints[1], TradePanelColour(CLR_TRADE_PANEL_HINT), dc, 0, true);
    }
    for (int t = 0; t < kTabCount; ++t)
        DrawTextInRect(m_strCaptions[t], m_rcTabs[t], TradePanelColour(CLR_TRADE_PANEL_TAB_TEXT), dc, 0, false);
}

void CDlgIndent::DrawTextInRect(const QString& text, const paint::Rect& rect, COLORREF colour, paint::Dc& dc,
                                int fontChoice, bool left)
{
    const QFont old = dc.SelectFont(fontChoice == 1 ? m_fontCaption : m_fontText);
    dc.SetTextColor(colour);
    dc.SetBkMode(paint::TRANSPARENT);
    uint32_t format = paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;
    if (!left)
        format |= paint::DT_CENTER;
    dc.DrawText(text, rect, format);
    dc.SelectFont(old);
}

void CDlgIndent::DrawAccountTexts(paint::Dc& dc)
{
    // A guest sees no figures: the hidden look is forced on and remembered.
    const bool guest = GetState()->m_bGuestLogin.load() != 0;
    // This runs while painting, but setting m_bAccountHide keeps it from repeating on the next
    // paint. The setting is written only if it was not 1 already, and nothing here turns the
    // hidden look off again.
    if (guest && !m_bAccountHide) {
        m_bAccountHide = true;
        CUserUsageHabit* habit = GetUserUsageHabit();
        if (habit->m_nAccountHide != 1) {
            habit->m_nAccountHide = 1;
            habit->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 1);
        }
    }
    // Format 36: one line, vertically centred, left-aligned.
    constexpr uint32_t kFormat = paint::DT_VCENTER | paint::DT_SINGLELINE;
    dc.SetBkMode(paint::TRANSPARENT);
    const COLORREF text = TradePanelColour(CLR_GRID_TEXT);
    const QFont old = dc.SelectFont(m_fontAccountLabel);
    dc.SetTextColor(text);
    for (int i = 0; i < kAccountRows; ++i)
        if (m_rcDirty.intersects(m_rcAccountLabel[i].ToQRect()))
            dc.DrawText(LoadTextRes(i == 0 && guest ? kTextGuest : kAccountLabels[i]), m_rcAccountLabel[i], kFormat);
    dc.SelectFont(m_fontAccountValue);
    for (int i = 0; i < kAccountRows; ++i) {
        if (!m_rcDirty.intersects(m_rcAccountValue[i].ToQRect()))
            continue;
        COLORREF colour = text;
        // The hidden look is tested before the coloured rows, so a masked equity or profit does
        // not give away its sign by colour.
        if (m_bAccountHide)
            colour = kHiddenValueColour;
        else if (i == 2)
            colour = m_crValueEquity;
        else if (i == 6)
            colour = m_crValueProfit;
        dc.SetTextColor(colour);
        dc.DrawText(m_bAccountHide ? kHiddenValue : m_strAccountValues[i], m_rcAccountValue[i], kFormat);
    }
    dc.SelectFont(old);
}

// ---- Pointer ----

int CDlgIndent::TabAt(const QPoint& p) const
{
    // The pointer may arrive before the next paint, so the rectangles are brought up to date here
    // too. The result counts from 1, with -1 for no tab.
    LayoutTabs();
    for (int t = 0; t < kTabCount; ++t)
        if (m_rcTabs[t].Contains(p))
            return t + 1;
    return -1;
}

void CDlgIndent::SetHoveredTab(int tab)
{
    m_nHoverTab = tab;
    if (tab > 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CDlgIndent::mouseMoveEvent(QMouseEvent* event)
{
    platform::MessageWindow<QWidget>::mouseMoveEvent(event);
    SetHoveredTab(TabAt(event->position().toPoint()));
}

void CDlgIndent::leaveEvent(QEvent* event)
{
    platform::MessageWindow<QWidget>::leaveEvent(event);
    unsetCursor();
}

void CDlgIndent::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        const int before = m_nCurTab;
        bool tabClicked = false;
        // The tab comes from the last pointer move, not from p. The hover number counts from 1 and
        // m_nCurTab from 0, so hover 3 selects tab 2.
        if (m_nHoverTab > 0) {
            m_nCurTab = m_nHoverTab - 1;
            tabClicked = true;
        } else if ((m_rcNotice[0].Contains(p) || m_rcNotice[1].Contains(p) || m_rcNotice[2].Contains(p)) &&
                   !m_strLatestNotice.isEmpty() && !IsTradeNotLoggedIn()) {
            ShowNoticesTab();
        }
        // Clicking the tab already selected rebuilds nothing. For a new tab the caption update
        // follows the layout, which has reset the tab widths.
        if (tabClicked && m_nCurTab != before) {
            LayoutControls();
            UpdateTabCaptions();
            ShowTabContents();
        }
        UpdateSummaryToggleText();
        update();
    }
    platform::MessageWindow<QWidget>::mouseReleaseEvent(event);
}
