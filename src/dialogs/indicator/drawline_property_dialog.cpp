/*
 * Edits the times, prices and colour of a drawn object on a copy of the caller's values, which the
 * caller fetches after OK. The constructor builds the controls at fixed places, derives the
 * painted label rectangles from them and, for a one-point tool, hides the end point and moves the
 * buttons up. Button slots are therefore kept apart from the buttons: `ApplyOnePointLayout` shifts
 * the slots and `PlaceButtons` applies them. `OnOK` checks both prices before it writes times and
 * prices back, so a refused entry changes neither.
 */
#include "dialogs/indicator/drawline_property_dialog.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "chart/draw/draw_model.h"
#include "dialogs/indicator/common_dialogs.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/paint/fonts.h"

#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QTimeEdit>

namespace {

constexpr int kPropTextBeginHead = 50246, kPropTextTime = 50247, kPropTextPrice = 50248, kPropTextEndHead = 50249;
constexpr int kPropTextTitle = 50251;
constexpr int kPropTextOk = 23711, kPropTextCancel = 23714;
constexpr int kPropTextColour = 97304;

// The form in client pixels: each point a row of date and time pickers
// with its price below, the buttons under both points.
constexpr int kPropClientWidth = 300;
constexpr int kPropClientHeight = 236;
const QRect kPropBeginDateRect(60, 35, 112, 22);
const QRect kPropBeginTimeRect(180, 35, 100, 22);
const QRect kPropBeginPriceRect(60, 65, 220, 22);
const QRect kPropEndDateRect(60, 120, 112, 22);
const QRect kPropEndTimeRect(180, 120, 100, 22);
const QRect kPropEndPriceRect(60, 150, 220, 22);
const QRect kPropColourSlot(20, 196, 80, 26);
const QRect kPropOkSlot(110, 196, 80, 26);
const QRect kPropCancelSlot(200, 196, 80, 26);

// Period kinds whose time of day is not shown (day, week, month, year,
// custom days).
bool PropHidesTimeOfDay(int periodKind) { return (periodKind >= 5 && periodKind <= 8) || periodKind == 15; }

// For the begin date at (60, 35) this gives the corners (15, 15) and (75, 30), just above the row.
QRect PropHeadingRect(const QRect& control)
{
    return QRect(QPoint(control.left() - 45, control.top() - 20), QPoint(control.left() + 15, control.top() - 5));
}

// Ends two pixels before the control and keeps its height, so the centred text lines up with it:
// (25, 35) to (58, 56) for the begin date.
QRect PropLabelRect(const QRect& control)
{
    return QRect(QPoint(control.left() - 35, control.top()), QPoint(control.left() - 2, control.bottom()));
}

// 15 significant digits give back a typed decimal as it was: 0.1 reads 0.1, where 17 digits would
// give 0.10000000000000001.
QString PropPriceText(double price) { return QString::fromStdString(platform::FormatC("%.15g", price)); }

void PropShowPoint(int64_t time, QDateEdit* date, QTimeEdit* timeEdit)
{
    if (time == 0)
        return;  // the pickers keep today and the time of now
    // Shown in local time, which `ComposeTime` also uses when it turns the pickers back into
    // seconds.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
    date->setDate(local.date());
    timeEdit->setTime(local.time());
}

}  // namespace

