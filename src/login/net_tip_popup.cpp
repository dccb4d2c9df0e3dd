/*
 * Draws a balloon with three status lines and keeps them in step with the shared connection state.
 * Notices arrive in OnWindowMessage and lead to OnLinkCheck, which sets the dot counters and
 * starts the hide timer; a second timer advances the dots and rebuilds the texts, which paintEvent
 * then draws. CreatePopup has to run before ShowTip, which otherwise shows nothing.
 */
#include "login/net_tip_popup.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kNetTipQuoteUp = 50273, kNetTipQuoteDown = 50274;
constexpr int kNetTipHistoryUp = 50275, kNetTipHistoryDown = 50276;
constexpr int kNetTipTradeUp = 50217, kNetTipTradeDown = 50272;

// Both 1 and 3 count as up; any other value is down.
bool NetTipLinkUp(int state) { return state == 1 || state == 3; }

bool NetTipAllLinksUp()
{
    const CState* state = GetState();
    return state->m_nTradeLoginState != 0 && NetTipLinkUp(state->m_nQuoteState) && NetTipLinkUp(state->m_nHistoryState);
}

QWidget* NetTipMainWindow()
{
    IMainFrameService* frame = GetAppServices().mainFrame;
    return frame ? frame->MainWindow() : nullptr;
}

// The down text with counter - 1 full stops (none for 0 or 1).
QString NetTipDownLine(int textId, int counter)
{
    // The max keeps counter 0 from asking for a length of -1; counter 4 gives three full stops.
    return LoadLangString(textId) + QString(std::max(0, counter - 1), QLatin1Char('.'));
}

// 0 stands for a link that is up and stays 0. A running counter goes 1, 2, 3, 4 and back to 1, so
// the line cycles through none to three full stops.
int NetTipNextCounter(int counter) { return counter == 0 ? 0 : (counter >= 4 ? 1 : counter + 1); }

// The close button draws its strip of three stacked states by thirds.
class NetTipCloseButton : public CSkinButton {
public:
    using CSkinButton::CSkinButton;

protected:
    void Paint(paint::Dc& dc) override
    {
        if (!HasStrip()) {
            CSkinButton::Paint(dc);
            return;
        }
        // With a strip 60 high, third is 20: normal and disabled share the rows from 0, hover
        // starts at 20 and pressed at 40. Pressed wins over hover.
        const int third = m_nStripHeight / 3;
        const int state = !isEnabled() ? 0 : (m_bPressed ? 2 : (m_bHover ? 1 : 0));
        dc.FillSolidRect(ClientRect(), m_crBack);
        dc.DrawImage(ClientRect(), Strip(), QRect(0, state * third, m_nStripWidth, third));
    }
};

}  // namespace

CDlgNetTip::CDlgNetTip()
    : platform::MessageWindow<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    m_font = paint::MakeFont(QStringLiteral("宋体"), 12);
    // Needed for the area outside the balloon to show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

// Leaves the observer list so that no notice goes to a deleted window. This also runs for a popup
// that CreatePopup never registered.
CDlgNetTip::~CDlgNetTip()
{
    m_timers.KillAll();
    GetState()->RemoveObserver(this);
}

bool CDlgNetTip::CreatePopup(QWidget* parent)
{
    // A second pass would make another close button and register the observer again.
    if (m_created)
        return true;
    // setParent without flags resets them, which would turn the popup into a plain child widget,
    // so the current ones are passed along.
    if (parent)
        setParent(parent, windowFlags());
    // 200 / 255 gives an opacity of about 0.78 for the whole window, text included.
    setWindowOpacity(kAlpha / 255.0);
    setGeometry(0, 0, 500, 36);
    m_closeBitmap = paint::LoadBitmapResource(kCloseBitmap);
    m_pClose = new NetTipCloseButton(this);
    m_pClose->Create(QString(), QRect(), this, kCloseButtonId, kCloseMessage);
    m_pClose->SetBitmap(&m_closeBitmap);
    m_pClose->m_crBack = GetColorManager()->GetColor(CLR_NOTICE_BACK);
    m_pClose->hide();
    m_created = true;
    // The setGeometry above came before the button existed, so the button gets its place here.
    PlaceCloseButton();
    GetState()->AddObserver(this);
    hide();
    return true;
}

void CDlgNetTip::ShowTip(int show, int autoHide)
{
    (void)autoHide;  // the caller's auto-hide request changes nothing once shown
    if (!show) {
        hide();
        return;
    }
    if (QWidget* main = NetTipMainWindow(); main && main->isMinimized())
        return;
    if (!m_created)
        return;
    RefreshTexts();
    QWidget::show();
    // A hide still pending from before could close the balloon just shown; the next notice that
    // finds all links up sets the timer anew.
    m_timers.Kill(kTimerAutoHide);
    m_timers.Set(kTimerDots, kDotsMs);
}

