/*
 * Holds the trade panel, the small tick list and the full tick list in one virtual screen, and
 * switches between the panel with the small list and the full list alone. Build creates the screen
 * and registers the observers, so code that may run earlier tests m_pHost or m_bBuilt. A product
 * reaches the three panes through ApplyProduct, and notices are shared out by OnDataUpdate.
 * Changes of size, mode or product end in RecalcLayout, which places the panes and shows those of
 * the current mode.
 */
#include "chart/intraday/tick_list_view.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/controls/trade_edit.h"
#include "platform/notice_codes.h"
#include "shell/main_view.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"
#include "ui/virtual/virtual_screen.h"

#include <QKeyEvent>

namespace {

constexpr int kTickViewEscape = 27;
constexpr int kTickViewTipWidth = 200;

// The two tables below fill these fields by position, so a new or moved field has to be matched in
// both.
struct TickViewCollapseColours {
    COLORREF back, hoverBack, text, disabledText, mark, markFrame, border;
};
constexpr TickViewCollapseColours kTickViewDarkCollapse{
    0x1A1A1A, 0x141414, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xC8C8C8, 0x4C4C4C};
constexpr TickViewCollapseColours kTickViewLightCollapse{
    0xEEEEEE, 0xF5F5F5, 0x000000, 0x000000, 0x000000, 0x646464, 0xCBC4B9};
constexpr COLORREF kTickViewLightCollapsedBack = 0xFFFFFF;

bool TickViewLightSkin()
{
    return GetConfig()->m_nSkin == 1;
}

}  // namespace

void CFenbiView::Register()
{
    RegisterBusinessWindowFactory(BusinessWindowType::TickListView,
                                  {[](CSeparateBar* node) { return new CFenbiView(node); }, [] {}, [] {}});
}

CFenbiView::CFenbiView(CSeparateBar* parentNode) : ITickListWnd(parentNode)
{
    // The panel lays the small list out inside itself.
    m_tradePanel.m_pFenBiWnd = &m_smallList;
    // The callbacks hold a plain this; the lists are members of the view, so they do not outlive
    // it.
    m_smallList.SetFullListToggle([this] { ToggleFullList(); });
    // Esc in a hidden full list (it keeps the host's focus after the page
    // went back) must not open it again.
    m_fullList.SetFullListToggle([this] {
        if (m_nMode == kModeFull)
            ToggleFullList();
    });
}

CFenbiView::~CFenbiView()
{
    // Comes first, so that no notice reaches a view whose panes are already going.
    UnregisterObservers();
    // The host reaches the panes while it goes: it goes first.
    delete m_pHost.data();
    delete m_pCollapse.data();
}

// ---- creation

bool CFenbiView::Build()
{
    // Set before the other steps, so an UpdateSkin that arrives during the build does not start a
    // second one.
    m_bBuilt = true;
    m_pCollapse = new CPngButtonEx(this);
    m_pCollapse->Create(QString(), QRect(), this, kCollapseButtonId, kCollapseMessage);
    m_pCollapse->m_image.SetImage(GetConfig()->GetSkinImageDir() + QStringLiteral("Size_right.png"), 2, 1);
    // RecalcLayout treats a mode other than kModeFull as the panel with the small list, and
    // SetMode ignores a call for the mode already set.
    m_nMode = -1;

    m_pHost = new CVirtualScreen(this);
    m_pHost->setGeometry(QRect());
    m_pHost->show();
    for (int layer : {0, 1, 2})
        m_pHost->CreateLayer(layer);
    // The panes start with empty rectangles; the RecalcLayout at the end of Build gives them their
    // places.
    m_pHost->AddVirtualWnd(&m_fullList, nullptr, false, paint::Rect());
    m_pHost->AddVirtualWnd(&m_smallList, nullptr, false, paint::Rect());
    m_pHost->AddVirtualWnd(&m_tradePanel, nullptr, false, paint::Rect());
    m_pHost->TitleTip()->setMaximumWidth(kTickViewTipWidth);
    if (CaptionButton())
        CaptionButton()->raise();

    RegisterObservers();
    if (DataEnabled())
        m_smallList.SetActive(true);
    // The panes get their sizes before the first product comes.
    RecalcLayout();
    return true;
}

