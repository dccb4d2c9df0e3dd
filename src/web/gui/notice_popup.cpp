/*
 * Lays out, places and paints the popup, and turns its click and its closing into calls to the
 * outside. ShowNotice reduces the record's text to at most three lines and stores them, so Paint
 * only draws what is ready. PlaceAtWorkAreaCorner and FollowFrameChange work as a loop through
 * move events, which ends once position and frame size match the remembered ones. The button,
 * Escape and the window's own close all lead to closeEvent, which posts the notice id.
 */
#include "web/gui/notice_popup.h"

#include "app/desktop/link_opener.h"
#include "app/log/log_writer.h"
#include "platform/clock.h"
#include "platform/paint/fonts.h"
#include "trade/hub/trading_module.h"
#include "web/notice_text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

namespace {

const QColor kBackground(26, 26, 26);
const QColor kTitleColour(215, 215, 215);
const QColor kTextColour(153, 153, 153);
const QColor kButtonColour(73, 71, 73);
const QRect kTitleRect(QPoint(10, 13), QPoint(284, 31));
// A QRect made of two points includes both corners, so each row is 284 - 13 + 1 = 272 wide. All
// three must keep the same width, because ShowNotice lays out every line with that of the first.
const QRect kLineRects[3] = {QRect(QPoint(13, 54), QPoint(284, 71)), QRect(QPoint(13, 72), QPoint(284, 89)),
                             QRect(QPoint(13, 90), QPoint(284, 109))};
// Enough characters for any one line of the rows: a huge text is laid out
// only as far as the rows reach.
constexpr qsizetype kLineWindow = 512;

// How many characters of text start the first line at this width; a line
// break character ends the line and counts with it.
qsizetype FirstLineLength(const QString& text, const QFont& font, int width)
{
    // QTextLayout breaks at a line separator, not at CR or LF. The exchange is one character for
    // one, so the length found also holds for text.
    QString shown = text;
    for (QChar& c : shown)
        if (c == u'\n' || c == u'\r')
            c = QChar::LineSeparator;
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(width);
    layout.endLayout();
    // Falls back to the whole text, so a caller with text left always moves forward.
    return line.isValid() && line.textLength() > 0 ? line.textLength() : text.size();
}

}  // namespace

const QRect CNewPopDlg::kButtonRect(QPoint(214, 110), QPoint(284, 131));

// Walks through text with pos. For "AB", CR, LF, "CD" in a wide row, the first line takes three
// characters with the CR, the LF is skipped, and the second row starts at "C" with pos 4. Text
// that is empty after trimming gives no lines.
QStringList LayoutNoticeLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    const qsizetype end = TrimNoticeLineEnd(text).size();
    qsizetype pos = 0;
    for (int row = 0; row < 3 && pos < end; ++row) {
        QString rest = text.mid(pos, std::min(end - pos, kLineWindow));
        if (row == 2) {
            // The third row ends at a line break and still ends in "...".
            qsizetype lineEnd = 0;
            while (lineEnd < rest.size() && rest[lineEnd] != u'\r' && rest[lineEnd] != u'\n')
                ++lineEnd;
            rest = CutThirdNoticeLine(rest.left(lineEnd));
        }
        // The third row is cut before it is measured, so the dots must fit the width as well. Its
        // n counts characters of the cut string, not of text, which is possible only because no
        // row follows.
        const qsizetype n = FirstLineLength(rest, font, width);
        lines << TrimNoticeLineEnd(rest.left(n));
        pos += n;
        // A CR LF ends one line, not two.
        if (n > 0 && rest[n - 1] == u'\r' && pos < text.size() && text[pos] == u'\n')
            ++pos;
    }
    return lines;
}

CNewPopDlg::CNewPopDlg(int creationOrder, const NoticePopupActions* actions)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_actions(actions),
      m_creationOrder(creationOrder),
      m_tick(platform::TickCount()),
      m_titleFont(paint::MakeFont(QStringLiteral("宋体"), 12, 700)),
      m_textFont(paint::MakeFont(QStringLiteral("宋体"), 12))
{
    // The size must be fixed before the placing below, which works from the frame's size.
    setFixedSize(kWidth, kHeight);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
    setWindowTitle(NoticeIdleCaption());
    if (m_creationOrder < 1)
        PlaceAtWorkAreaCorner();
}

