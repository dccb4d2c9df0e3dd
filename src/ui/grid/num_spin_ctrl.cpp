/*
 * Steps a real number that lives as text in a buddy line edit. A click in the upper or lower half
 * calls Step, which reads the number back from the text, adds the step, keeps it within the limits
 * or wraps it, and writes it again through SetPos. The text is the real value; m_nPos is just an
 * integer position worked out from it. The limits and the step are plain fields, so UpdateRange
 * has to be called after changing them.
 */
#include "ui/grid/num_spin_ctrl.h"

#include "platform/locale_numbers.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxPositions = 0x7FFF;

void TrimZeros(QString* text, QChar point)
{
    // Without a point the zeros belong to the whole number, so "100" stays as it is. "1.500"
    // becomes "1.5", and "2.000" first becomes "2." and then "2".
    if (!text->contains(point))
        return;
    while (text->endsWith(QLatin1Char('0')))
        text->chop(1);
    while (text->endsWith(point))
        text->chop(1);
}

}  // namespace

QString CheckedSpinFormat(const QString& format)
{
    // Allows plain text and "%%" around a single e, f or g conversion. "%.2f" and "%5.1f%%" pass;
    // "%d" and "%f %f" don't. A "*" for width or precision is refused too, as it would read a
    // further argument.
    static const QRegularExpression one(
        QStringLiteral(R"(^([^%]|%%)*%[-+ #0]*[0-9]{0,3}(\.[0-9]{1,3})?[eEfgG]([^%]|%%)*$)"));
    return one.match(format).hasMatch() ? format : QString();
}

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(16);
    // A click on the arrows leaves the keyboard focus where it was, so typing in the buddy can go
    // on.
    setFocusPolicy(Qt::NoFocus);
}

void CNumSpinCtrl::SetBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
    if (m_Delta != 0.0)
        UpdateRange();
}

void CNumSpinCtrl::UpdateRange()
{
    // A zero step gives no positions instead of a division by zero. A range of 0 to 100 with a
    // step of 0.5 gives 200.
    const double count = m_Delta == 0.0 ? 0.0 : std::fabs((m_MaxVal - m_MinVal) / m_Delta);
    // The cap is applied while the count is still a double, because converting a value too large
    // for an int is undefined. A range of 0 to 1000000 with a step of 1 ends at 32767 positions.
    m_IntRange = static_cast<int>(std::min(count, static_cast<double>(kMaxPositions)));
    SetPosFromValue(GetPos());
}

void CNumSpinCtrl::SetPosFromValue(double value)
{
    // Equal limits would divide by zero below, so the old position stays.
    if (m_MaxVal == m_MinVal)
        return;
    if (value < m_MinVal)
        m_nPos = 0;
    else if (value > m_MaxVal)
        m_nPos = m_IntRange;
    else
        m_nPos = static_cast<int>((value - m_MinVal) / (m_MaxVal - m_MinVal) * m_IntRange + 0.5);
}

void CNumSpinCtrl::SetPos(double value)
{
    // The text takes the value as given, even outside the limits; only the position is held
    // between 0 and m_IntRange.
    SetValueText(value);
    SetPosFromValue(value);
}

double CNumSpinCtrl::GetPos() const { return m_buddy ? platform::LeadingDouble(m_buddy->text()) : 0.0; }

void CNumSpinCtrl::SetValueText(double value)
{
    if (!m_buddy)
        return;
    // Checked on each write, since m_strFormat is public and can change at any time. A refused or
    // empty format falls back to FormatValue.
    const QString format = CheckedSpinFormat(m_strFormat);
    m_buddy->setText(format.isEmpty() ? FormatValue(value)
                                      : QString::fromStdString(platform::FormatC(format.toLatin1().constData(), value)));
}

QString CNumSpinCtrl::FormatValue(double value) const
{
    // The "%g" result only decides the notation. 1234567 prints as "1.23457e+06", so with 2
    // decimals the exponent form is used and gives "1.23e+06"; 12.5 has no exponent and gives
    // "12.50".
    const std::string general = platform::FormatC("%g", value);
    if (m_iNumDecimals < 0)
        return QString::fromStdString(general);
    const int decimals = std::min(m_iNumDecimals, 30);
    const bool exponent = general.find('e') != std::string::npos;
    QString text = QString::fromStdString(exponent ? platform::FormatC("%.*e", decimals, value)
                                                   : platform::FormatC("%.*f", decimals, value));
    if (!m_bTrimTrailingZeros)
        return text;
    if (exponent) {
        // The mantissa is trimmed apart from the exponent, whose own zeros must survive:
        // "1.50e+10" becomes "1.5e+10", while trimming the whole text would leave "1.50e+1".
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        QString mantissa = text.left(e);
        TrimZeros(&mantissa, m_DecSymbol);
        return mantissa + text.mid(e);
    }
    TrimZeros(&text, m_DecSymbol);
    return text;
}

void CNumSpinCtrl::Step(int delta)
{
    if (!m_buddy)
        return;
    const double current = GetPos();
    double value = current + delta * m_Delta;
    // From zero, stepping begins at the start value: with a start of 10 and a step of 0.5, one
    // click up gives 10.5.
    if (std::fabs(m_dStartValue) > 0.0001 && current == 0.0)
        value = delta * m_Delta + m_dStartValue;
    // Absorbs rounding at a limit. 0.2 + 0.1 lands a hair above 0.3, and without this slack a
    // maximum of 0.3 would count as passed and the value could wrap.
    const double tolerance = std::max(1e-9, 1e-9 * std::max(std::fabs(value), std::fabs(m_MinVal)));
    // Only the limit in the direction of the click is tested. In a range of 0 to 100 with step 1,
    // a click up at 100 gives 101, which becomes 0 with wrapping and 100 without.
    if (delta < 0 && m_MinVal - value > tolerance)
        value = m_bWrap ? m_MaxVal : m_MinVal;
    else if (delta > 0 && value - m_MaxVal > tolerance)
        value = m_bWrap ? m_MinVal : m_MaxVal;
    SetPos(value);
}

void CNumSpinCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    Step(e->position().y() < height() / 2.0 ? 1 : -1);
}

void CNumSpinCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int half = height() / 2;
    for (int i = 0; i < 2; ++i) {
        // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
        const QRect r(0, i * half, width(), i ? height() - half : half);
        p.fillRect(r, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QPointF c = QRectF(r).center();
        const double s = std::min(r.width(), r.height()) / 4.0;
        QPainterPath arrow;
        arrow.moveTo(c.x() - s, i ? c.y() - s / 2 : c.y() + s / 2);
        arrow.lineTo(c.x() + s, i ? c.y() - s / 2 : c.y() + s / 2);
        arrow.lineTo(c.x(), i ? c.y() + s / 2 : c.y() - s / 2);
        arrow.closeSubpath();
        p.fillPath(arrow, pal.color(QPalette::ButtonText));
    }
}