void CDlgNetTip::OnLinkCheck()
{
    if (!GetConfig()->m_bLoggedIn)
        return;  // the workspace was never shown
    if (QWidget* main = NetTipMainWindow(); main && !main->isVisible()) {
        hide();
        return;
    }
    const CState* state = GetState();
    // A link that is up resets its counter to 0. One that has just dropped starts at 1, and one
    // already down keeps its count, so repeated notices do not make the dots jump back. The texts
    // follow at the next dots tick.
    m_nQuoteDots = NetTipLinkUp(state->m_nQuoteState) ? 0 : (m_nQuoteDots == 0 ? 1 : m_nQuoteDots);
    m_nHistoryDots = NetTipLinkUp(state->m_nHistoryState) ? 0 : (m_nHistoryDots == 0 ? 1 : m_nHistoryDots);
    if (NetTipAllLinksUp())
        m_timers.Set(kTimerAutoHide, kAutoHideMs);
}

void CDlgNetTip::OnTimer(int id)
{
    if (id == kTimerAutoHide) {
        // The links are tested again because one may have dropped during the wait; the balloon
        // then stays. The timer is killed either way, so the test runs once per Set.
        if (NetTipAllLinksUp()) {
            hide();
            m_timers.Kill(kTimerDots);
        }
        m_timers.Kill(kTimerAutoHide);
    } else if (id == kTimerDots) {
        m_nQuoteDots = NetTipNextCounter(m_nQuoteDots);
        m_nHistoryDots = NetTipNextCounter(m_nHistoryDots);
        RefreshTexts();
    }
}

void CDlgNetTip::RefreshTexts()
{
    const CState* state = GetState();
    m_lines[QuoteLine] = NetTipLinkUp(state->m_nQuoteState) ? LoadLangString(kNetTipQuoteUp)
                                                            : NetTipDownLine(kNetTipQuoteDown, m_nQuoteDots);
    m_lines[HistoryLine] = NetTipLinkUp(state->m_nHistoryState) ? LoadLangString(kNetTipHistoryUp)
                                                                : NetTipDownLine(kNetTipHistoryDown, m_nHistoryDots);
    const CPelmoraDlg* hub = TradingModule().hub.get();
    // When a hub exists, its session 0 must be logged in too; without one the login state alone
    // decides. This line has no dots.
    const bool tradeUp = state->m_nTradeLoginState != 0 && (!hub || hub->sessionState(0) == LoggedIn);
    m_lines[TradeLine] = LoadLangString(tradeUp ? kNetTipTradeUp : kNetTipTradeDown);
    update();
}

platform::LRESULT CDlgNetTip::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Notify) {
        const int code = static_cast<int>(m.wParam);
        if (code == platform::notice::ServerStateChanged || code == platform::notice::TradeLoginChanged)
            OnLinkCheck();
    } else if (m.message == kCloseMessage) {
        hide();  // the dots keep running: the next ShowTip finds them going
    }
    return 0;
}

void CDlgNetTip::PlaceCloseButton()
{
    // A resize can arrive before CreatePopup has made the button, and the image may have failed to
    // load.
    if (!m_pClose || m_closeBitmap.isNull())
        return;
    // One state is a third of the image. A 16 by 48 image in a 500 wide window gives a 16 by 16
    // button at x = 500 - 5 - 16 = 479, y = 5. If it does not fit with its margin, the button is
    // left as it was.
    const int w = m_closeBitmap.width(), h = m_closeBitmap.height() / 3;
    if (w + 5 < width() && h + 5 < height()) {
        m_pClose->setGeometry(width() - 5 - w, 5, w, h);
        m_pClose->show();
    }
}

void CDlgNetTip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PlaceCloseButton();
}

void CDlgNetTip::paintEvent(QPaintEvent*)
{
    CColorManager* colours = GetColorManager();
    const QColor back = platform::ToQColor(colours->GetColor(CLR_NOTICE_BACK));
    const QColor border = platform::ToQColor(colours->GetColor(CLR_NETTIP_BACK));
    const QColor text = platform::ToQColor(colours->GetColor(CLR_CHART_FG));
    // The balloon: a rounded body and its tail to the lower right corner,
    // on the pixel grid; outside it the window stays transparent.
    const qreal w = width() - 1, h = height() - 1;
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(0, 0, w, h - 20), 5, 5);
    QPainterPath tail;
    // The tail starts two pixels above the body's lower edge (h - 22 against h - 20), so the
    // shapes overlap and united() gives one outline with no line across the joint.
    tail.moveTo(w - 40, h - 22);
    tail.lineTo(w - 15, h - 22);
    tail.lineTo(w, h);
    tail.closeSubpath();
    balloon = balloon.united(tail).simplified();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Source mode overwrites the old pixels with transparent ones; blending a transparent colour
    // with SourceOver would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The half-pixel shift puts the 1-pixel pen on pixel centres, which keeps straight edges sharp
    // under antialiasing. It is undone before the text is drawn.
    p.translate(0.5, 0.5);
    p.fillPath(balloon, back);
    p.setPen(QPen(border, 1));
    p.drawPath(balloon);
    p.translate(-0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(m_font);
    p.setPen(text);
    for (int i = 0; i < LineCount; ++i) {
        // Rows are 20 high at a step of 25: y 10 to 29, 35 to 54 and 60 to 79.
        const QRect row(QPoint(10, 10 + 25 * i), QPoint(width() - 1, 30 + 25 * i - 1));
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_lines[i]);
    }
}
