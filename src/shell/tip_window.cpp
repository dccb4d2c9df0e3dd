/*
 * Runs two separate kinds of pop-up help. CTaiTestTipWin stores and measures its lines as soon as
 * ShowTipAt is called, then waits for a timer; timerEvent places and shows the window and puts an
 * event filter on the application, which Hide takes off again. CDialogToolTip instead filters the
 * events of one control and drives two timers from them, one to show its popup and one to take it
 * down. The free functions at the end look these objects up in a map, from which each object
 * removes itself when destroyed.
 */
#include "shell/tip_window.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <map>

CTaiTestTipWin::CTaiTestTipWin()
    // A tool-tip window: on top, frameless and never activated.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ZTitleTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 15);
}

CTaiTestTipWin::~CTaiTestTipWin()
{
    if (m_bWatching)
        qApp->removeEventFilter(this);
}

bool CTaiTestTipWin::Create(QWidget* owner)
{
    if (!owner)
        return false;
    m_pOwner = owner;
    hide();
    return true;
}

// The anchor is turned into screen coordinates now, so an owner that moves during the wait does
// not shift the tip. Starting the timer again replaces a wait already running.
void CTaiTestTipWin::ShowTipAt(const QString& text, const QPoint& pt)
{
    if (!QApplication::focusWidget() || !m_pOwner)
        return;
    SetText(text);
    Measure();
    m_anchor = m_pOwner->mapToGlobal(pt);
    m_timer.start(kShowDelayMs, this);
}

void CTaiTestTipWin::SetText(const QString& text)
{
    m_lines.clear();
    // Only pieces ended by a line feed count; the rest after the last one is dropped.
    qsizetype from = 0;
    // Empty lines are kept: "a\n\nb" gives "a" and "", and "b" is dropped because no line feed
    // ends it.
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0 && m_lines.size() < kMaxLines;
         at = text.indexOf(QLatin1Char('\n'), from)) {
        m_lines.append(text.mid(from, at - from));
        from = at + 1;
    }
}

// With a pitch of 20, three lines make a height of 3 * 20 + 5 = 65. The width is that of the
// widest line, cut at kMaxLineWidth, plus 5, so at most 605.
void CTaiTestTipWin::Measure()
{
    // The window's own font sets the pitch, as long as the tip's lines fit it.
    m_nLineHeight = std::max(QFontMetrics(font()).height(), QFontMetrics(m_font).height()) + 2;
    m_nHeight = m_nLineHeight * static_cast<int>(m_lines.size()) + 5;
    const QFontMetrics metrics(m_font);
    int widest = 0;
    for (const QString& line : m_lines)
        widest = std::max(widest, std::min(metrics.horizontalAdvance(line), kMaxLineWidth));
    m_nWidth = m_lines.isEmpty() ? 0 : widest + 5;
}

// Cancels a request still waiting as well as a tip on screen, and does no harm when there is
// neither.
void CTaiTestTipWin::Hide()
{
    m_timer.stop();
    if (m_bWatching) {
        qApp->removeEventFilter(this);
        m_bWatching = false;
    }
    hide();
}

void CTaiTestTipWin::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A QBasicTimer keeps firing until it is stopped, so this makes it a single shot.
    m_timer.stop();
    // The focus may have gone during the wait, so the test made in ShowTipAt is repeated here.
    if (!QApplication::focusWidget())
        return;
    // A window needs some width; an empty tip is a 5-pixel sliver.
    setGeometry(m_anchor.x() + kOffset, m_anchor.y() + kOffset, std::max(m_nWidth, 1), m_nHeight);
    show();
    raise();
    // A new tip may replace one that is still showing; the flag then keeps the filter from being
    // installed twice and tells Hide whether there is one to remove.
    if (!m_bWatching) {
        qApp->installEventFilter(this);
        m_bWatching = true;
    }
}

// Installed on the application, so it sees the events of other widgets too. ShortcutOverride is
// watched because Qt sends it ahead of shortcut handling, so the tip also goes when a shortcut
// uses up the key. Keys sent to the tip itself are left to keyPressEvent.
bool CTaiTestTipWin::eventFilter(QObject* watched, QEvent* event)
{
    // While shown: a key pressed anywhere hides the tip and goes on to
    // where it was going (the owner, when it has the focus).
    if (watched != this && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        isVisible())
        Hide();
    return false;
}

