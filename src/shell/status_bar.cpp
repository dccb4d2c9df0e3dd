/*
 * Draws the frame's bottom bar by hand and handles its mouse, timer and notification input.
 * ComputeStatusBarRegions lays out the rectangles on each resize, and painting, hit tests, tool
 * tips and partial repaints all read that one result from m_regions. Setters and notifications
 * change the cached texts and ask for a repaint, while the clock and the connection icon are
 * evaluated anew in paintEvent, which the timers trigger. The time-zone list is the one child
 * control; its entries stand for the zones -12 to +12, and it works in both directions with the
 * display time zone.
 */
#include "shell/status_bar.h"

#include "app/color/color_manager.h"
#include "app/color/fixed_text_colours.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/controls/trade_combobox_ex.h"
#include "libs/langtext/text_res.h"
#include "login/login_windows.h"
#include "login/net_tip_popup.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "shell/main_view.h"
#include "shell/shell_dialogs.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

CQVStatusBar* g_statusBar = nullptr;

constexpr int kClockBackgroundSplit = 1501;  // from this width the background is drawn in two halves
constexpr int kConnectionPaneWidth = 20;
constexpr int kTimeZonePaneWidth = 132;
constexpr int kGripWidth = 10;
constexpr int kTextBranding = 2;  // [TEXT] statusbar-tip(w)
constexpr int kPngNoticeDark = 500, kPngNoticeWhite = 592;
constexpr int kPngLinkDownDark = 593, kPngLinkUpDark = 594, kPngLinkDownWhite = 596, kPngLinkUpWhite = 597;
constexpr int kBmpLinkIcon = 384, kBmpGrip = 418;
constexpr COLORREF kWhiteListBack = 0xDEDEDE;
constexpr int kSkinBarBackground = 0;  // skin bitmap kind of the bar's background
// Colour-table entries of the bar's texts.
constexpr int kClrStatusText = CLR_STATUS_TEXT_2;
constexpr int kClrLink = CLR_CHART_DOT_LINE;
constexpr int kClrNotice = CLR_ORDER_5;
// The system pages' names in both Chinese scripts, and their library texts.
const QString kStatusLatestPage[] = {QStringLiteral("最新页面"), QStringLiteral("最新頁面")};
const QString kStatusSystemPageV[] = {QStringLiteral("系统页面（竖）"), QStringLiteral("系統頁面（豎）")};
const QString kStatusSystemPageH[] = {QStringLiteral("系统页面（横）"), QStringLiteral("系統頁面（橫）")};
constexpr int kLibTextSystemPageV = 7156, kLibTextSystemPageH = 7154;

// Answers 0 while there is no text library instance.
int StatusLangType()
{
    const CTextRes* res = CTextRes::GetInstance();
    return res ? res->GetLangType() : 0;
}

bool WhiteSkin() { return GetColorManager()->m_nSkin == 1; }

QColor StatusColour(int id) { return platform::ToQColor(GetColorManager()->GetColor(id)); }

