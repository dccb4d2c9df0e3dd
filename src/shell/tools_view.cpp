/*
 * Runs a strip of chart tool buttons that appears over a host view while the mouse is there.
 * CToolsView takes the place in the page layout; it creates CToolsWnd as its hidden sibling, keeps
 * it placed over itself and shows it when the mouse moves. The strip hides itself when the mouse
 * leaves it. Commands reach the strip as window messages and end in OnToolCommand, which changes
 * the chart lines, the side panes or the page layout. The line flags are shared through
 * GetChartLineFlags and saved after a change, so a chart and the stored setting have to be updated
 * together.
 */
#include "shell/tools_view.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "platform/command_ids.h"
#include "platform/notice_codes.h"
#include "shell/chart_line_flags.h"
#include "shell/main_view.h"
#include "ui/controls/png_button.h"
#include "ui/virtual/separate_bar.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A row's index is also the button's index in m_buttons; the constructor and ReloadTips both rely
// on that. The id is the key for ToolStripButtonLeft.
struct ToolStripButtonSpec {
    int id;
    const char* image;
    int tipId;
};

// In the order the hovered tip is looked for.
constexpr ToolStripButtonSpec kToolStripButtons[CToolsWnd::kButtonCount] = {
    {101, "Size_left.png", 33439},      {102, "Size_right.png", 33439},    {103, "SwichChart.png", 63511},
    {104, "DealLine.png", 33445},       {105, "KlinePos.png", 33448},      {107, "ZhiBiaoMgr.png", 63513},
    {108, "refreshdata.png", 33451},    {109, "kline-askline.png", 33484}, {110, "kline-bidline.png", 33487},
};

// Left edges of the left group: 1, then a gap of 15, then gaps of 5.
int ToolStripButtonLeft(int id)
{
    // With buttons 22 wide the first step is 37 (1 to 38) and the later ones 27 (38 to 65). The
    // order on screen is not the table's: 108 stands last, after 110.
    switch (id) {
    case 101: return 1;
    case 103: return 38;
    case 104: return 65;
    case 105: return 92;
    case 107: return 119;
    case 109: return 146;
    case 110: return 173;
    case 108: return 200;
    // Reached by 102, which LayoutButtons puts at the right edge instead.
    default: return -1;
    }
}

// One picker for all strips. While it is empty, PickLayout opens the real menu.
CToolsWnd::LayoutMenuPicker& ToolStripLayoutPicker()
{
    static CToolsWnd::LayoutMenuPicker picker;
    return picker;
}

// The shared hover overlay of the skinned buttons, one per skin.
const CImageObj* ToolStripHoverOverlay(bool light)
{
    // Static, so the pointer handed to SetHoverOverlay stays valid after this returns. Each
    // overlay is made at its first use.
    static CImageObj overlays[2];
    CImageObj& overlay = overlays[light ? 1 : 0];
    if (overlay.IsEmpty()) {
        QImage glow(8, 8, QImage::Format_ARGB32_Premultiplied);
        glow.fill(light ? QColor(0, 0, 0, 24) : QColor(255, 255, 255, 40));
        overlay.SetImage(glow, 1, 1);
    }
    return &overlay;
}

// Inverts the ask or bid line on every chart view and saves it.
void ToolStripTogglePriceLine(int& flag, void (IChartViewWnd::*show)(bool), const char* key)
{
    // The flag is a reference into the shared flags, so the new value is in place before the
    // charts are told. Any value but 0 counts as on: 0 becomes 1, and 1 or 2 becomes 0.
    flag = flag != 0 ? 0 : 1;
    for (IChartViewWnd* chart : PageChartViews())
        (chart->*show)(flag != 0);
    WriteChartLineFlag(key, flag);
}

}  // namespace

