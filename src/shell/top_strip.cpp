/*
 * Builds the title bar's right-hand strip and carries out what its buttons ask. Create turns one
 * button table into child widgets, and the same table then drives skinning, placement and hit
 * testing. The buttons do no work themselves: each posts its message to the strip, and
 * OnWindowMessage passes it to the frame or, through the replaceable ITopStripCalls, to the rest
 * of the program. The advertisement takes a separate path, from LoadAds through ShowAd to one of
 * two picture views.
 */
#include "shell/top_strip.h"

#include "app/color/color_manager.h"
#include "app/color/fixed_text_colours.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "platform/notice_codes.h"
#include "shell/ad_image_cache.h"
#include "shell/main_frame.h"
#include "shell/title_bar.h"
#include "trade/hub/hub_account_linking.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/log_font.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr int kStripTextDemo = 7163, kStripTextReal = 7160;
constexpr int kStripTextSwitchReal = 90523, kStripTextSwitchDemo = 90524, kStripTextGuest = 90525;

struct TopStripButton {
    int id;
    uint32_t message;
    int whiteImage;  // 0: the text button
    int darkImage;
    int fromRight;   // left edge, pixels from the right
    int width;
};

// Positions count from the right edge, so the row keeps its place there at any width. In a strip
// 1000 pixels wide close starts at 1000 - 26 = 974 and maximise at 949, ending exactly where close
// begins; the dock button covers 789 to 814, four pixels short of the switch at 819.
constexpr TopStripButton kTopStripButtons[] = {
    {CTopLogoWnd::kCloseId, CTopLogoWnd::kMsgClose, 668, 5670, 26, 25},
    {CTopLogoWnd::kMaximizeId, CTopLogoWnd::kMsgToggleMaximize, 665, 5671, 51, 25},
    {CTopLogoWnd::kMinimizeId, CTopLogoWnd::kMsgMinimize, 666, 5672, 76, 25},
    {CTopLogoWnd::kMiniModeId, CTopLogoWnd::kMsgMiniMode, 663, 664, 101, 25},
    {CTopLogoWnd::kSwitchId, CTopLogoWnd::kMsgSwitchMenu, 0, 0, 181, 80},
    {CTopLogoWnd::kDockId, CTopLogoWnd::kMsgDock, 688, 687, 211, 26},
};
constexpr int kRestoreWhite = 667, kRestoreDark = 5669;

ITopStripCalls* g_topStripCalls = nullptr;

}  // namespace

bool ITopStripCalls::IsGuestLogin()
{
    const CMoranteApp* app = GetMoranteApp();
    return app && app->m_bGuestLogin != 0;
}

bool ITopStripCalls::HasMiniModeWindow()
{
    ITradeHubService* hub = GetAppServices().tradeHub;
    return hub && hub->HasMiniModeWindow();
}

void ITopStripCalls::ShowMiniMode()
{
    if (IMainFrameService* frame = GetAppServices().mainFrame)
        frame->ShowMiniMode(1);
}

// The leading :: reaches the free function; without it the method would call itself until the
// stack ran out.
void ITopStripCalls::DockTradePanel() { ::DockTradePanel(); }

void ITopStripCalls::SwitchDemoToReal()
{
    if (HubAccountLinking* linking = AccountLinking())
        linking->switchdemo2real();
}

void ITopStripCalls::SwitchRealToDemo()
{
    if (HubAccountLinking* linking = AccountLinking())
        linking->switchreal2demo();
}

bool ITopStripCalls::OpenLink(const QString& link) { return ::OpenLink(link); }

// A replacement is held as a plain pointer and not owned, so whoever sets one keeps it alive until
// it is taken back with null, which brings the default back.
ITopStripCalls* GetTopStripCalls()
{
    static ITopStripCalls defaults;
    return g_topStripCalls ? g_topStripCalls : &defaults;
}

void SetTopStripCalls(ITopStripCalls* calls) { g_topStripCalls = calls; }

