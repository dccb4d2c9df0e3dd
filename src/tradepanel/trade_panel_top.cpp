/*
 * Draws the trade panel's title strip and turns clicks on it into requests to the layout window.
 * OnInitDialog must run once after construction: it registers the strip for notices and creates
 * the buttons, which stay null until then. Button clicks arrive as messages in OnWindowMessage,
 * while a double-click calls OnTogglePane directly. The strip never moves the panel itself; it
 * posts a float, dock or close request. Notices go through OnDataUpdate, which repaints the title
 * or changes the button faces.
 */
#include "tradepanel/trade_panel_top.h"

#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/color/trade_panel_roles.h"
#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "platform/paint/images.h"
#include "shell/pane_drag_tracker.h"
#include "shell/pane_manager.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/skin_button.h"

#include <QMouseEvent>
#include <QPaintEvent>

namespace {

constexpr int kTitleText = 63503;
constexpr int kStripButtonWidth = 30, kStripButtonHeight = 20;
// Both gaps run from the strip's right edge to a button's left edge, so they include the button's
// own width.
constexpr int kCloseButtonRightGap = 35, kPaneButtonRightGap = 64;
// Shared faces of the strip's buttons: kind 20 at creation, kind 18 the
// close face of notice 135; the colour table's kind 17 in the light skin.
constexpr int kCreateFaceKind = 20, kCloseFaceKind = 18, kLightFaceKind = 17;
constexpr int kButtonFaceBitmap = 507;
constexpr COLORREF kLightButtonBack = 0xDDDDDD, kDarkButtonBack = 0x1A1A1A;
// How the layout window is asked to hold the panel.
constexpr platform::WPARAM kRequestFloat = 1, kRequestDock = 2, kRequestClose = 3;

// Null when the shared drawing object is absent, so callers test the pointer as well as isNull().
const QImage* SharedBitmap(int kind)
{
    const CPublicDraw* draw = GetPublicDraw();
    return draw ? draw->GetBitmap(nullptr, kind) : nullptr;
}

}  // namespace

CDlgIndentTop::CDlgIndentTop(CDlgIndent* panel) : platform::MessageWindow<QWidget>(panel), m_pPanel(panel)
{
    setObjectName(QStringLiteral("tradePanelHeader"));
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bmpFace = paint::LoadBitmapResource(kButtonFaceBitmap);
}

CDlgIndentTop::~CDlgIndentTop()
{
    if (!m_bCreated)
        return;
    if (CData* data = GetData())
        data->RemoveObserver(this);
}

bool CDlgIndentTop::OnInitDialog()
{
    // A second call returns false before anything is registered or created again.
    if (m_bCreated)
        return false;
    m_bCreated = true;
    // Language changes and the store's notices repaint the title.
    if (CData* data = GetData())
        data->AddObserver(this);
    if (CTradeData* trade = GetTradeData())
        trade->AddObserver(this);
    m_pPaneButton = new CSkinButton;
    m_pCloseButton = new CSkinButton;
    m_pPaneButton->Create(QStringLiteral("△"), QRect(0, 5, kStripButtonWidth, kStripButtonHeight), this, kPaneButtonId,
                          kMsgTogglePane);
    // The empty rectangle is only a placeholder; PlaceButtons below sets the real position of both
    // buttons.
    m_pCloseButton->Create(QStringLiteral("×"), QRect(), this, kCloseButtonId, kMsgClosePane);
    m_pPaneButton->setObjectName(QStringLiteral("tradePanelPaneButton"));
    m_pCloseButton->setObjectName(QStringLiteral("tradePanelCloseButton"));
    for (CSkinButton* button : {m_pPaneButton, m_pCloseButton}) {
        const QImage* face = SharedBitmap(kCreateFaceKind);
        if (face && !face->isNull())
            button->SetBitmap(face, 0, 0, true);
    }
    PlaceButtons();
    return true;
}

// Keeps the buttons at the right edge: in a strip 300 wide the close button starts at 265 and the
// pane button at 236. A resize can come before OnInitDialog, hence the null tests.
void CDlgIndentTop::PlaceButtons()
{
    const int r = width();
    if (m_pCloseButton) {
        m_pCloseButton->setGeometry(r - kCloseButtonRightGap, 1, kStripButtonWidth, kStripButtonHeight);
        m_pCloseButton->update();
    }
    if (m_pPaneButton) {
        m_pPaneButton->setGeometry(r - kPaneButtonRightGap, 1, kStripButtonWidth, kStripButtonHeight);
        m_pPaneButton->update();
    }
}

void CDlgIndentTop::resizeEvent(QResizeEvent* event)
{
    platform::MessageWindow<QWidget>::resizeEvent(event);
    PlaceButtons();
}