void CFenbiView::RegisterObservers()
{
    // A source added here needs its RemoveObserver in UnregisterObservers, except where the source
    // guards its listeners itself, as the trade store does.
    CData* data = GetData();
    data->MarketData().AddObserver(this);
    data->KLineData().AddObserver(this);
    data->UptrendData().AddObserver(this);
    data->DetailData().AddObserver(this);
    data->BuySellData().AddObserver(this);
    GetState()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    data->AddObserver(this);
    // Notice 16 comes from the configuration.
    GetConfig()->AddObserver(this);
    GetTradeData()->AddObserver(this);
}

void CFenbiView::UnregisterObservers()
{
    // Without Build nothing was registered, so there is nothing to take back.
    if (!m_bBuilt)
        return;
    CData* data = GetData();
    data->MarketData().RemoveObserver(this);
    data->KLineData().RemoveObserver(this);
    data->UptrendData().RemoveObserver(this);
    data->DetailData().RemoveObserver(this);
    data->BuySellData().RemoveObserver(this);
    GetState()->RemoveObserver(this);
    GetLangPublic()->RemoveObserver(this);
    data->RemoveObserver(this);
    GetConfig()->RemoveObserver(this);
    // The trade store holds its listeners as guarded pointers.
}

bool CFenbiView::DataEnabled() const
{
    return GetState()->m_bDataEnabled.load() != 0;
}

// ---- what the workspace asks

PageParamPtr CFenbiView::GetPageParam()
{
    // The kind part is reserved: all zero.
    return PageParam::Make(GetType(), kRecordSize, m_bMaximized, m_bLinked);
}

void CFenbiView::SetPageParam(const PageParam* record)
{
    if (!record)
        return;
    // A stored record whose sizes run past its bytes is not this view's.
    const int stored = record->Size();
    // The sizes are tested before the base class reads the record: one of 64 bytes that claims a
    // total of 80 is dropped here and changes nothing.
    if (stored < PageParam::kHeaderSize || record->BaseSize() < 0 || record->BaseSize() > stored ||
        record->TotalSize() > stored)
        return;
    ITickListWnd::SetPageParam(record);
    RecalcLayout();
    // The record carries no product: the configured default shows until
    // the workspace passes another.
    const int32_t code = GetData()->Dict().GetFirstQueryCode();
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(code, info))
        return;
    // The first market byte goes lowest: bytes 1, 2, 3 give 0x030201. SetProductWithKey takes them
    // apart in the same order.
    const uint32_t key = uint32_t(info.market[0]) | uint32_t(info.market[1]) << 8 | uint32_t(info.market[2]) << 16;
    SetProductWithKey(code, key);
}

int CFenbiView::CanRefresh()
{
    // A 0 from the base class is passed on before a pane is touched.
    if (!ITickListWnd::CanRefresh())
        return 0;
    if (m_nMode == kModeSmall)
        m_fullList.SetActive(true);
    m_tradePanel.Refresh();
    m_smallList.SetActive(true);
    return 1;
}

void CFenbiView::UpdateSkin()
{
    // Builds the view if its window exists but Build has not run yet, so the collapse button is
    // there for the colours below.
    if (HasHandle() && !m_bBuilt)
        Build();
    if (m_pCollapse) {
        const bool light = TickViewLightSkin();
        const TickViewCollapseColours& c = light ? kTickViewLightCollapse : kTickViewDarkCollapse;
        // In the light skin a collapsed view has a white button. OnCollapseButton applies the same
        // rule after a press, so the two must change together.
        m_pCollapse->m_crBack = light && m_bCollapsed ? kTickViewLightCollapsedBack : c.back;
        m_pCollapse->m_crPressedBack = c.hoverBack;
        m_pCollapse->m_crText = c.text;
        m_pCollapse->m_crDisabledText = c.disabledText;
        m_pCollapse->m_crArrow = c.mark;
        m_pCollapse->m_crArrowFrame = c.markFrame;
        m_pCollapse->m_crFrame = c.border;
        m_pCollapse->m_image.SetImage(GetConfig()->GetSkinImageDir() + QStringLiteral("Size_right.png"), 2, 1);
        m_pCollapse->update();
    }
    if (m_bBuilt)
        m_tradePanel.UpdateSkin();
    ITickListWnd::UpdateSkin();
}