CDlgDrawlineProprety::CDlgDrawlineProprety(const DrawPropertiesDialogValues& values, QWidget* parent)
    : platform::MessageWindow<QDialog>(parent), m_values(values)
{
    setObjectName(QStringLiteral("drawlineProperties"));
    setModal(true);
    m_labelFont = paint::MakeFont(QStringLiteral("宋体"), 12);
    m_buttonFont = paint::MakeFont(QStringLiteral("宋体"), 13);

    const QString dateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    // One reading for all pickers, so a date and its time cannot come from two sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    auto makeDate = [&](const QRect& rect, const char* name) {
        auto* edit = new QDateEdit(now.date(), this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(dateFormat);
        edit->setGeometry(rect);
        return edit;
    };
    auto makeTime = [&](const QRect& rect, const char* name) {
        auto* edit = new QTimeEdit(now.time(), this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        edit->setGeometry(rect);
        return edit;
    };
    auto makePrice = [&](const QRect& rect, const char* name, double price) {
        auto* edit = new QLineEdit(CutPriceText(PropPriceText(price)), this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(rect);
        return edit;
    };
    m_pBeginDate = makeDate(kPropBeginDateRect, "beginDate");
    m_pBeginTime = makeTime(kPropBeginTimeRect, "beginTime");
    m_pBeginPrice = makePrice(kPropBeginPriceRect, "beginPrice", values.beginPrice);
    m_pEndDate = makeDate(kPropEndDateRect, "endDate");
    m_pEndTime = makeTime(kPropEndTimeRect, "endTime");
    m_pEndPrice = makePrice(kPropEndPriceRect, "endPrice", values.endPrice);
    m_rcOkSlot = kPropOkSlot;
    m_rcCancelSlot = kPropCancelSlot;
    m_rcColourSlot = kPropColourSlot;

    m_ok.Create(LoadLangString(kPropTextOk), m_rcOkSlot, this, kOkId, kOkMessage);
    m_cancel.Create(LoadLangString(kPropTextCancel), m_rcCancelSlot, this, kCancelId, kCancelMessage);
    m_colour.Create(LoadTextRes(kPropTextColour), m_rcColourSlot, this, kColourId, kColourMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    m_cancel.setObjectName(QStringLiteral("cancel"));
    m_colour.setObjectName(QStringLiteral("colour"));
    for (CPngButtonEx* button : {&m_ok, &m_cancel, &m_colour})
        ApplyPngButtonSkin(&m_buttonFont, button);

    // Disabled but still filled: `OnOK` reads these edits too, so a stored time of day passes
    // through unchanged.
    if (PropHidesTimeOfDay(m_values.periodKind)) {
        m_pBeginTime->setEnabled(false);
        m_pEndTime->setEnabled(false);
    }
    // Needs the edits in place, since it reads their geometry.
    ComputeLabelRects();
    PropShowPoint(m_values.beginTime, m_pBeginDate, m_pBeginTime);
    PropShowPoint(m_values.endTime, m_pEndDate, m_pEndTime);
    // The full size is set first, as `ApplyOnePointLayout` reads `width()` and then shrinks the
    // height.
    setFixedSize(kPropClientWidth, kPropClientHeight);
    ApplyOnePointLayout();
    setWindowTitle(LoadLangString(kPropTextTitle));
    // The buttons were created at the unshifted slots; this moves them to the final ones.
    PlaceButtons();
}

CDlgDrawlineProprety::~CDlgDrawlineProprety() = default;

bool CDlgDrawlineProprety::IsOnePoint() const { return IsOnePointTool(m_values.tool); }

// Drops the parts finer than the period: 10:37:42 becomes 10:37:00 for kind 1 and 10:00:00 for
// kind 17; the kinds not listed keep the full time.
int64_t CDlgDrawlineProprety::ComposeTime(const QDate& date, const QTime& time, int periodKind)
{
    int minute = time.minute();
    int second = time.second();
    switch (periodKind) {
    case 1: case 2: case 3: case 4: case 16: case 35: case 36:
        second = 0;
        break;
    case 17: case 37: case 38:
        minute = second = 0;
        break;
    default:
        break;
    }
    return QDateTime(date, QTime(time.hour(), minute, second)).toSecsSinceEpoch();
}

// Cuts after seven decimals without rounding: "3.123456789" has nine, its point is at index 1, and
// the first 1 + 8 = 9 characters give "3.1234567".
QString CDlgDrawlineProprety::CutPriceText(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // A price written with an exponent would lose it: it stays whole.
    if (point < 0 || text.size() - point - 1 <= 7 || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    return text.left(point + 8);
}

void CDlgDrawlineProprety::ComputeLabelRects()
{
    m_rcBeginHead = PropHeadingRect(m_pBeginDate->geometry());
    m_rcBeginTime = PropLabelRect(m_pBeginDate->geometry());
    m_rcBeginPrice = PropLabelRect(m_pBeginPrice->geometry());
    m_rcEndHead = PropHeadingRect(m_pEndDate->geometry());
    m_rcEndTime = PropLabelRect(m_pEndDate->geometry());
    m_rcEndPrice = PropLabelRect(m_pEndPrice->geometry());
}

void CDlgDrawlineProprety::ApplyOnePointLayout()
{
    if (!IsOnePoint())
        return;
    // The buttons rise to just above where the end point was, and the
    // window ends just below them.
    const int shift = m_rcOkSlot.top() - (m_pEndDate->geometry().top() - 10);
    // The shift is 196 - (120 - 10) = 86, which puts the slots at y = 110.
    for (QRect* slot : {&m_rcOkSlot, &m_rcCancelSlot, &m_rcColourSlot})
        slot->translate(0, -shift);
    // `bottom()` is the last row inside the slot, 110 + 26 - 1 = 135, so with a margin of 10 the
    // window is 146 high.
    setFixedSize(width(), m_rcOkSlot.bottom() + 1 + 10);
    // Only hidden: `OnOK` still reads them, so the end point's values go back with the rest.
    m_pEndDate->hide();
    m_pEndTime->hide();
    m_pEndPrice->hide();
}

void CDlgDrawlineProprety::PlaceButtons()
{
    // The slots are the only source of the buttons' places, so a later move has to change a slot,
    // not a button, or the next resize undoes it.
    m_ok.setGeometry(m_rcOkSlot);
    m_cancel.setGeometry(m_rcCancelSlot);
    m_colour.setGeometry(m_rcColourSlot);
}

void CDlgDrawlineProprety::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceButtons();
}

platform::LRESULT CDlgDrawlineProprety::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage:
        OnOK();
        return 1;
    case kCancelMessage:
        reject();
        return 1;
    case kColourMessage:
        OnColour();
        return 1;
    default:
        return 0;
    }
}

void CDlgDrawlineProprety::OnColour()
{
    // The pick changes only the dialog's copy, so Cancel on the form drops it.
    COLORREF colour = m_values.colour;
    if (PickColour(this, colour))
        m_values.colour = colour;
}

void CDlgDrawlineProprety::OnOK()
{
    const std::optional<double> begin = platform::ParseDouble(m_pBeginPrice->text().toStdString());
    const std::optional<double> end = platform::ParseDouble(m_pEndPrice->text().toStdString());
    // A price that is no number keeps the dialog open on that edit.
    for (auto [price, edit] : {std::pair{begin, m_pBeginPrice}, std::pair{end, m_pEndPrice}}) {
        if (!price) {
            // On a one-point form the end price is hidden and cannot take the focus.
            if (edit->isVisible())
                edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    m_values.beginTime = ComposeTime(m_pBeginDate->date(), m_pBeginTime->time(), m_values.periodKind);
    m_values.endTime = ComposeTime(m_pEndDate->date(), m_pEndTime->time(), m_values.periodKind);
    // Both optionals hold a value here, since the loop returns otherwise.
    m_values.beginPrice = *begin;
    m_values.endPrice = *end;
    accept();
}

void CDlgDrawlineProprety::paintEvent(QPaintEvent*)
{
    CColorManager* colours = GetColorManager();
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(colours->GetColor(CLR_DIALOG_BACK)));
    painter.setFont(m_labelFont);
    painter.setPen(platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    // The time and price labels have only 34 pixels of width, so `TextDontClip` lets a longer
    // translation run past the rectangle instead of being cut.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    const QString time = LoadLangString(kPropTextTime);
    const QString price = LoadLangString(kPropTextPrice);
    painter.drawText(m_rcBeginHead, flags, LoadLangString(kPropTextBeginHead));
    painter.drawText(m_rcBeginTime, flags, time);
    painter.drawText(m_rcBeginPrice, flags, price);
    if (IsOnePoint())
        return;
    painter.drawText(m_rcEndHead, flags, LoadLangString(kPropTextEndHead));
    painter.drawText(m_rcEndTime, flags, time);
    painter.drawText(m_rcEndPrice, flags, price);
}
