/*
 * Filters what the user types into an editable combo box and paints the box in its own colours on
 * request. Each text change reaches OnEditChanged, which asks CheckTradeComboText for a verdict
 * and then restores, replaces or accepts the text before reporting it. A choice from the list
 * takes its own path through OnSelChanged without that check. Text the class sets itself goes
 * through PutText, whose flag keeps it from being handled as typing. In owner paint mode
 * ApplyEditColours and PlaceEdit fit the edit part to the painted box after focus, size and style
 * changes.
 */
#include "ui/grid/trade_combobox.h"

#include "platform/colorref_qcolor.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

CTradeCombobox::CTradeCombobox(QWidget* parent, int id) : QComboBox(parent), m_id(id)
{
    setEditable(true);
    // By default Return in an editable combo box adds the typed text to the list; this keeps the
    // options as the owner set them.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& t) { OnEditChanged(t); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnSelChanged(i); });
}

void CTradeCombobox::SetColors(COLORREF back, COLORREF text, COLORREF border, COLORREF fourth)
{
    m_clrBack = back;
    m_clrText = text;
    m_clrBorder = border;
    m_clrFourth = fourth;
    ApplyEditColours();
    update();
}

TradeComboRules CTradeCombobox::Rules() const
{
    // Built anew for each check, as the limits and modes are public fields that the owner may
    // change between two edits.
    TradeComboRules r;
    r.numeric = m_bNumeric;
    r.pointAllowed = m_bDecimalPoint;
    r.lettersAndDigits = m_bLettersDigits;
    r.upperCaseStyle = m_bUpperCase;
    r.maximum = m_dMax;
    r.minimum = m_dMin;
    r.decimals = m_nDecimals;
    return r;
}

void CTradeCombobox::PutText(const QString& text)
{
    // setText emits editTextChanged before it returns. Without the flag the text put back after a
    // refusal would be checked again, and a text refused twice would call this method without end.
    m_bSettingText = true;
    if (QLineEdit* edit = lineEdit()) {
        edit->setText(text);
        edit->setCursorPosition(static_cast<int>(text.size()));
    }
    m_bSettingText = false;
    update();
}

void CTradeCombobox::Report()
{
    // One receiver at most is told. For an edit change the posted message comes first and the
    // handler serves when there is no message number or no parent; OnSelChanged asks in the
    // reverse order.
    if (m_nNotifyMsg != 0 && parentWidget())
        platform::PostWindowMessage(parentWidget(), m_nNotifyMsg, 0, 0);
    else if (m_pHandler)
        m_pHandler->OnComboChanged(m_id);
}

void CTradeCombobox::OnEditChanged(const QString& text)
{
    if (m_bSettingText)
        return;
    // Outside numeric mode the text is reported unchecked, and m_strLastValid stays as it was.
    if (!m_bNumeric) {
        Report();
        return;
    }
    // After a typed character nothing is selected and the cursor stands right behind it, so the
    // cursor position serves as the selection end.
    const int selEnd = lineEdit() ? lineEdit()->cursorPosition() : static_cast<int>(text.size());
    const TradeComboVerdict v = CheckTradeComboText(Rules(), text, selEnd);
    switch (v.kind) {
    case TradeComboVerdict::Refuse:
        PutText(m_strLastValid);
        if (v.takeFocus)
            setFocus();
        return;
    case TradeComboVerdict::Replace:
        // The stored text and the shown text must change together, or a later refusal would bring
        // back a text the user no longer had.
        m_strLastValid = v.text;
        PutText(v.text);
        break;
    case TradeComboVerdict::Accept:
        m_strLastValid = text;
        break;
    }
    // Reported last, so an owner that reads the combo box from its callback already finds the
    // replaced text.
    if (v.report)
        Report();
}

void CTradeCombobox::OnSelChanged(int index)
{
    const QString text = itemText(index);
    // The chosen option becomes the text a later refusal returns to. It is put in even if the
    // number check would have refused it.
    m_strLastValid = text;
    PutText(text);
    // A choice from the list is reported even in numeric mode.
    if (m_pHandler)
        m_pHandler->OnComboChanged(m_id);
    else if (m_nNotifyMsg != 0 && parentWidget())
        platform::PostWindowMessage(parentWidget(), m_nNotifyMsg, 0, 0);
}