void CFenbiView::Layout()
{
    ITickListWnd::Layout();
    RecalcLayout();
}

// ---- products

bool CFenbiView::ComputeExpiry() const
{
    const QMR7_DATA_SYMBOL* symbol = m_tradePanel.TradeSymbol();
    // Without a trade symbol the product counts as having no expiry, and the panel keeps its
    // shorter layout constant.
    return symbol && symbol->type == 2;
}

void CFenbiView::ApplyProduct(int32_t codeId)
{
    m_nCodeId = codeId;
    m_smallList.SetProduct(codeId);
    m_fullList.SetProduct(codeId);
    m_tradePanel.SetProduct(codeId);
    // The panel must have the new product by now, because ComputeExpiry reads the trade symbol
    // from it. The flag in turn must be set before RecalcLayout, which picks the panel height by
    // it.
    m_bExpiry = ComputeExpiry() ? 1 : 0;
    m_tradePanel.SetShowExpiry(m_bExpiry != 0);
    RecalcLayout();
}

void CFenbiView::SetProduct(int32_t codeId)
{
    ApplyProduct(codeId);
}

void CFenbiView::SetProductWithKey(int32_t codeId, uint32_t marketKey)
{
    // Each cast keeps the low byte: 0x030201 becomes 1, 2, 3, and the fourth byte stays 0.
    m_marketKey = {uint8_t(marketKey), uint8_t(marketKey >> 8), uint8_t(marketKey >> 16), 0};
    ApplyProduct(codeId);
    // In full mode the small list stays hidden and only receives the product.
    if (m_pHost && m_nMode != kModeFull)
        m_pHost->ShowVirtualWnd(&m_smallList, true);
}

// ---- layout and modes

void CFenbiView::RecalcLayout()
{
    if (!m_pHost)
        return;
    // Leaves a frame of one pixel around the host: a view of 300 by 600 gives it 298 by 598. The
    // pane rectangles below are relative to the host.
    const QRect inset = rect().adjusted(1, 1, -1, -1);
    m_pHost->setGeometry(inset);
    const int h = m_bExpiry ? kPanelHeightWithExpiry : kPanelHeight;
    const int w = inset.width();
    const int hh = inset.height();
    m_pHost->MoveVirtualWnd(&m_tradePanel, paint::Rect(0, 0, w, h));
    // After the panel: its own layout moved the small list too.
    m_pHost->MoveVirtualWnd(&m_smallList, paint::Rect(0, h, w, hh));
    m_pHost->MoveVirtualWnd(&m_fullList, paint::Rect(1, 1, w + 1, hh + 1));
    // Shown before hidden: the host drops the focus of a pane that is
    // hidden, and the full list takes it when it opens.
    if (m_nMode == kModeFull) {
        m_pHost->ShowVirtualWnd(&m_fullList, true);
        m_pHost->ShowVirtualWnd(&m_tradePanel, false);
        m_pHost->ShowVirtualWnd(&m_smallList, false);
    } else {
        m_pHost->ShowVirtualWnd(&m_tradePanel, true);
        m_pHost->ShowVirtualWnd(&m_smallList, true);
        m_pHost->ShowVirtualWnd(&m_fullList, false);
    }
    m_pHost->update();
}

void CFenbiView::AskMaximizeOrRestore()
{
    // The choice follows m_bMaximized alone, not the list mode, so each call asks for the opposite
    // of the present page state.
    PostPageCommand(m_bMaximized ? page_cmd::Restore : page_cmd::Maximize);
}

void CFenbiView::ToggleFullList()
{
    // Closing sets the mode here and not through SetMode, so a step added there for the small mode
    // is needed here as well.
    if (m_nMode == kModeFull) {
        m_nMode = kModeSmall;
        m_fullList.SetActive(false);
        m_smallList.SetActive(true);
        AskMaximizeOrRestore();
        // A page that keeps its size gets no resize: lay it out now.
        RecalcLayout();
    } else {
        SetMode(kModeFull);
    }
}