CToolsWnd::CToolsWnd(QWidget* parent) : platform::MessageWindow<QWidget>(parent)
{
    setObjectName(QStringLiteral("toolStrip"));
    // Qt doesn't clear the background with this set, so paintEvent has to fill the whole strip.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends mouse moves only while a button is held, and the hover tips would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    hide();
    LoadTradeLineFlags();
    const QString dir = GetImageDir(0);
    for (int i = 0; i < kButtonCount; ++i) {
        CXDIButton& b = m_buttons[i];
        b.m_nId = kToolStripButtons[i].id;
        b.Attach(this);
        b.SetImage(dir + QString::fromLatin1(kToolStripButtons[i].image), 3, 1);
    }
    ReloadTips();
    // Paired with RemoveObserver in the destructor, so the language object isn't left with a
    // pointer to a deleted strip.
    GetLangPublic()->AddObserver(this);
    UpdateSkin();
}

CToolsWnd::~CToolsWnd()
{
    GetLangPublic()->RemoveObserver(this);
}

void CToolsWnd::SetLayoutMenuPickerForTesting(LayoutMenuPicker picker)
{
    ToolStripLayoutPicker() = std::move(picker);
}

CXDIButton* CToolsWnd::Button(int id)
{
    for (CXDIButton& b : m_buttons)
        if (b.m_nId == id)
            return &b;
    return nullptr;
}

void CToolsWnd::ReloadTips()
{
    CTextRes* texts = CTextRes::GetInstance();
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i].SetToolTipInfo(texts->LoadStringW(kToolStripButtons[i].tipId), kTipDelayMs);
    // The tip now on the strip is still in the old language. An empty one means no tip is up, and
    // it stays empty.
    if (!toolTip().isEmpty())
        setToolTip(HoveredTip());
}

COLORREF CToolsWnd::BorderColor() const
{
    // A COLORREF has blue in its high byte: 0xCBC4B9 is red 0xB9, green 0xC4, blue 0xCB.
    return GetConfig()->m_nSkin == 1 ? 0xCBC4B9 : 0x2F2D2B;
}

void CToolsWnd::UpdateSkin()
{
    const bool light = GetConfig()->m_nSkin == 1;
    m_crBack = light ? 0xFAFAFA : 0x141414;
    // Set for the button class, not for this strip's buttons alone.
    CPngButtonEx::SetHoverOverlay(ToolStripHoverOverlay(light));
    update();
}

// The loop doesn't stop at the first match: if two buttons are in the hover state, the later one
// in the table wins. Without a hovered button the tip is empty.
QString CToolsWnd::HoveredTip() const
{
    QString tip;
    for (const CXDIButton& b : m_buttons)
        if (b.m_nState == CXDIButton::kStateHover)
            tip = b.GetToolTip();
    return tip;
}

void CToolsWnd::LayoutButtons()
{
    const QRect client = rect();
    for (CXDIButton& b : m_buttons) {
        // QRect::right() is the last pixel inside, hence the + 1 below: in a strip 800 wide the
        // right button starts at 799 + 1 - 23 = 777, which leaves one pixel for the border.
        const int left = ToolStripButtonLeft(b.m_nId);
        if (left >= 0)
            b.MoveWindow(QRect(client.left() + left, client.top(), kButtonSize, kButtonSize));
        else  // the right pane's button, alone at the right edge
            b.MoveWindow(QRect(client.right() + 1 - 23, client.top() + 1, kButtonSize, kButtonSize));
    }
}

void CToolsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void CToolsWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(m_crBack));
    painter.setPen(platform::ToQColor(BorderColor()));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
    // -1 the right and bottom edges would fall outside the strip.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The hovered or pressed button stands out on a face of its own.
    const bool light = GetConfig()->m_nSkin == 1;
    // All faces are filled before any button is painted, or they would cover the icons.
    for (const CXDIButton& b : m_buttons)
        if (b.m_nState != CXDIButton::kStateNormal)
            painter.fillRect(b.WindowRect(), light ? QColor(0xE4, 0xE8, 0xEE) : QColor(0x30, 0x34, 0x3A));
    for (const CXDIButton& b : m_buttons)
        b.Paint(painter);
}

void CToolsWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
    // The buttons saw the move first (they filter the strip's events).
    const QString wanted = HoveredTip();
    // Also clears the tip when the pointer moves from a button to the bare strip.
    if (wanted != toolTip())
        setToolTip(wanted);
    QWidget::mouseMoveEvent(event);
}

void CToolsWnd::leaveEvent(QEvent* event)
{
    m_bHover = false;
    setToolTip(QString());
    update();
    // The view below gets the mouse moves again once the strip is hidden, and its mouseMoveEvent
    // brings the strip back.
    hide();
    QWidget::leaveEvent(event);
}

void CToolsWnd::keyPressEvent(QKeyEvent* event)
{
    // Accepted, so Qt doesn't pass Escape on to the parent widget.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

platform::LRESULT CToolsWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    // The command is in the low 16 bits: a wParam of 0x10068 gives 0x68, which is 104.
    case kCommandMessage: return OnToolCommand(static_cast<int>(m.wParam & 0xFFFF));
    case platform::msg::Notify:
        if (m.wParam == platform::WPARAM(platform::notice::LanguageChanged))
            ReloadTips();
        return 0;
    default: return 0;
    }
}

int CToolsWnd::OnToolCommand(int code)
{
    ChartLineFlags& f = GetChartLineFlags();
    switch (code) {
    case kLeftPane:
        ToggleSidePane(kSideLeft);
        update();
        break;
    case kRightPane:
        ToggleSidePane(kSideRight);
        update();
        break;
    case kLayoutMenu: ShowChartLayoutMenu(); break;
    case kDealLines:
        // Deal lines and the average line exclude each other: turning one on turns the other off,
        // here and under kDealAverageLine. Turning one off leaves the other as it is.
        if (f.DealLine != 0) {
            ShowDealLines(0);
        } else {
            ShowDealLines(1);
            ShowDealAverageLine(0);
        }
        break;
    case kRightSpace: ToggleRightSpace(); break;
    case kIndicatorManager:
        // Posted to the top-level window, so it is handled after this command has returned.
        platform::PostWindowMessage(window(), appmsg::WM_COMMAND, platform::WPARAM(platform::cmd::IndicatorManager));
        break;
    case kRefresh:
        // The panes are held as QPointer, which turns null when a pane is deleted; hence the check
        // for each one.
        if (CMainView* view = GetMainView())
            for (const QPointer<IBusinessWnd>& wnd : view->Layout().RegisteredPanes())
                if (wnd)
                    wnd->CanRefresh();
        break;
    case kAskLine: ToolStripTogglePriceLine(f.AskPrice, &IChartViewWnd::SetAskPriceLine, "AskPrice"); break;
    case kBidLine: ToolStripTogglePriceLine(f.BidPrice, &IChartViewWnd::SetBidPriceLine, "BidPrice"); break;
    case kDealAverageLine:
        if (f.DealAverageLine != 0) {
            ShowDealAverageLine(0);
        } else {
            ShowDealLines(0);
            ShowDealAverageLine(1);
        }
        break;
    case kPendingLines:
        // SetPendingOrderLines is given no state, so the shared flag has to change before the
        // charts are called.
        f.ConsignLine = f.ConsignLine != 0 ? 0 : 1;
        for (IChartViewWnd* chart : PageChartViews())
            chart->SetPendingOrderLines();
        WriteChartLineFlag("ConsignLine", f.ConsignLine);
        break;
    case kRemoveAllLines:
        // Clears the shared flags through the reference before any chart is called, since the last
        // two calls in the loop pass no value.
        f = ChartLineFlags{0, 0, 0, 0, 0};
        for (IChartViewWnd* chart : PageChartViews()) {
            chart->SetAskPriceLine(false);
            chart->SetBidPriceLine(false);
            chart->SetShowTradeLines(false);
            if (chart->Mode() == 0)
                chart->Redraw();
            chart->SetAveragePriceLine();
            chart->SetPendingOrderLines();
        }
        // "DealLine" is written too, so the removed position lines stay
        // removed at the next start.
        for (const char* key : {"AskPrice", "BidPrice", "DealAverageLine", "ConsignLine", "DealLine"})
            WriteChartLineFlag(key, 0);
        break;
    default: break;
    }
    return 0;
}

