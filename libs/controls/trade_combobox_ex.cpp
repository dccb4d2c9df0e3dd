/*
 * Paints a flat combo box in one of two colour looks and adds list calls that check their indexes.
 * FaceColour and TextColour decide the colours for both the closed face and the popup list. The
 * face reads them at each paint, but the list works from a palette, so a setter that changes a
 * colour must call ApplyListColours as well as update.
 */
#include "libs/controls/trade_combobox_ex.h"

#include "platform/colorref_qcolor.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

// The two looks: face, frame, text and arrow.
constexpr COLORREF kDarkFace = RGB(0x2A, 0x2A, 0x2A);
constexpr COLORREF kDarkFrame = RGB(0x4C, 0x4C, 0x4C);
constexpr COLORREF kDarkText = RGB(0xCC, 0xCC, 0xCC);
constexpr COLORREF kWhiteFace = RGB(0xF7, 0xF7, 0xF7);
constexpr COLORREF kWhiteFrame = RGB(0xB9, 0xB9, 0xB9);
constexpr COLORREF kWhiteText = RGB(0x33, 0x33, 0x33);
constexpr int kComboArrowWidth = 16;

}  // namespace

CTradeComboboxEx::CTradeComboboxEx(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setFocusPolicy(Qt::NoFocus);
    // Only the user's choice reaches the owner, as a list notification would.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The handler is looked up at the time of the choice, so it may be set, replaced or left
        // empty after construction.
        if (m_onSelChange)
            m_onSelChange(index);
    });
    ApplyListColours();
}

void CTradeComboboxEx::SetReadOnly(int on) { setEditable(on == 0); }

void CTradeComboboxEx::SetSkin(int skin)
{
    // Any value other than 1 selects the dark look.
    m_nSkin = skin == 1 ? 1 : 0;
    ApplyListColours();
    update();
}

void CTradeComboboxEx::SetBkCol(COLORREF colour)
{
    m_bHasBkCol = true;
    m_bkCol = colour;
    ApplyListColours();
    update();
}

int CTradeComboboxEx::AddString(const QString& text)
{
    int at = count();
    if (m_bAutoSort) {
        at = 0;
        // Stops at the first entry that sorts after the text, so equal entries keep their order of
        // arrival: adding B to A, B, C returns 2. This counts on a list already in order; entries
        // placed by InsertString, or added before sorting was on, are not moved.
        while (at < count() && QString::localeAwareCompare(itemText(at), text) <= 0)
            ++at;
    }
    insertItem(at, text);
    return at;
}

int CTradeComboboxEx::InsertString(int index, const QString& text)
{
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, text);
    return at;
}

bool CTradeComboboxEx::SetItemData(int index, int data)
{
    if (index < 0 || index >= count())
        return false;
    setItemData(index, data);
    return true;
}

int CTradeComboboxEx::GetItemData(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    // A stored -1 reads the same as no data, so owners that need to tell them apart must use other
    // values.
    const QVariant data = itemData(index);
    return data.isValid() ? data.toInt() : -1;
}

bool CTradeComboboxEx::SetCurSel(int index)
{
    if (index < -1 || index >= count())
        return false;
    setCurrentIndex(index);
    return true;
}

void CTradeComboboxEx::showPopup()
{
    if (m_bDropDown)
        QComboBox::showPopup();
}

COLORREF CTradeComboboxEx::FaceColour() const
{
    // The separate flag is needed because 0 is a valid colour, black. A set background wins in
    // both skins, while the text colour still follows the skin.
    if (m_bHasBkCol)
        return m_bkCol;
    return m_nSkin == 1 ? kWhiteFace : kDarkFace;
}

COLORREF CTradeComboboxEx::TextColour() const { return m_nSkin == 1 ? kWhiteText : kDarkText; }

// Starts from the current palette so that roles not set here keep their values.
void CTradeComboboxEx::ApplyListColours()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, platform::ToQColor(FaceColour()));
    pal.setColor(QPalette::Window, platform::ToQColor(FaceColour()));
    pal.setColor(QPalette::Text, platform::ToQColor(TextColour()));
    pal.setColor(QPalette::WindowText, platform::ToQColor(TextColour()));
    pal.setColor(QPalette::ButtonText, platform::ToQColor(TextColour()));
    setPalette(pal);
    if (QAbstractItemView* list = view())
        list->setPalette(pal);
}

void CTradeComboboxEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, platform::ToQColor(FaceColour()));
    p.setPen(platform::ToQColor(m_nSkin == 1 ? kWhiteFrame : kDarkFrame));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk to keep the frame inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const QColor text = platform::ToQColor(TextColour());
    // Leaves 4 pixels on the left and 18 on the right for the arrow: a width of 100 gives the text
    // 78, and longer text is elided.
    const QRect textRect = r.adjusted(4, 0, -kComboArrowWidth - 2, 0);
    p.setPen(text);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));

    // The arrow: a small filled triangle, centred in its column.
    const int cx = r.right() - kComboArrowWidth / 2;
    const int cy = r.center().y() + 1;
    QPainterPath arrow;
    arrow.moveTo(cx - 4, cy - 2);
    arrow.lineTo(cx + 4, cy - 2);
    arrow.lineTo(cx, cy + 2);
    arrow.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(arrow, text);
}