void CFenbiView::SetMode(int mode)
{
    // More than a shortcut: a repeated call would ask for maximize or restore again and could flip
    // the page back.
    if (mode == m_nMode)
        return;
    m_nMode = mode;
    if (mode == kModeFull) {
        m_smallList.SetActive(false);
        m_fullList.SetActive(true);
        // The full list takes the focus only when no pane has it, so that keys such as Escape
        // reach it.
        if (m_pHost && !m_pHost->GetFocusWnd())
            m_pHost->SetFocusWnd(&m_fullList);
        m_fullList.ResetFilter();
        if (DataEnabled())
            m_fullList.SetActive(true);
    } else {
        m_fullList.SetActive(false);
        m_smallList.SetActive(true);
    }
    AskMaximizeOrRestore();
    RecalcLayout();
}

void CFenbiView::OnSplitterMoved(int)
{
    RecalcLayout();
}

// ---- notices

int CFenbiView::OnDataUpdate(int notice, platform::LPARAM id)
{
    namespace n = platform::notice;
    // The tick and quote notices carry the product code in id; the lists and the panel receive it
    // with the update.
    const auto code = static_cast<int32_t>(id);
    const auto reloadLists = [&] {
        m_fullList.UpdateData(code, false);
        m_smallList.UpdateData(code, false);
    };
    switch (notice) {
    // A quote goes to the panel and the small list; the full list is not updated by it.
    case n::QuoteChanged:
        m_tradePanel.UpdateData(code);
        m_smallList.UpdateData(code, false);
        break;
    // Tick changes go to both lists whatever the mode, so the hidden one is told of them too.
    case n::TicksReceived:
    case n::TickAppended:
    case n::DayDataCleared:
    case n::DataReplaced: reloadLists(); break;
    case n::ConfigChanged:
        // The layout comes first, so the lists are updated at their new sizes.
        RecalcLayout();
        reloadLists();
        break;
    case n::LanguageChanged:
        m_tradePanel.UpdateModeText();
        m_fullList.UpdateLang();
        reloadLists();
        break;
    case n::TimesRedraw:
        // Only asks for new painting of the two lists; their ticks are not read again.
        if (m_pHost) {
            m_pHost->InvalidateVirtualWnd(0, &m_fullList);
            m_pHost->InvalidateVirtualWnd(0, &m_smallList);
        }
        m_tradePanel.SetShowExpiry(m_bExpiry != 0);
        break;
    case n::TradeSymbolUpdated: m_tradePanel.ClampSlippage(static_cast<uint32_t>(id)); break;
    default: break;
    }
    return 0;
}

// ---- keys, focus, messages

void CFenbiView::OnKeyDown(uint32_t key)
{
    if (!m_pHost)
        return;
    // Keys go to the pane that has the host's focus; without one the key has no effect beyond the
    // repaint.
    if (CVirtualWnd* pane = m_pHost->GetFocusWnd())
        pane->OnKeyDown(key);
    // repaint() paints at once, unlike the update() of the Escape paths, which waits for the event
    // loop.
    m_pHost->repaint();
    repaint();
}

bool CFenbiView::ForwardKey(int qtKey)
{
    const uint32_t key = VirtualKeyFromQtKey(qtKey);
    // A key without a virtual key code is left to the caller.
    if (key == 0)
        return false;
    // Escape alone returns true, even when no pane had the focus. Another key returns false
    // although the pane has already received it.
    if (key == kTickViewEscape) {
        if (m_pHost) {
            if (CVirtualWnd* pane = m_pHost->GetFocusWnd())
                pane->OnKeyDown(key);
            m_pHost->update();
        }
        return true;
    }
    OnKeyDown(key);
    return false;
}

bool CFenbiView::KeepsKey(QObject* receiver)
{
    // Needed before the comparisons: a null receiver would equal an edit pointer that is itself
    // null.
    if (!receiver)
        return false;
    return receiver == m_tradePanel.m_pLotsEdit || receiver == m_tradePanel.m_pSlippageEdit ||
           m_fullList.IsOwnEdit(receiver);
}