// Returns -1 without a main view, otherwise 0, even if no pane was toggled.
int CToolsWnd::ToggleSidePane(int which)
{
    CMainView* view = GetMainView();
    if (!view)
        return -1;
    CPageLayout& layout = view->Layout();
    // While a pane is maximised, the command only asks for it to be restored; the side pane keeps
    // its state until the next command.
    if (IBusinessWnd* max = layout.m_pMaxWnd; max && max->HasHandle()) {
        platform::PostWindowMessage(view, platform::msg::PageCommand, platform::WPARAM(page_cmd::Restore),
                                    reinterpret_cast<platform::LPARAM>(max));
        return 0;
    }
    IBusinessWnd* pane = which == kSideRight ? static_cast<IBusinessWnd*>(layout.m_pTickList)
                                             : static_cast<IBusinessWnd*>(layout.m_pQuoteList);
    if (!pane)
        return 0;
    const bool collapse = !pane->m_bCollapsed;
    if (collapse) {
        // The width is saved before it is overwritten: a pane of 240 goes to 1 with 240 saved, and
        // opening it brings back 240.
        pane->m_nSavedFixed = pane->m_nFixedWidth;
        pane->m_bCollapsed = true;
        pane->m_nFixedWidth = 1;
    } else {
        pane->m_nFixedWidth = pane->m_nSavedFixed;
        pane->m_bCollapsed = false;
    }
    pane->Layout();
    // Only the node that holds the pane is laid out again, not the whole page.
    if (ITreeNode* holder = layout.m_pRoot ? layout.m_pRoot->Find(pane) : nullptr)
        layout.RecalcLayout(holder);
    // Read after the toggle, so the new state is what gets stored: 1 for open, 0 for collapsed.
    const int shown = pane->m_bCollapsed ? 0 : 1;
    if (which == kSideRight)
        GetUserUsageHabit()->WriteInt(QStringLiteral("MainGrid"), QStringLiteral("FenbiViewShow"), shown);
    else
        GetUserUsageHabit()->SetMainGridVisible(0, shown != 0);
    if (collapse)
        view->update();
    return 0;
}

int CToolsWnd::PickLayout(int checked)
{
    // The values are pane counts and also the return values; textIds must keep the same order.
    // Closing the menu without a choice gives 0.
    const std::vector<int> commands = {1, 2, 4};
    if (ToolStripLayoutPicker())
        return ToolStripLayoutPicker()(commands, checked);
    CTextRes* texts = CTextRes::GetInstance();
    QMenu menu(this);
    const int textIds[] = {kTextOnePane, kTextTwoPanes, kTextFourPanes};
    for (size_t i = 0; i < commands.size(); ++i) {
        QAction* action = menu.addAction(texts->LoadStringW(textIds[i]));
        action->setData(commands[i]);
        action->setCheckable(true);
        action->setChecked(commands[i] == checked);
    }
    QRect button;
    if (CXDIButton* b = Button(kLayoutMenu))
        b->GetWindowRect(button);
    // The menu opens one pixel below the button: with its top at 0 and a height of 22, bottom() is
    // 21 and the menu starts at 23.
    QAction* chosen = menu.exec(mapToGlobal(QPoint(button.left(), button.bottom() + 1 + 1)));
    return chosen ? chosen->data().toInt() : 0;
}

void CToolsWnd::ShowChartLayoutMenu()
{
    CMainView* view = GetMainView();
    // The entry equal to this count is ticked; with three charts none is.
    const int count = view ? static_cast<int>(view->Layout().Registry().size()) : 0;
    const int chosen = PickLayout(count);
    if (!view)
        return;
    CPageLayout& layout = view->Layout();
    // The stored chart mode is not the pane count: 1, 2 and 4 panes are saved as 0, 1 and 2. Any
    // other result leaves before the layout is recalculated.
    switch (chosen) {
    case 1:
        layout.RemoveAllButRoot();
        GetUserUsageHabit()->SetChartMode(0);
        break;
    case 2:
        layout.BuildTwoPanePage();
        GetUserUsageHabit()->SetChartMode(1);
        break;
    case 4:
        layout.BuildFourPanePage();
        GetUserUsageHabit()->SetChartMode(2);
        break;
    default: return;
    }
    layout.RecalcLayout();
}