void DrawStatusText(QPainter& p, const QRect& r, const QString& text, int flags)
{
    // On a narrow bar a region can have a negative width; it is clamped to 0 before the text is
    // shortened.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, r.width()));
    p.drawText(r, flags | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

// Lays the panes out from the right edge inwards; what is left becomes the width W of pane 0, to
// which the notice, branding and link are tied. For a client 1000 wide from x = 0 and a clock 120
// wide, pane 3 starts at 858, pane 2 at 738 and pane 1 at 718, so W is 718. The link then spans
// 648 to 707 and its icon starts at 630. QRect corners are inclusive, hence the many -1 terms.
StatusBarRegions ComputeStatusBarRegions(const QRect& client, int clockWidth, int connectionIconWidth)
{
    StatusBarRegions g;
    const int right = client.right() + 1;
    const int paneRight = right - kGripWidth;
    g.pane3 = QRect(QPoint(paneRight - kTimeZonePaneWidth, client.top()), QPoint(paneRight - 1, client.bottom()));
    g.pane2 = QRect(QPoint(g.pane3.left() - clockWidth, client.top()), QPoint(g.pane3.left() - 1, client.bottom()));
    g.pane1 = QRect(QPoint(g.pane2.left() - kConnectionPaneWidth, client.top()),
                    QPoint(g.pane2.left() - 1, client.bottom()));
    const int W = std::max(0, g.pane1.left() - client.left());
    g.paneWidth = W;
    const int top = client.top(), bottom = client.bottom();
    // The notice stops 267 pixels before the end of pane 0, clear of the branding and the link. On
    // a narrow bar the area's width turns negative, which paintEvent checks before it draws the
    // icon.
    g.noticeArea = QRect(QPoint(2, top), QPoint(W - 267 - 1, bottom));
    const int nl = g.noticeArea.left();
    g.noticeIcon = QRect(nl + 12, top + 9, 12, 12);
    g.noticeTime = QRect(QPoint(nl + 40, top), QPoint(nl + 170 - 1, bottom));
    g.noticeText = QRect(QPoint(nl + 170, top), QPoint(g.noticeArea.right(), bottom));
    g.branding = QRect(QPoint(W - 200, top), QPoint(W - 1, bottom));
    g.link = QRect(QPoint(W - 70, 0), QPoint(W - 10 - 1, 30 - 1));
    g.linkIcon = QRect(g.link.left() - 18, g.link.top() + 7, 16, 16);
    g.connectionIcon = QRect(QPoint(g.pane1.left(), top), QPoint(g.pane1.left() + connectionIconWidth - 1, bottom));
    g.clock = g.pane2;
    // Centres the 24-pixel list and moves it 2 pixels down: with a client 30 high from y = 0 the
    // list starts at 5 and ends at 28.
    const int listTop = (client.bottom() + 1 - 24) / 2 + 2;
    g.timeZoneList = QRect(QPoint(g.pane3.left(), listTop), QPoint(right - kGripWidth - 1, listTop + 24 - 1));
    g.sizeGrip = QRect(QPoint(right - kGripWidth, g.pane3.top()), QPoint(right - 1, g.pane3.bottom()));
    return g;
}

// Swaps a product name at the very start of the notice and leaves the rest alone. With labelMode 2
// the name in language 0 or 1 gives way to the one in language 2; with another mode the swap goes
// the other way. For langType 1 and labelMode 0, a text that starts with name(2, code) gets
// name(1, code) instead.
QString SubstituteNoticeProductName(const QString& text, const std::string& productCode, int langType,
                                    int labelMode,
                                    const std::function<QString(int language, const std::string& code)>& name)
{
    // An English reader's notice already names the product in English.
    if (productCode.empty() || text.isEmpty() || !name || langType == 2)
        return text;
    const int L = langType == 1 ? 1 : 0;
    const QString oldName = labelMode == 2 ? name(L, productCode) : name(2, productCode);
    const QString newName = labelMode == 2 ? name(2, productCode) : name(L, productCode);
    // An empty old name must be caught here: every text starts with an empty string, so the new
    // name would be put in front of it.
    if (oldName.isEmpty() || !text.startsWith(oldName))
        return text;
    return newName + text.mid(oldName.size());
}

QString FormatStatusClock(int64_t serverTime)
{
    TimeInfo t;
    if (serverTime != 0)
        GetDisplayTimeFields(serverTime, t);
    return QString::asprintf("%02u-%02u-%02u %02u:%02u:%02u", unsigned(t.year), unsigned(t.month), unsigned(t.day),
                             unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
}

CQVStatusBar::CQVStatusBar(QWidget* parent)
    : platform::MessageWindow<QStatusBar>(parent), m_timers([this](int id) { OnTimer(id); })
{
    g_statusBar = this;
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(false);
    // Without mouse tracking Qt reports moves only while a button is held, and the link's hover
    // and the connection popup would not react.
    setMouseTracking(true);
    // Qt no longer clears the bar before painting, so paintEvent has to cover the whole client
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_noticeIcon[0] = paint::LoadPngResource(kPngNoticeDark);
    m_noticeIcon[1] = paint::LoadPngResource(kPngNoticeWhite);
    m_iconDown[0] = paint::LoadPngResource(kPngLinkDownDark);
    m_iconUp[0] = paint::LoadPngResource(kPngLinkUpDark);
    m_iconDown[1] = paint::LoadPngResource(kPngLinkDownWhite);
    m_iconUp[1] = paint::LoadPngResource(kPngLinkUpWhite);
    m_linkIcon = paint::LoadBitmapResource(kBmpLinkIcon, paint::kKeyMagenta);
    m_grip = paint::LoadBitmapResource(kBmpGrip, paint::kKeyMagenta);
    const QString face = QStringLiteral("宋体");
    m_fontLink = paint::MakeFont(face, 12, 520, true);
    // This font must be made before the clock's width is measured with it and before
    // CreateTimeZoneList hands it to the list.
    m_fontText = paint::MakeFont(face, 12, 520);
    m_fontNotice = paint::MakeFont(face, 12, 400);

    // What the window's creation does: clock width, height, page name, list.
    m_nClockWidth = QFontMetrics(m_fontText).horizontalAdvance(
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + 4;
    setMinimumHeight(kMinHeight);
    // The page name starts as that of the first layout whose second field is not zero; without
    // such a layout, or if its name is empty, the default page text is used.
    if (CMainView* view = GetMainView()) {
        for (const _LayoutInfo& layout : view->LayoutList())
            if (layout.second != 0) {
                m_strPageName = layout.name;
                break;
            }
    }
    if (m_strPageName.isEmpty())
        m_strPageName = LoadLangString(kTextDefaultPage);
    CreateTimeZoneList();
    m_strIconTip = LoadLangString(kTextLinkUp);
}

CQVStatusBar::~CQVStatusBar()
{
    m_timers.KillAll();
    // Clears the global pointer only if it still names this bar, so that a bar built later stays
    // reachable.
    if (g_statusBar == this)
        g_statusBar = nullptr;
}

CQVStatusBar* GetStatusBar() { return g_statusBar; }

QString CurrentPageName() { return g_statusBar ? g_statusBar->CurrentPageName() : QString(); }

bool CQVStatusBar::Init()
{
    WriteLog(1, "qvstatusbar::init 1");
    // The clock is repainted and the list's skin checked once a second, the connection icon every
    // two seconds; OnTimer tells them apart by id.
    m_timers.Set(kTimerClock, 1000);
    m_timers.Set(kTimerIcon, 2000);
    m_timers.Set(kTimerSkin, 1000);
    WriteLog(1, "qvstatusbar::init 2");
    CData* data = GetData();
    data->AddObserver(this);
    data->MarketData().AddObserver(this);
    data->Dict().AddObserver(this);
    GetState()->AddObserver(this);
    WriteLog(1, "qvstatusbar::init 3");
    GetConfig()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    GetTradeData()->AddObserver(this);
    WriteLog(1, "qvstatusbar::init 4");
    return true;
}

void CQVStatusBar::CreateTimeZoneList()
{
    m_pTimeZoneList = new CTradeComboboxEx(this);
    m_pTimeZoneList->setObjectName(QStringLiteral("timeZoneList"));
    m_pTimeZoneList->SetDropDown(1);
    m_pTimeZoneList->SetAutoSort(0);
    m_pTimeZoneList->SetReadOnly(1);
    m_pTimeZoneList->setFont(m_fontText);
    m_pTimeZoneList->setMaxVisibleItems(kTimeZoneCount);
    ApplyListSkin();
    for (int i = 0; i < kTimeZoneCount; ++i)
        m_pTimeZoneList->AddString(LoadLangString(kTextFirstTimeZone + i));
    // Entry 0 is zone -12 and entry 24 is zone +12, so the index is the zone plus 12; zone +8
    // selects entry 20.
    m_pTimeZoneList->SetCurSel(GetDisplayTimeZone() + 12);
    // Connected after the list is filled and its first selection made, so that neither can run
    // OnTimeZoneChosen.
    m_pTimeZoneList->SetSelChangeHandler([this](int index) { OnTimeZoneChosen(index); });
}

void CQVStatusBar::LabelTimeZones()
{
    // Labels are rewritten in place: the position of an entry carries its zone and must not
    // change.
    for (int i = 0; i < m_pTimeZoneList->GetCount(); ++i)
        m_pTimeZoneList->setItemText(i, LoadLangString(kTextFirstTimeZone + i));
}

// m_nListSkin starts at -1, so the first call applies a skin in either mode. Later calls, one per
// second from kTimerSkin, return at once until the colour skin changes.
void CQVStatusBar::ApplyListSkin()
{
    const int mode = WhiteSkin() ? 3 : 0;
    if (mode == m_nListSkin)
        return;
    m_nListSkin = mode;
    if (mode == 3) {
        m_pTimeZoneList->SetSkin(1);
        m_pTimeZoneList->SetBkCol(kWhiteListBack);
    } else {
        m_pTimeZoneList->SetSkin(0);
    }
}

void CQVStatusBar::OnTimeZoneChosen(int index)
{
    if (index < 0 || index >= m_pTimeZoneList->GetCount())
        return;
    SetDisplayTimeZone(index - 12);
}

// The list and the display zone change only when the index is valid and differs from the current
// one. Hours 8 give index 20; hours 20 give 32, which lies past the 25 entries, so nothing changes
// and the current index is returned.
int CQVStatusBar::SyncTimeZoneCombo(int hours)
{
    const int index = hours + 12;
    if (m_pTimeZoneList->GetCurSel() != index && index >= 0 && index < m_pTimeZoneList->GetCount()) {
        m_pTimeZoneList->SetCurSel(index);
        SetDisplayTimeZone(hours);
    }
    return m_pTimeZoneList->GetCurSel();
}

int CQVStatusBar::SyncTimeZoneCombo() { return SyncTimeZoneCombo(GetDisplayTimeZone()); }

// Takes its own copy of the item, so the caller may drop it afterwards. The plain text and the
// product code are stored first because RefreshStatusBarNotice works on both. A null item leaves
// the shown notice as it is.
void CQVStatusBar::SetStatusBarNotice(const TradeNoticeItem* item)
{
    if (!item)
        return;
    m_strNoticeTime = FormatDisplayTime(item->time);
    m_notice = std::make_shared<const TradeNoticeItem>(*item);
    m_strNoticeText = item->TextIn(StatusLangType());
    m_noticeCode = item->productCode;
    RefreshStatusBarNotice();
    // Needed besides the refresh, which returns without a repaint when its text is unchanged
    // although the time may be new.
    update(m_regions.noticeTime.united(m_regions.noticeText));
}

// m_noticeCode is kept: with no notice and an empty text, a later refresh finds nothing to change.
void CQVStatusBar::ClearStatusBarNotice()
{
    m_strNoticeTime.clear();
    m_strNoticeText.clear();
    m_notice.reset();
    update(m_regions.noticeTime.united(m_regions.noticeText));
}

void CQVStatusBar::RefreshStatusBarNotice()
{
    const CTradeData* trade = GetTradeData();
    // The text of the language now chosen, once a notice came.
    const QString current = m_notice ? m_notice->TextIn(std::clamp(StatusLangType(), 0, 2)) : QString();
    // The stored notice goes first, so each refresh starts from its own text and not from one
    // whose product name was already swapped. The shown text serves when there is no notice or it
    // has no text in this language.
    const QString shown = current.isEmpty() ? m_strNoticeText : current;
    const QString text = SubstituteNoticeProductName(
        shown, m_noticeCode, StatusLangType(), GetConfig()->m_nNameDisplay,
        [trade](int language, const std::string& code) { return trade->GetProductShowNameByLang(language, code); });
    if (text == m_strNoticeText)
        return;
    m_strNoticeText = text;
    update(m_regions.noticeTime.united(m_regions.noticeText));
}

// Quote states 1 and 3 both count as connected. The trade module's own login check comes on top of
// the stored trade login state, so the icon can show down while that state is set.
bool CQVStatusBar::ConnectionIconUp()
{
    const CState* state = GetState();
    const int quote = state->m_nQuoteState;
    return state->m_nTradeLoginState != 0 && (quote == 1 || quote == 3) && !IsTradeNotLoggedIn();
}

// Unlike the icon, this also asks for the history link and leaves out the trade module's login
// check, so the two can differ.
bool CQVStatusBar::AllLinksUp()
{
    const CState* state = GetState();
    auto up = [](int s) { return s == 1 || s == 3; };
    return state->m_nTradeLoginState != 0 && up(state->m_nQuoteState) && up(state->m_nHistoryState);
}

// Stores the tip's text for event() to show later; the state is not looked up again when the tip
// appears.
void CQVStatusBar::UpdateIconToolTip()
{
    const CState* state = GetState();
    const int quote = state->m_nQuoteState;
    m_strIconTip = LoadLangString(state->m_nTradeLoginState != 0 && (quote == 1 || quote == 3) ? kTextLinkUp
                                                                                                  : kTextLinkDown);
}

// The counter goes up on every request, even when no popup can be shown.
void CQVStatusBar::ShowNetTip()
{
    ++m_nNetTipShown;
    // The destroyed check runs first, so that GetLoginWindows is not called once those windows are
    // gone, as during shutdown.
    CLoginWindows* holder = LoginWindowsDestroyed() ? nullptr : GetLoginWindows();
    if (!holder)
        return;
    if (CDlgNetTip* tip = holder->GetNetTipWnd())
        tip->ShowTip(1, 1);
}

void CQVStatusBar::OnTimer(int id)
{
    switch (id) {
    case kTimerClock: update(m_regions.clock); break;
    case kTimerIcon: update(m_regions.connectionIcon); break;
    case kTimerSkin: ApplyListSkin(); break;
    default: break;
    }
}

// Handles three messages: notifications, which carry their code in wParam, a new page name, and a
// plain repaint request. Anything else is ignored, and the answer is 0 in every case.
platform::LRESULT CQVStatusBar::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Notify) {
        switch (int(m.wParam)) {
        case platform::notice::ConfigChanged:
        case platform::notice::TimesRedraw: update(); break;
        case platform::notice::ServerStateChanged:
        case platform::notice::TradeLoginChanged:
            UpdateIconToolTip();
            update(m_regions.connectionIcon);
            break;
        case platform::notice::LanguageChanged:
            // The page name is kept as text, so a system page is recognised by comparing it with
            // its name in both scripts and then reloaded from the text library. Other page names
            // stay as they are.
            for (int script = 0; script < 2; ++script) {
                if (m_strPageName == kStatusSystemPageV[script])
                    m_strPageName = LoadTextRes(kLibTextSystemPageV);
                else if (m_strPageName == kStatusSystemPageH[script])
                    m_strPageName = LoadTextRes(kLibTextSystemPageH);
            }
            LabelTimeZones();
            RefreshStatusBarNotice();  // the last trade notice in the new language
            update();
            break;
        default: break;
        }
        return 0;
    }
    if (m.message == kPageNameMessage) {
        // The cast checks the payload's type; a message without a QString payload leaves the page
        // name unchanged.
        if (const auto* name = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload)) {
            m_strPageName = name->value;
            if (m_strPageName == kStatusLatestPage[0] || m_strPageName == kStatusLatestPage[1])
                m_strPageName = LoadLangString(kTextLatestPage);
        }
        return 0;
    }
    if (m.message == kRepaintMessage) {
        update();
        return 0;
    }
    return 0;
}

// The image is reloaded only when the skin's path changes, not on each paint. A failed load is
// remembered too: the image stays null, and paintEvent fills the bar with a colour until another
// path comes.
const QImage& CQVStatusBar::Background()
{
    const QString path = GetColorManager()->GetSkinBitmapPath(kSkinBarBackground);
    if (path != m_backgroundPath) {
        m_backgroundPath = path;
        m_background = path.isEmpty() ? QImage() : paint::LoadImageFile(path);
    }
    return m_background;
}

QString CQVStatusBar::BrandingText() const { return GetClientConfig()->GetText(kTextBranding); }

void CQVStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    const int skin = WhiteSkin() ? 1 : 0;

    // 1. Background, in two halves on wide bars so the bitmap's shading keeps its scale.
    const QImage& back = Background();
    if (back.isNull()) {
        p.fillRect(client, platform::ToQColor(GetColorManager()->GetColor(CLR_TOOLBAR_BACK)));
    } else if (client.width() >= kClockBackgroundSplit) {
        // The second half takes the odd pixel: a width of 1501 splits into 750 and 751, leaving no
        // gap.
        const int half = client.width() / 2;
        p.drawImage(QRect(0, 0, half, client.height()), back);
        p.drawImage(QRect(half, 0, client.width() - half, client.height()), back);
    } else {
        p.drawImage(client, back);
    }

    // 2. Branding line, ended before the link's icon.
    p.setFont(m_fontText);
    p.setPen(StatusColour(kClrStatusText));
    QRect branding = m_regions.branding;
    // The branding region runs to the end of pane 0, beneath the link. With W = 718 it would end
    // at 717 but is cut at 628, two pixels before the icon at 630.
    branding.setRight(std::min(branding.right(), m_regions.linkIcon.left() - 2));
    DrawStatusText(p, branding, BrandingText(), Qt::AlignLeft);

    // 3. Disclaimer link.
    if (!m_linkIcon.isNull())
        p.drawImage(m_regions.linkIcon.topLeft(), m_linkIcon);
    p.setFont(m_fontLink);
    p.setPen(m_bLinkHover ? platform::ToQColor(CurrentSkinColour(kStatusLinkHoverText)) : StatusColour(kClrLink));
    DrawStatusText(p, m_regions.link, LoadLangString(kTextDisclaimer), Qt::AlignHCenter);

    // 4. Connection icon.
    const QImage& icon = ConnectionIconUp() ? m_iconUp[skin] : m_iconDown[skin];
    if (!icon.isNull())
        p.drawImage(QPoint(m_regions.connectionIcon.left(), m_regions.connectionIcon.top() + 8), icon);

    // 5. Clock.
    p.setFont(m_fontText);
    p.setPen(StatusColour(kClrStatusText));
    p.drawText(m_regions.clock, Qt::AlignCenter | Qt::TextSingleLine, FormatStatusClock(GetServerTimeNow()));

    // 6. Size grip at the bottom.
    if (!m_grip.isNull()) {
        const QRect& g = m_regions.sizeGrip;
        // Leaves two pixels below the grip: in a bar 30 high starting at y = 0, an image 12 high
        // is drawn from 16 to 27.
        p.drawImage(QPoint(g.left(), g.top() + g.bottom() + 1 - m_grip.height() - 2), m_grip);
    }

    // 7. Notice.
    const QImage& noticeIcon = m_noticeIcon[skin];
    if (!noticeIcon.isNull() && m_regions.noticeArea.width() > 0)
        p.drawImage(m_regions.noticeIcon, noticeIcon);
    p.setFont(m_fontNotice);
    p.setPen(StatusColour(kClrNotice));
    DrawStatusText(p, m_regions.noticeTime, m_strNoticeTime, Qt::AlignLeft);
    if (!m_strNoticeText.isEmpty())
        DrawStatusText(p, m_regions.noticeText, QStringLiteral("  %1").arg(m_strNoticeText), Qt::AlignLeft);
}