void CTradeCombobox::mousePressEvent(QMouseEvent* e)
{
    // The press is dropped before the base class sees it, as that is where the list would open.
    if (e->button() == Qt::LeftButton && !m_bMouseOpens)
        return;
    QComboBox::mousePressEvent(e);
}

void CTradeCombobox::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt delivers the second press of a quick pair as a double click, so it needs the same test or
    // it would still open the list.
    if (e->button() == Qt::LeftButton && !m_bMouseOpens)
        return;
    QComboBox::mouseDoubleClickEvent(e);
}

void CTradeCombobox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    ApplyEditColours();
}

void CTradeCombobox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    ApplyEditColours();
    if (m_pHandler)
        m_pHandler->OnComboKillFocus(m_id);
}

bool CTradeCombobox::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lineEdit() && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        ApplyEditColours();
    // The filter only watches: the event goes on, and the edit part handles its focus change as
    // usual.
    return QComboBox::eventFilter(watched, e);
}

void CTradeCombobox::resizeEvent(QResizeEvent* e)
{
    // The base class lays out the edit part here, so PlaceEdit has to come after it or its
    // geometry would be overwritten. The same order holds in showEvent and changeEvent.
    QComboBox::resizeEvent(e);
    PlaceEdit();
}

void CTradeCombobox::showEvent(QShowEvent* e)
{
    QComboBox::showEvent(e);
    PlaceEdit();
}

void CTradeCombobox::changeEvent(QEvent* e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange)
        PlaceEdit();
}

void CTradeCombobox::PlaceEdit()
{
    // The style keeps room for its own arrow and frame, which owner paint
    // does not draw: the text would scroll out of a field narrower than it.
    if (!m_bOwnerPaint || !lineEdit())
        return;
    // A box of 80 by 20 gives an edit part at (2, 1) of 66 by 18, ending where the arrow room of
    // 12 pixels starts. The lower bound of 0 keeps a tiny box from giving negative sizes.
    lineEdit()->setGeometry(QRect(2, 1, std::max(0, width() - kArrowRoom - 2), std::max(0, height() - 2)));
}

void CTradeCombobox::ApplyEditColours()
{
    QLineEdit* edit = lineEdit();
    if (!m_bOwnerPaint || !edit)
        return;
    // Repeated on every call because a derived class may have put in another edit part. Qt keeps a
    // filter once per object, so repeating it doesn't double the events.
    edit->installEventFilter(this);
    const QColor back = platform::ToQColor(m_clrBack), text = platform::ToQColor(m_clrText);
    // Unfocused, the selection is kept but drawn as plain text.
    const bool focused = hasFocus() || edit->hasFocus();
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Text, text);
    // The normal selection colours come from the application palette; the edit part's own may
    // already have been overwritten by the unfocused colours.
    const QPalette plain = QApplication::palette(edit);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Highlight, focused ? plain.color(group, QPalette::Highlight) : back);
        pal.setColor(group, QPalette::HighlightedText, focused ? plain.color(group, QPalette::HighlightedText) : text);
    }
    // This method also runs from paintEvent, where setting an unchanged palette each time could
    // ask for yet another repaint.
    if (pal != edit->palette())
        edit->setPalette(pal);
    edit->setFrame(false);
    PlaceEdit();
}

void CTradeCombobox::paintEvent(QPaintEvent* e)
{
    if (!m_bOwnerPaint) {
        QComboBox::paintEvent(e);
        return;
    }
    // The colour fields are public and can change without SetColors, so the edit part is brought
    // in line before each painting.
    ApplyEditColours();
    QPainter p(this);
    const QColor back = platform::ToQColor(m_clrBack), border = platform::ToQColor(m_clrBorder);
    p.fillRect(rect(), back);
    p.setPen(border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The arrow: a downward triangle 12 to 4 pixels left of the right edge, 4 pixels high.
    const int right = width() - 4, left = width() - kArrowRoom, top = (height() - 4) / 2;
    // In a box of 80 by 20 the corners are (68, 8) and (76, 8) with the tip at (72, 12).
    const QPolygon arrow({QPoint(left, top), QPoint(right, top), QPoint((left + right) / 2, top + 4)});
    // The arrow is filled with the background colour, so only its outline in the border colour
    // shows.
    p.setBrush(back);
    p.drawPolygon(arrow);
}