bool CFenbiView::eventFilter(QObject* watched, QEvent* event)
{
    // In Qt a true from an event filter stops the event, so the watched object does not see it.
    if (m_keys.OnHostEvent(watched, m_pHost, event, [this](int key) { return ForwardKey(key); }))
        return true;
    return ITickListWnd::eventFilter(watched, event);
}

void CFenbiView::keyPressEvent(QKeyEvent* event)
{
    // The base class gets the event only when the key was not taken, so a taken key is not handled
    // twice.
    if (!m_keys.OnViewKeyPress(event, [this](int key) { return ForwardKey(key); }))
        ITickListWnd::keyPressEvent(event);
}

void CFenbiView::focusInEvent(QFocusEvent* event)
{
    ITickListWnd::focusInEvent(event);
    update();
    // Hands the keyboard focus on to the host, whose own focus pane receives the keys.
    if (m_pHost)
        m_pHost->setFocus(Qt::OtherFocusReason);
}

void CFenbiView::resizeEvent(QResizeEvent* event)
{
    ITickListWnd::resizeEvent(event);
    RecalcLayout();
}

platform::LRESULT CFenbiView::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kToggleMessage: ToggleFullList(); return 0;
    case kCollapseMessage: return OnCollapseButton();
    // A posted notice carries its code in wParam and its id in lParam, and takes the same path as
    // a direct call.
    case platform::msg::Notify: return OnDataUpdate(static_cast<int>(m.wParam), m.lParam);
    case WM_KEYDOWN:
        // Escape is handled as in ForwardKey, with a queued update and not the immediate repaint
        // of OnKeyDown.
        if (m.wParam == kTickViewEscape && m_pHost) {
            if (CVirtualWnd* pane = m_pHost->GetFocusWnd())
                pane->OnKeyDown(kTickViewEscape);
            m_pHost->update();
        } else {
            OnKeyDown(static_cast<uint32_t>(m.wParam));
        }
        return 0;
    default: return ITickListWnd::OnWindowMessage(m);
    }
}

// ---- collapse

int CFenbiView::OnCollapseButton()
{
    // The parent is tried first; a view placed under another widget falls back to the
    // application's main view.
    CMainView* view = dynamic_cast<CMainView*>(parentWidget());
    if (!view)
        view = GetMainView();
    if (!view)
        return 0;
    // The press acts on the tick list that the main view's layout holds, which need not be this
    // object; hence page-> throughout.
    CFenbiView* page = dynamic_cast<CFenbiView*>(view->Layout().m_pTickList.data());
    if (!page)
        return 0;
    const bool light = TickViewLightSkin();
    if (page->m_bCollapsed) {
        // Width and flag are restored before Layout runs, so it works with the expanded state.
        page->m_nFixedWidth = page->m_nSavedFixed;
        page->m_bCollapsed = false;
        page->Layout();
        if (page->m_pHost)
            page->m_pHost->show();
        page->m_bShowCaptionButton = 1;
        if (page->CaptionButton())
            page->CaptionButton()->show();
        page->m_bCaptionStrip = true;
    } else {
        // Saved before the width is overwritten: 280 is kept, the view shrinks to 1, and the next
        // press brings 280 back.
        page->m_nSavedFixed = page->m_nFixedWidth;
        page->m_bCollapsed = true;
        page->m_nFixedWidth = 1;
        page->Layout();
        if (page->m_pHost)
            page->m_pHost->hide();
        page->m_bShowCaptionButton = 0;
        if (page->CaptionButton())
            page->CaptionButton()->hide();
        page->m_bCaptionStrip = false;
    }
    // The dark skin uses one back colour for both states, so only the light skin needs a change
    // here.
    if (light && page->m_pCollapse) {
        page->m_pCollapse->m_crBack = page->m_bCollapsed ? kTickViewLightCollapsedBack : kTickViewLightCollapse.back;
        page->m_pCollapse->update();
    }
    // The tree node that holds the page is laid out again with the new fixed width; if there is no
    // root or no such node, this step is left out.
    if (ITreeNode* holder = view->PageRoot() ? view->PageRoot()->Find(page) : nullptr)
        view->Layout().RecalcLayout(holder);
    return 0;
}