CTopLogoWnd::CTopLogoWnd(CMainFrame* frame, CTitlBar* bar) : MessageWindow<QWidget>(bar), m_frame(frame), m_bar(bar)
{
    setObjectName(QStringLiteral("topStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking Qt reports moves only while a button is held, and the link cursor would not
    // follow the pointer.
    setMouseTracking(true);
    LogFontRecord record = MakeLogFont(QStringLiteral("宋体"), 13, 400);
    record.lfUnderline = 1;
    m_font = FontFromLogFont(record);
}

CTopLogoWnd::~CTopLogoWnd()
{
    if (CLangPublic* lang = PeekLangPublic())
        lang->RemoveObserver(this);
    if (m_frame)
        m_frame->removeEventFilter(this);
    // Both views let go of the picture before its file is removed below.
    m_stillView.Release();
    m_gifView.Release();
    // Only our own picture file: one inside the advertisement folder.
    if (CAdImageCache::IsInFolder(m_strAdPath))
        QFile::remove(m_strAdPath);
}

// Has to run once after construction, which makes no buttons. The first button that fails ends it
// with false, before the skin, the event filter and the layout are set up.
bool CTopLogoWnd::Create()
{
    GetLangPublic()->AddObserver(this);
    for (const TopStripButton& b : kTopStripButtons) {
        auto* button = new CPngButtonEx(this);
        if (!button->Create(QString(), QRect(), this, b.id, b.message)) {
            delete button;
            return false;
        }
        button->setObjectName(QStringLiteral("topStripButton%1").arg(b.id));
        m_buttons[b.id] = button;
    }
    // The switch has no picture in the table, so ApplySkin passes over it and its colours are set
    // here.
    CPngButtonEx* sw = m_buttons[kSwitchId];
    sw->m_bArrow = true;
    sw->m_bFramed = true;
    sw->m_bLeftText = true;
    sw->m_crBack = sw->m_crPressedBack = sw->m_crFrame = CurrentSkinColour(kAccountModeButtonBack);
    sw->m_crText = sw->m_crDisabledText = RGB(255, 255, 255);
    sw->m_crArrow = sw->m_crArrowFrame = RGB(255, 255, 255);
    sw->m_pFont = &m_font;
    ApplySkin(Skin());
    UpdateAccountModeText();
    // The frame can also be maximised without this strip, by the window system for example;
    // watching its state keeps the picture right.
    if (m_frame)
        m_frame->installEventFilter(this);
    LayoutButtons();
    return true;
}

int CTopLogoWnd::Skin() const { return GetConfig()->m_nSkin == 1 ? 1 : 0; }

CPngButtonEx* CTopLogoWnd::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Uses only the table and the given size, no widget, so layout and hit testing work from the same
// rectangles. The empty rectangle of an unknown id contains no point.
QRect CTopLogoWnd::ButtonRect(int id, const QSize& client)
{
    for (const TopStripButton& b : kTopStripButtons)
        if (b.id == id)
            return QRect(client.width() - b.fromRight, 0, b.width, client.height());
    return {};
}

// At a width of 1000 the picture covers x 535 to 744, which leaves 44 pixels before the dock
// button at 789.
QRect CTopLogoWnd::AdRect(const QSize& client) { return QRect(client.width() - 465, 0, kAdWidth, kAdHeight); }

// The window title carries the button's caption. A guest login is asked about first, because it
// overrides the demo flag; before Create there is no button and nothing happens.
void CTopLogoWnd::UpdateAccountModeText()
{
    CPngButtonEx* sw = Button(kSwitchId);
    if (!sw)
        return;
    QString text;
    if (GetTopStripCalls()->IsGuestLogin())
        text = LoadLangString(kStripTextGuest);
    else
        text = CTextRes::GetInstance()->LoadStringW(GetConfig()->m_bDemo ? kStripTextDemo : kStripTextReal);
    sw->setWindowTitle(text);
    sw->update();
}

void CTopLogoWnd::ApplySkin(int skin)
{
    const COLORREF back = GetColorManager()->GetColor(CLR_TITLE_BACK);
    const COLORREF text = GetColorManager()->GetColor(CLR_TOOLBAR_TEXT);
    for (const TopStripButton& b : kTopStripButtons) {
        CPngButtonEx* button = Button(b.id);
        if (!button || b.whiteImage == 0)
            continue;
        button->m_image.SetImage(skin == 1 ? b.whiteImage : b.darkImage, 3, 1, QStringLiteral("png"));
        button->m_crBack = button->m_crPressedBack = back;
        button->m_crText = text;
        button->update();
    }
    UpdateMaxButton();
    update();
}

// White or dark follows m_nTheme in the user's habits here, not the skin given to ApplySkin. A
// maximised frame gets 667 or 5669, any other 665 or 5671, the same two the table holds.
void CTopLogoWnd::UpdateMaxButton()
{
    CPngButtonEx* button = Button(kMaximizeId);
    if (!button)
        return;
    const bool white = GetUserUsageHabit()->m_nTheme == 1;
    const bool zoomed = m_frame && m_frame->isMaximized();
    const int image = zoomed ? (white ? kRestoreWhite : kRestoreDark) : (white ? 665 : 5671);
    button->m_image.SetImage(image, 3, 1, QStringLiteral("png"));
    button->m_crText = GetColorManager()->GetColor(CLR_TOOLBAR_TEXT);
    button->update();
}

// GetAd fills the link and the path through references. Create does not call this, so the strip
// stays in NoAd until LoadAds or ShowAd is called.
void CTopLogoWnd::LoadAds()
{
    QString text;  // the strip shows no text
    GetAdImageCache()->GetAd(CAdImageCache::kTopStripPosition, GetConfig()->m_bDemo ? 1 : 0, text, m_strAdLink,
                             m_strAdPath);
    ShowAd();
}

// Both views are dropped first, so a second call cannot leave the former picture behind when the
// kind changes from still to animated.
void CTopLogoWnd::ShowAd()
{
    m_stillView.Release();
    m_gifView.Release();
    const QRect ad = AdRect(size());
    // Only the last four characters decide, in upper or lower case: BANNER.GIF counts as animated,
    // while an empty path counts as still.
    const bool gif = m_strAdPath.right(4).compare(QLatin1String(".gif"), Qt::CaseInsensitive) == 0;
    m_nAdMode = gif ? GifAd : StillAd;
    CSkinImage& view = gif ? static_cast<CSkinImage&>(m_gifView) : m_stillView;
    if (view.LoadImage(m_strAdPath) && view.Create(this, ad.left(), ad.top(), kAdWidth, kAdHeight)) {
        // The strip answers the mouse over the picture itself.
        view.Window()->setAttribute(Qt::WA_TransparentForMouseEvents);
        view.Window()->show();
    }
    PlaceAdViews();
    update();
}

void CTopLogoWnd::PlaceAdViews()
{
    const QPoint corner = AdRect(size()).topLeft();
    if (QWidget* still = m_stillView.Window()) {
        still->move(corner);
        still->setVisible(m_nAdMode == StillAd);
    }
    if (QWidget* gif = m_gifView.Window()) {
        gif->move(corner);
        gif->setVisible(m_nAdMode == GifAd);
    }
}

void CTopLogoWnd::LayoutButtons()
{
    for (const auto& [id, button] : m_buttons) {
        button->setGeometry(ButtonRect(id, size()));
        button->show();
        button->update();
    }
    PlaceAdViews();
}

// Qt hands a press that a button ignores on to its parent, so the strip tests the button areas
// itself; otherwise such a press could drag the frame.
bool CTopLogoWnd::InButton(const QPoint& point) const
{
    for (const TopStripButton& b : kTopStripButtons)
        if (ButtonRect(b.id, size()).contains(point))
            return true;
    return false;
}

// A picture without a link is not clickable and counts as free area, so pressing it drags the
// frame.
bool CTopLogoWnd::AdClickable(const QPoint& point) const
{
    return m_nAdMode != NoAd && !m_strAdLink.isEmpty() && AdRect(size()).contains(point);
}

void CTopLogoWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_bar)
        m_bar->FillBackground(p, rect());
    else
        p.fillRect(rect(), Qt::black);
}

void CTopLogoWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
    if (GetTopStripCalls()->IsGuestLogin())
        UpdateAccountModeText();
}

void CTopLogoWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || InButton(point))
        return QWidget::mousePressEvent(event);
    if (AdClickable(point)) {
        GetTopStripCalls()->OpenLink(m_strAdLink);
        return;
    }
    // The free area drags the frame.
    ++m_nDragRequests;
    // windowHandle() is null until the frame has a native window, so the counter above records
    // requests, not moves that began.
    if (m_frame && m_frame->windowHandle())
        m_frame->windowHandle()->startSystemMove();
}

void CTopLogoWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !InButton(point)) {
        platform::PostWindowMessage(this, kMsgToggleMaximize);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CTopLogoWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (AdClickable(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

bool CTopLogoWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::WindowStateChange)
        UpdateMaxButton();
    return QWidget::eventFilter(watched, event);
}

// Offers just the direction away from the present account kind; the choice comes back as
// WM_COMMAND, not as a return value.
void CTopLogoWnd::ShowSwitchMenu()
{
    if (GetTopStripCalls()->IsGuestLogin())
        return;
    CPopupMenu menu;
    if (GetConfig()->m_bDemo)
        menu.AppendItem(kCmdDemoToReal, LoadLangString(kStripTextSwitchReal));
    else
        menu.AppendItem(kCmdRealToDemo, LoadLangString(kStripTextSwitchDemo));
    const CPngButtonEx* sw = Button(kSwitchId);
    const QPoint at = sw ? sw->mapToGlobal(QPoint(0, sw->height())) : mapToGlobal(QPoint(0, height()));
    menu.Track(at, this, false);
}

// The caller lets only the two switch commands through, so the else branch means real to demo.
void CTopLogoWnd::OnSwitchCommand(int command)
{
    if (GetTopStripCalls()->IsGuestLogin())
        return;
    if (command == kCmdDemoToReal) {
        WriteLog(1, "[realdemo] maindlg::switchaccountlogin 'demo->real' start");
        GetTopStripCalls()->SwitchDemoToReal();
    } else {
        WriteLog(1, "[realdemo] maindlg::switchaccountlogin 'real->demo' start");
        GetTopStripCalls()->SwitchRealToDemo();
    }
}

platform::LRESULT CTopLogoWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kMsgMinimize:
        if (m_frame)
            m_frame->RequestSysCommand(sc::Minimize);
        return 0;
    case kMsgToggleMaximize:
        if (m_frame)
            m_frame->RequestSysCommand(m_frame->isMaximized() ? sc::Restore : sc::Maximize);
        UpdateMaxButton();
        return 0;
    case kMsgClose:
        if (m_frame)
            m_frame->RequestSysCommand(sc::Close);
        GetState()->m_nMainWindowShown = 0;
        return 0;
    case kMsgMiniMode:
        // Until the mini-mode window exists the button does nothing.
        if (GetTopStripCalls()->HasMiniModeWindow()) {
            GetTopStripCalls()->ShowMiniMode();
            GetState()->m_nMiniModeShown = 1;
            GetState()->m_nMainWindowShown = 0;
        }
        return 0;
    case kMsgDock:
        GetTopStripCalls()->DockTradePanel();
        return 0;
    case kMsgSwitchMenu:
        ShowSwitchMenu();
        return 0;
    case appmsg::WM_COMMAND: {
        // The command sits in the low 16 bits: 0x10721 gives 0x721, which is 1825, the switch to
        // real.
        const int command = int(m.wParam & 0xFFFF);
        if (command == kCmdDemoToReal || command == kCmdRealToDemo)
            OnSwitchCommand(command);
        return 0;
    }
    // Comes through the observer registration made in Create. The other buttons were created
    // without a text, so only the switch caption is reloaded.
    case platform::msg::Notify:
        if (int(m.wParam) == platform::notice::LanguageChanged) {
            UpdateAccountModeText();
            update();
        }
        return 0;
    default:
        return 0;
    }
}