void CNewPopDlg::PlaceAtWorkAreaCorner()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // The client area's geometry until the window system reports the frame.
    m_placedFrameSize = frameGeometry().size();
    // QRect's right and bottom are the last pixels inside, hence the + 1. With a work area of 1920
    // by 1040 at the origin and a frame of 300 by 165, the popup goes to 1620, 875.
    m_placedPos = QPoint(work.right() + 1 - m_placedFrameSize.width(), work.bottom() + 1 - m_placedFrameSize.height());
    // The flag and the remembered values are set before the move, since the move can call
    // FollowFrameChange at once, which compares against them.
    m_keptAtCorner = true;
    move(m_placedPos);
}

// A frame that grows from 300 by 165 to 302 by 196 moves from 1620, 875 to 1618, 844. Once the
// position differs from the remembered one, the popup is left alone for good.
void CNewPopDlg::FollowFrameChange()
{
    if (!m_keptAtCorner)
        return;
    if (pos() != m_placedPos)
        m_keptAtCorner = false;  // the trader moved it
    else if (frameGeometry().size() != m_placedFrameSize)
        PlaceAtWorkAreaCorner();
}

void CNewPopDlg::ShowNotice(const QString& categoryTitle, const PushNoticeRecord& record)
{
    // The hub's category text names all notices alike; the record's own category picks the caption.
    (void)categoryTitle;
    // The age the host compares starts anew with each notice, also in a reused popup.
    m_tick = platform::TickCount();
    setWindowTitle(NoticeCaption(record.subcolumn));
    m_id = record.dataId;
    m_title = record.title;
    m_buttonText = NoticeButtonText();
    m_link = record.url;
    m_lines = LayoutNoticeLines(ReduceNoticeHtml(record.description), m_textFont, kLineRects[0].width());
    raise();
    update();
    show();
    // Some window systems know the frame once the window is shown; others
    // report it later with a move.
    FollowFrameChange();
}

void CNewPopDlg::BringToTopAndActivate()
{
    raise();
    activateWindow();
}

void CNewPopDlg::Paint(QPainter& p) const
{
    p.fillRect(QRect(0, 0, kWidth, kHeight), kBackground);
    // Save and restore confine the clip to the title; otherwise the rows and the button would be
    // clipped away.
    p.save();
    p.setClipRect(kTitleRect);
    p.setFont(m_titleFont);
    p.setPen(kTitleColour);
    p.drawText(kTitleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, TrimNoticeLineEnd(m_title));
    p.restore();
    p.setFont(m_textFont);
    p.setPen(kTextColour);
    for (qsizetype i = 0; i < m_lines.size() && i < 3; ++i)
        p.drawText(kLineRects[i], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_lines[i]);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kButtonColour);
    p.drawRoundedRect(QRectF(kButtonRect.left(), kButtonRect.top(), kButtonRect.width(), kButtonRect.height()), 2, 2);
    // Text is drawn with the pen, which was switched off for the button's shape.
    p.setPen(kTitleColour);
    p.drawText(kButtonRect, Qt::AlignCenter | Qt::TextSingleLine, m_buttonText);
}

void CNewPopDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(p);
}

void CNewPopDlg::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FollowFrameChange();
}

void CNewPopDlg::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(kButtonRect.contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CNewPopDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && kButtonRect.contains(event->position().toPoint())) {
        OnButton();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// A link takes precedence over the message centre, which is asked only when the web dialogs exist.
// The click is reported in either case, and the id is copied first so that both calls name the
// same notice.
void CNewPopDlg::OnButton()
{
    const int64_t id = m_id;
    if (!m_link.isEmpty())
        OpenLink(m_link);
    else if (m_actions && m_actions->webDialogsExist && m_actions->webDialogsExist() && m_actions->showMessageCenter)
        m_actions->showMessageCenter(id);
    if (m_actions && m_actions->reportClick)
        m_actions->reportClick(id, m_link);
    close();
}

void CNewPopDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Closing only hides the window; the object stays in the host's list until CloseNoticePopup gets
// this id. The id is posted rather than handled here, because that call destroys the popup, which
// must not happen inside its own event.
void CNewPopDlg::closeEvent(QCloseEvent* event)
{
    // The hub closes the popup through the host when it reads this.
    WriteLog(1, "CNewPopDlg close: notice %lld", static_cast<long long>(m_id));
    PostClosePopupNotice(m_id);
    QWidget::closeEvent(event);
}