// Uses any event outside the listed types as a chance to notice that no widget of the program has
// the focus any more, and then takes the tip down. The event still goes to QWidget afterwards.
bool CTaiTestTipWin::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Timer:
    case QEvent::Show:
    case QEvent::Hide: break;
    default:
        if (isVisible() && !QApplication::focusWidget())
            Hide();
        break;
    }
    return QWidget::event(event);
}

void CTaiTestTipWin::paintEvent(QPaintEvent*)
{
    // Renews m_nLineHeight, which places the rows below; the window keeps the size timerEvent gave
    // it.
    Measure();
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(kFill));
    painter.setPen(Qt::black);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so without
    // the -1 its right and bottom edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    for (int i = 0; i < m_lines.size(); ++i) {
        // With a pitch of 20 the third row starts at 2 * 20 + 2 = 42 and ends at 62, inside the
        // measured height of 65.
        const QRect line(2, i * m_nLineHeight + 2, kMaxLineWidth, m_nLineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_lines[i], Qt::ElideRight, kMaxLineWidth));
    }
}

// The owner gets a copy, because a posted event must be a heap object that the event queue deletes
// after delivery.
void CTaiTestTipWin::keyPressEvent(QKeyEvent* event)
{
    Hide();
    if (m_pOwner)
        QCoreApplication::postEvent(m_pOwner, new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                            event->text(), event->isAutoRepeat(),
                                                            static_cast<ushort>(event->count())));
}

// The event's own position is relative to the tip, so the target's local position is worked out
// again from the global one. A target destroyed in the meantime reads as null and nothing is sent.
void CTaiTestTipWin::PassMouseOn(QMouseEvent* event)
{
    if (!m_pPressTarget)
        return;
    const QPointF global = event->globalPosition();
    const QPointF local = m_pPressTarget->mapFromGlobal(global);
    QCoreApplication::postEvent(m_pPressTarget, new QMouseEvent(event->type(), local, global, event->button(),
                                                                event->buttons(), event->modifiers()));
}

void CTaiTestTipWin::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // The tip has to be hidden before widgetAt is asked, or it would find the tip itself. With no
    // other widget of the program at that point, the owner takes the press.
    Hide();
    QWidget* target = QApplication::widgetAt(global);
    m_pPressTarget = target && target != this ? target : m_pOwner.data();
    PassMouseOn(event);
}

// The release follows the press to the same widget, wherever the pointer is by then.
void CTaiTestTipWin::mouseReleaseEvent(QMouseEvent* event)
{
    PassMouseOn(event);
    m_pPressTarget = nullptr;
}

// ---- dialog tool tips ----

namespace {

// Holds plain pointers: each tip belongs to its control as a child object, and the control's
// address serves only as a key to compare.
std::map<const QWidget*, CDialogToolTip*>& DialogToolTips()
{
    static std::map<const QWidget*, CDialogToolTip*> tips;
    return tips;
}

}  // namespace

CDialogToolTip::CDialogToolTip(QWidget* dialog, QWidget* control, const QString& text)
    : QObject(control), m_pDialog(dialog), m_pControl(control), m_text(text)
{
    // Makes Qt send the HoverEnter and HoverLeave events that eventFilter handles.
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
}

// Searches by the tip and not by the control, because m_pControl may already be null when the tip
// is deleted along with its control.
CDialogToolTip::~CDialogToolTip()
{
    auto& tips = DialogToolTips();
    for (auto it = tips.begin(); it != tips.end(); ++it)
        if (it->second == this) {
            tips.erase(it);
            break;
        }
}

void CDialogToolTip::SetText(const QString& text)
{
    m_text = text;
    if (m_pLabel) {
        m_pLabel->setText(text);
        if (m_pPopup->isVisible())
            m_pPopup->adjustSize();
    }
}

// Switching off also cancels a pending show; switching on waits for the next time the mouse
// enters.
void CDialogToolTip::SetActive(bool active)
{
    m_bActive = active;
    if (!active)
        HideNow();
}

