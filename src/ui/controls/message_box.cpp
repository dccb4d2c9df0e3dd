/*
 * Shows a modal message with an optional icon and one or two buttons and returns which way it was
 * closed. The service fills in text, caption and style, and DoModal then prepares the window once:
 * buttons are created, the text is split and measured, and the size that results fixes the layout.
 * Painting reuses the split lines. Button messages, keys and closing all end in Finish, which
 * keeps the first result.
 */
#include "ui/controls/message_box.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>

#include <algorithm>

namespace {
constexpr int kTextYes = 97110, kTextNo = 97111;
}  // namespace

namespace {

constexpr int kTextTop = 30;
constexpr int kLineStep = 20;

// Breaks a line into pieces no wider than maxWidth, at a space where one
// is near, else between characters (Chinese text has no spaces).
// Stops after maxPieces pieces, the rest left in the last one.
QStringList WrapLine(const QString& line, const QFontMetrics& fm, int maxWidth, qsizetype maxPieces)
{
    QStringList out;
    QString rest = line;
    while (out.size() < maxPieces && rest.size() > 1 && fm.horizontalAdvance(rest) > maxWidth) {
        // At least one character goes into each piece, so the loop advances even when the width is
        // smaller than a character.
        qsizetype fit = 1;
        int width = fm.horizontalAdvance(rest.at(0));
        while (fit < rest.size() && width + fm.horizontalAdvance(rest.at(fit)) <= maxWidth)
            width += fm.horizontalAdvance(rest.at(fit++));
        // The search starts at the first character that no longer fits, so a space exactly at the
        // break counts.
        const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), fit);
        // A space in the first half would leave the piece too short: with fit = 20, a space at 14
        // cuts there, one at 8 is ignored and the cut is at 20.
        const qsizetype cut = (space > fit / 2) ? space : fit;
        out.append(rest.left(cut));
        rest = rest.mid(cut).trimmed();
    }
    // An empty line still yields one empty piece.
    if (!rest.isEmpty() || out.isEmpty())
        out.append(rest);
    return out;
}

}  // namespace

CDlgMessage::CDlgMessage(QWidget* parent, const QString& firstButton, const QString& secondButton)
    : platform::MessageWindow<QDialog>(parent), first_(this), second_(this)
{
    m_strCaption = LoadLangString(43126);
    question_ = paint::LoadPngResource(502);
    stop_ = paint::LoadPngResource(501);
    exclamation_ = paint::LoadPngResource(499);
    font_ = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 13, 400));
    firstText_ = LoadLangString(23711);
    secondText_ = LoadLangString(23714);
    // Own captions apply only as a pair; with just one given, both defaults stay.
    if (!firstButton.isEmpty() && !secondButton.isEmpty()) {
        firstText_ = firstButton;
        secondText_ = secondButton;
        ownTexts_ = true;
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    setModal(true);
}

// Runs once, so text, caption and style must be set before the first DoModal; later changes are
// not measured again.
void CDlgMessage::Prepare()
{
    if (prepared_)
        return;
    prepared_ = true;
    first_.Create(LoadLangString(23711), QRect(), this, 1, kFirstButtonMessage);
    second_.Create(LoadLangString(23714), QRect(), this, 2011, kSecondButtonMessage);
    ApplyPngButtonSkin(&font_, &first_);
    ApplyPngButtonSkin(&font_, &second_);
    if (!firstText_.isEmpty())
        first_.setWindowTitle(firstText_);
    if (!secondText_.isEmpty())
        second_.setWindowTitle(secondText_);
    // Must precede setFixedSize, because it computes width_ and height_; LayoutButtons in turn
    // needs the final size.
    SplitMessageLines();
    setFixedSize(width_, height_);
    setWindowTitle(m_strCaption);
    LayoutButtons();
}

int CDlgMessage::DoModal()
{
    Prepare();
    ending_ = false;
    // The result when the dialog ends without passing through Finish, the same as for closing the
    // window.
    result_ = 8;
    exec();
    return result_;
}

void CDlgMessage::SplitMessageLines()
{
    lines_.clear();
    const QFontMetrics fm(font_);
    if (!m_strText.contains(QLatin1Char('\n'))) {
        lines_.append(m_strText);
    } else {
        // Empty pieces are dropped, so "A\n\nB" gives two lines, and a text of nothing but line
        // breaks gives none.
        for (const QString& piece : m_strText.split(QLatin1Char('\n')))
            if (!piece.isEmpty())
                lines_.append(piece);
    }
    // The block is centred by its widest line with the icon left of it, so
    // the icon's room is needed on both sides or a long line pushes it out.
    const QImage* icon = Icon();
    const int iconRoom = icon && !icon->isNull() ? 2 * (icon->width() + 2) : 0;
    // A box wider or taller than the screen cannot be read or closed: lines
    // longer than the screen wraps, and lines beyond its height end in "…".
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize avail = screen ? screen->availableGeometry().size() : QSize(1600, 1000);
    // On 1920 available pixels with an icon 32 wide, iconRoom is 68 and 1880 - 30 - 68 = 1782
    // remain for text.
    const int maxTextWidth = std::max(400, avail.width() - 40) - 30 - iconRoom;
    // The 140 leaves room for margins and buttons: 1040 available pixels allow 900 / 20 = 45
    // lines.
    const int maxLines = std::max(1, (avail.height() - 140) / kLineStep);
    QStringList wrapped;
    for (const QString& line : std::as_const(lines_)) {
        if (wrapped.size() > maxLines)
            break;
        // One piece more than allowed is enough to notice the overflow below, without wrapping the
        // whole of a very long text.
        wrapped += WrapLine(line, fm, maxTextWidth, maxLines + 1);
    }
    if (wrapped.size() > maxLines) {
        wrapped.resize(maxLines);
        // The dots are appended before eliding, so the cut is marked even when the last line kept
        // was short.
        wrapped.back() = fm.elidedText(wrapped.back() + QStringLiteral("……"), Qt::ElideRight, maxTextWidth);
    }
    lines_ = wrapped;
    // Only widens: the initial width_ is the minimum.
    for (const QString& line : std::as_const(lines_))
        width_ = std::max(width_, fm.horizontalAdvance(line) + 30 + iconRoom);
    const int n = static_cast<int>(lines_.size());
    if (n == 1)
        height_ = HasIcon() ? 140 : 120;
    else
        height_ = kLineStep * n + 100;
}