void CDlgIndentTop::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    const paint::Rect client(0, 0, width(), height());
    CMemDCLy dc(&target, client);
    dc.FillSolidRect(client, TradePanelColour(CLR_TRADE_PANEL_STRIP_BACK));
    dc.SetBkMode(paint::TRANSPARENT);
    dc.FrameRect(client, TradePanelColour(CLR_TRADE_PANEL_FRAME));
    const CPublicDraw* draw = GetPublicDraw();
    const QFont* font = draw ? draw->GetFont(nullptr, 1) : nullptr;
    // With no shared font the current one is kept in old, so the SelectFont at the end is valid
    // either way.
    const QFont old = font ? dc.SelectFont(*font) : dc.GetFont();
    dc.SetTextColor(TradePanelColour(CLR_TRADE_PANEL_STRIP_TEXT));
    // The title box ends at 125 and the pane button starts at width minus 64, so they stay apart
    // from a width of 189 upward; longer text ends in an ellipsis.
    dc.DrawText(LoadTextRes(kTitleText), paint::Rect(kTitleLeft, 0, kTitleRight, height()),
                paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS);
    dc.SelectFont(old);
}

void CDlgIndentTop::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnTogglePane();
    platform::MessageWindow<QWidget>::mouseDoubleClickEvent(event);
}

platform::LRESULT CDlgIndentTop::OnTogglePane()
{
    ITradePanelLayoutWindow* layout = m_pPanel ? m_pPanel->LayoutWindow() : nullptr;
    if (!m_pPanel || !layout)
        return 1;
    // The panel's minimum-size choice: the compact size, for the band and
    // for the floating window.
    if (CPaneManager* manager = GetPaneManager()) {
        // Set before the request is posted, and also when the state below matches neither case and
        // nothing is sent.
        manager->m_bCompact = 1;
        if (CDragWnd* wnd = manager->FloatWindow())
            wnd->m_bCompact = 1;
    }
    QObject* window = layout->Window();
    // Cast to QObject* first because the integer loses the type: the receiver must convert it back
    // to QObject*, not straight to CDlgIndent*.
    const auto panel = reinterpret_cast<platform::LPARAM>(static_cast<QObject*>(m_pPanel));
    // The request is the opposite of the present state: a floating panel asks to dock, a docked
    // one to float.
    const int state = layout->State();
    if (window && state == IBottomPane::kFloating)
        platform::PostWindowMessage(window, platform::msg::TradePanelLayout, kRequestDock, panel);
    else if (window && state == IBottomPane::kDocked)
        platform::PostWindowMessage(window, platform::msg::TradePanelLayout, kRequestFloat, panel);
    return 1;
}

platform::LRESULT CDlgIndentTop::OnClosePane()
{
    ITradePanelLayoutWindow* layout = m_pPanel ? m_pPanel->LayoutWindow() : nullptr;
    if (QObject* window = layout ? layout->Window() : nullptr)
        platform::PostWindowMessage(window, platform::msg::TradePanelLayout, kRequestClose, 0);
    return 1;
}

// Both buttons share the face members, so each light call reloads m_bmpLightFace. If that image is
// missing, the button keeps its previous face and background and only its text colour changes.
void CDlgIndentTop::SkinButton(CSkinButton* button, bool light)
{
    if (button) {
        button->m_crText = button->m_crDisabledText = TradePanelColour(CLR_TRADE_PANEL_STRIP_BUTTON_TEXT);
        if (light) {
            const QString path = GetColorManager()->GetSkinBitmapPath(kLightFaceKind);
            m_bmpLightFace = path.isEmpty() ? QImage() : paint::LoadImageFile(path);
            if (!m_bmpLightFace.isNull()) {
                button->SetBitmap(&m_bmpLightFace, 0, 0, true);
                button->m_crBack = kLightButtonBack;
            }
        } else {
            button->SetBitmap(&m_bmpFace, 0, 0, true);
            button->m_crBack = kDarkButtonBack;
        }
        button->update();
    }
    // Runs even for a null button, because paintEvent reads the strip's colours afresh.
    update();
}

void CDlgIndentTop::UpdateSkin()
{
    const bool light = GetConfig()->m_nSkin == 1;
    SkinButton(m_pPaneButton, light);
    SkinButton(m_pCloseButton, light);
}

platform::LRESULT CDlgIndentTop::OnDataUpdate(int code, platform::LPARAM)
{
    switch (code) {
    case kNoticeLanguage:
        // Repainting is enough, since paintEvent loads the title text each time.
        update();
        break;
    case kNoticePaneState:
        // This also gives the close button its skin face again, replacing one set by
        // kNoticeCloseFace.
        UpdateSkin();
        if (m_pPaneButton)
            m_pPaneButton->update();
        break;
    case kNoticeCloseFace:
        if (m_pCloseButton) {
            const QImage* face = SharedBitmap(kCloseFaceKind);
            if (face && !face->isNull()) {
                // The member holds its own QImage, so the pointer handed to the button does not
                // refer to the shared bitmap.
                m_bmpCloseFace = *face;
                m_pCloseButton->SetBitmap(&m_bmpCloseFace, 0, 0, false);
                m_pCloseButton->update();
            }
        }
        break;
    default:
        break;
    }
    return 1;
}

// Returns 0 for a message the strip does not handle; its own handlers return 1.
platform::LRESULT CDlgIndentTop::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kMsgTogglePane:
        return OnTogglePane();
    case kMsgClosePane:
        return OnClosePane();
    case platform::msg::Notify:
        return OnDataUpdate(static_cast<int>(m.wParam), m.lParam);
    default:
        return 0;
    }
}