bool CDialogToolTip::IsShown() const
{
    return m_pPopup && m_pPopup->isVisible();
}

void CDialogToolTip::ShowNow()
{
    if (!m_bActive || !m_pControl)
        return;
    // Built at the first showing and then reused. The popup has no parent widget, so m_pPopup owns
    // it, and the label and button go with it.
    if (!m_pPopup) {
        m_pPopup = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_pPopup->setObjectName(QStringLiteral("dialogToolTip"));
        m_pPopup->setAttribute(Qt::WA_ShowWithoutActivating);
        m_pPopup->setAutoFillBackground(true);
        m_pPopup->setMaximumWidth(kMaxWidth);
        m_pPopup->setPalette(QToolTip::palette());
        auto* row = new QHBoxLayout(m_pPopup.get());
        row->setContentsMargins(4, 3, 2, 3);
        row->setSpacing(2);
        m_pLabel = new QLabel(m_pPopup.get());
        m_pLabel->setTextFormat(Qt::PlainText);
        m_pLabel->setWordWrap(true);
        auto* close = new QToolButton(m_pPopup.get());
        close->setText(QStringLiteral("×"));
        close->setAutoRaise(true);
        close->setFixedSize(14, 14);
        row->addWidget(m_pLabel, 1, Qt::AlignTop);
        row->addWidget(close, 0, Qt::AlignTop);
        // Leaves 150 - 4 - 2 - 2 - 14 = 128 pixels for the text, after the margins, the spacing
        // and the close box.
        m_pLabel->setMaximumWidth(kMaxWidth - 4 - 2 - 2 - 14);
        QObject::connect(close, &QToolButton::clicked, this, [this] { HideNow(); });
    }
    m_pLabel->setText(m_text);
    m_pPopup->adjustSize();
    const QRect control = QRect(m_pControl->mapToGlobal(QPoint(0, 0)), m_pControl->size());
    // QRect::bottom() is the last row inside: a control at y 100 with height 20 has bottom 119, so
    // the popup starts at 121 and one row stays free.
    m_pPopup->move(control.left(), control.bottom() + 2);
    m_pPopup->show();
    m_popTimer.start(kAutoPopMs, this);
}

void CDialogToolTip::HideNow()
{
    m_showTimer.stop();
    m_popTimer.stop();
    if (m_pPopup)
        m_pPopup->hide();
}

bool CDialogToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pControl) {
        switch (event->type()) {
        // Enter and HoverEnter can both come for one entry; the isActive test keeps the second
        // from restarting the wait.
        case QEvent::Enter:
        case QEvent::HoverEnter:
            if (m_bActive && !IsShown() && !m_showTimer.isActive())
                m_showTimer.start(kInitialMs, this);
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress: HideNow(); break;
        case QEvent::ToolTip: return true;  // this tip stands in for Qt's own
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CDialogToolTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_showTimer.timerId()) {
        // The timer would otherwise fire again and keep showing the popup anew.
        m_showTimer.stop();
        ShowNow();
    } else if (event->timerId() == m_popTimer.timerId()) {
        HideNow();
    } else {
        QObject::timerEvent(event);
    }
}

// The old tip must go first: once the new one is in the map, RemoveToolTip would find and delete
// that one instead.
int AddToolTip(QWidget* dialog, QWidget* control, const QString& text)
{
    RemoveToolTip(dialog, control);
    if (!control)
        return 1;
    DialogToolTips()[control] = new CDialogToolTip(dialog, control, text);
    return 1;
}

int UpdateToolTipText(QWidget*, QWidget* control, const QString& text)
{
    if (CDialogToolTip* tip = ToolTipFor(control))
        tip->SetText(text);
    return 1;
}

int RemoveToolTip(QWidget*, QWidget* control)
{
    if (CDialogToolTip* tip = ToolTipFor(control))
        delete tip;  // leaves the registry itself
    return 1;
}

CDialogToolTip* ToolTipFor(QWidget* control)
{
    auto& tips = DialogToolTips();
    const auto it = tips.find(control);
    return it == tips.end() ? nullptr : it->second;
}

int ToolTipCount()
{
    return static_cast<int>(DialogToolTips().size());
}