// A single button of 73 is centred on m. Two stand either side of it: for a width of 300 they
// start at 72 and 165, which leaves a gap of 20.
void CDlgMessage::LayoutButtons()
{
    const int m = width() / 2;
    const int top = height() - 32;
    if (!TwoButtons()) {
        first_.setGeometry(m - 37, top, 73, 22);
        second_.hide();
    } else {
        first_.setGeometry(m - 78, top, 73, 22);
        second_.setGeometry(m + 15, top, 73, 22);
        second_.show();
        // Style bit 0x4 is the Windows yes/no style; captions given by the caller take precedence
        // over the yes and no texts.
        if (m_nStyle & 0x4) {
            first_.setWindowTitle(ownTexts_ ? firstText_ : LoadTextRes(kTextYes));
            second_.setWindowTitle(ownTexts_ ? secondText_ : LoadTextRes(kTextNo));
        }
    }
    first_.update();
    second_.update();
}

void CDlgMessage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resize events may arrive before Prepare has created the buttons.
    if (prepared_)
        LayoutButtons();
}

const QImage* CDlgMessage::Icon() const
{
    // The two bits form one value, not separate flags: 0x30 is an icon of its own, so testing the
    // bits singly would pick the wrong one.
    switch (m_nStyle & 0x30) {
    case 0x10: return &stop_;
    case 0x20: return &question_;
    case 0x30: return &exclamation_;
    default: return nullptr;
    }
}

// All lines share this left edge, which centres the widest of them.
int CDlgMessage::TextLeft() const
{
    const QFontMetrics fm(font_);
    int w = 0;
    for (const QString& line : lines_)
        w = std::max(w, fm.horizontalAdvance(line));
    return (width() - w) / 2;
}

QPoint CDlgMessage::IconPosition() const
{
    const QImage* icon = Icon();
    return QPoint(TextLeft() - (icon ? icon->width() : 0) - 2, kTextTop);
}

QRect CDlgMessage::LineRect(int index) const
{
    const int n = static_cast<int>(lines_.size());
    // Also keeps the division by n below from dividing by zero.
    if (n == 0)
        return QRect();
    const int areaHeight = height() - kTextTop;
    // A single line beside an icon sits 8 pixels lower than the icon's top; otherwise line i
    // starts at 30 + 20 * i, for example 30, 50 and 70.
    const int top = kTextTop + ((HasIcon() && n == 1) ? 8 : kLineStep * index);
    const int left = TextLeft();
    return QRect(left, top, width() - left, areaHeight / n);
}

void CDlgMessage::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    const paint::Rect client(0, 0, width(), height());
    CMemDCLy dc(&target, client);
    // The window is marked as painting opaquely, so Qt does not clear it and the whole client area
    // must be filled here.
    dc.FillSolidRect(client, GetColorManager()->GetColor(CLR_DIALOG_BACK));
    DrawMessageText(dc, paint::Rect(0, kTextTop, width(), height()));
}

void CDlgMessage::DrawMessageText(paint::Dc& dc, const paint::Rect& area)
{
    if (lines_.isEmpty())
        return;
    dc.SelectFont(font_);
    dc.SetTextColor(GetColorManager()->GetColor(CLR_DIALOG_TEXT));
    dc.SetBkMode(paint::TRANSPARENT);
    if (const QImage* icon = Icon(); icon && !icon->isNull())
        dc.DrawImage(IconPosition().x(), area.top, *icon);
    for (int i = 0; i < lines_.size(); ++i)
        dc.DrawText(lines_[i], paint::Rect::FromQRect(LineRect(i)), paint::DT_VCENTER);
}

platform::LRESULT CDlgMessage::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kFirstButtonMessage)
        Finish(1);
    else if (m.message == kSecondButtonMessage)
        Finish(2);
    return 0;
}

// Enter gives the first button's result and Escape the second's, even in a box that shows only one
// button.
void CDlgMessage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Finish(1); return;
    case Qt::Key_Escape: Finish(2); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CDlgMessage::closeEvent(QCloseEvent* event)
{
    // When Finish itself started the closing, the result is already set and must not be replaced
    // by 8.
    if (!ending_)
        Finish(8);
    event->accept();
}

void CDlgMessage::Finish(int result)
{
    // The first call wins; later ones, such as a close event raised while the dialog ends, are
    // ignored.
    if (ending_)
        return;
    ending_ = true;
    result_ = result;
    QDialog::done(result);
}

int CMessageBoxService::DoModal(const QString& text, const QString& caption, uint32_t style, QWidget* owner,
                                const QString& firstButton, const QString& secondButton)
{
    CDlgMessage box(owner, firstButton, secondButton);
    // An empty caption keeps the default one loaded by the constructor.
    if (!caption.isEmpty())
        box.m_strCaption = caption;
    box.m_strText = text;
    box.m_nStyle = style;
    return box.DoModal();
}