// The only place where the regions are computed; until the first resize they are empty rectangles
// that no click can hit. The list must already exist, which the constructor sees to.
void CQVStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    // The dark "down" image sets the width for all four connection icons, with 16 as the fallback
    // when it did not load.
    const int iconWidth = m_iconDown[0].isNull() ? 16 : m_iconDown[0].width();
    m_regions = ComputeStatusBarRegions(rect(), m_nClockWidth, iconWidth);
    m_pTimeZoneList->setGeometry(m_regions.timeZoneList);
}

void CQVStatusBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // These rectangles are the ones paintEvent draws into, so moving a region moves its click
        // area too. Other buttons and places go only to the base class.
        if (m_regions.connectionIcon.contains(at))
            GetShellDialogs()->RunServerSpeedTest(nullptr);
        else if (m_regions.link.contains(at))
            GetShellDialogs()->RunDisclaimerPage(nullptr);
    }
    QStatusBar::mousePressEvent(event);
}

// Returns early on no change, so that mouse moves inside the link do not repaint it each time.
void CQVStatusBar::SetLinkHover(bool hover)
{
    if (hover == m_bLinkHover)
        return;
    m_bLinkHover = hover;
    setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update(m_regions.link);
}

void CQVStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The first move after the pointer enters repaints the whole bar once; leaveEvent resets the
    // flag for the next entry.
    if (!m_bTracking) {
        m_bTracking = true;
        update();
    }
    SetLinkHover(m_regions.link.contains(at));
    // Asks for the popup on each move over the icon while a link is down, not just on entering it.
    if (m_regions.connectionIcon.contains(at) && !AllLinksUp())
        ShowNetTip();
    QStatusBar::mouseMoveEvent(event);
}

void CQVStatusBar::leaveEvent(QEvent* event)
{
    m_bTracking = false;
    // A pointer that leaves the bar straight from the link sends no further move, so the hover has
    // to be ended here.
    SetLinkHover(false);
    QStatusBar::leaveEvent(event);
}

bool CQVStatusBar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The region is passed along so that Qt hides the tip as soon as the pointer leaves the
        // icon.
        if (m_regions.connectionIcon.contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_strIconTip, this, m_regions.connectionIcon);
        else
            QToolTip::hideText();
        // Tool-tip events end here, whether or not a tip was shown; all others must reach the base
        // class, or painting, mouse and message handling would stop.
        return true;
    }
    return platform::MessageWindow<QStatusBar>::event(e);
}