void CToolsWnd::ToggleRightSpace()
{
    // Kept in this strip and not saved here, unlike the line flags.
    m_nRightSpace = m_nRightSpace != 0 ? 0 : 1;
    for (IChartViewWnd* chart : PageChartViews())
        chart->SetRightSpace(m_nRightSpace != 0);
}

CToolsView::CToolsView(CSeparateBar* parentNode) : IToolStripWnd(parentNode)
{
    m_bShowCaptionButton = 0;
    m_bDrawBorder = 0;
    setMouseTracking(true);
}

CToolsView::~CToolsView()
{
    // The strip is a child of the view's parent, so Qt would not delete it with the view. If the
    // parent has deleted it already, the QPointer is null and this does nothing.
    delete m_pStrip.data();
}

void CToolsView::UpdateSkin()
{
    // The first skin pass runs when the view is created: the strip is born
    // then, a hidden child of the view's parent.
    if (!m_pStrip && HasHandle() && parentWidget()) {
        m_pStrip = new CToolsWnd(parentWidget());
        PlaceStripOverView();
    }
    if (m_pStrip)
        m_pStrip->UpdateSkin();
    IToolStripWnd::UpdateSkin();
    // Comes after the base call, so a button made or shown there is hidden as well.
    if (CaptionButton())
        CaptionButton()->hide();
}

void CToolsView::PlaceStrip(const QRect& screenRect)
{
    QWidget* host = parentWidget();
    if (!host || !m_pStrip)
        return;
    // The strip is a child of the host, so its geometry needs host coordinates. It takes the
    // view's width but its own fixed height, one pixel lower: a view at y 40 puts it at 41.
    const QPoint topLeft = host->mapFromGlobal(screenRect.topLeft());
    m_pStrip->setGeometry(topLeft.x(), topLeft.y() + 1, screenRect.width(), CToolsWnd::kHeight);
    m_pStrip->update();
}

void CToolsView::PlaceStripOverView()
{
    PlaceStrip(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void CToolsView::resizeEvent(QResizeEvent* event)
{
    IToolStripWnd::resizeEvent(event);
    PlaceStripOverView();
}

void CToolsView::moveEvent(QMoveEvent* event)
{
    IToolStripWnd::moveEvent(event);
    // A sibling doesn't move along with the view, so moves need this as well as resizes.
    PlaceStripOverView();
}

void CToolsView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bTracking) {
        m_bTracking = 1;
        update();
    }
    // Shown first, then raised above the view, which is its sibling and could otherwise cover it.
    if (m_pStrip) {
        m_pStrip->show();
        m_pStrip->raise();
    }
    IToolStripWnd::mouseMoveEvent(event);
}

void CToolsView::leaveEvent(QEvent* event)
{
    // The strip stays: the mouse has usually gone onto it.
    m_bTracking = 0;
    IToolStripWnd::leaveEvent(event);
}

platform::LRESULT CToolsView::OnWindowMessage(const platform::WindowMessage& m)
{
    // Answered here, so the base class doesn't see this message; in this class only mouse moves
    // show the strip.
    if (m.message == platform::msg::ToolStripShow)
        return 0;
    return IToolStripWnd::OnWindowMessage(m);
}

void RegisterToolsView()
{
    // Has to run before a layout asks the factory for a window of this type. Only the creating
    // function is given; the other two entries stay empty.
    RegisterBusinessWindowFactory(BusinessWindowType::ToolsView,
                                  {[](CSeparateBar* node) { return new CToolsView(node); }, {}, {}});
}
