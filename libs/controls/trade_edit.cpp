#include "libs/controls/trade_edit.h"

#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"

#include <QValidator>

#include <algorithm>
#include <cmath>

// Typing is checked as a whole text: a partial number ("", "1.") is still
// being typed and allowed, anything else that breaks the rules is refused.
class CTradeEdit2::Validator : public QValidator {
public:
    explicit Validator(CTradeEdit2* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int&) const override
    {
        return m_edit->Accepts(input) ? Acceptable : Invalid;
    }

private:
    CTradeEdit2* m_edit;
};

CTradeEdit2::CTradeEdit2(QWidget* parent) : QLineEdit(parent), m_validator(new Validator(this))
{
    setAlignment(Qt::AlignCenter);
    setValidator(m_validator);
}

CTradeEdit2::~CTradeEdit2() = default;

void CTradeEdit2::SetRange(double minimum, double maximum, int decimals)
{
    m_minimum = minimum;
    m_maximum = std::max(m_minimum, maximum);
    m_decimals = std::clamp(decimals, 0, 8);
}

bool CTradeEdit2::Accepts(const QString& text) const
{
    int points = 0, decimals = 0;
    // A sign only in front, and only where the range goes below zero.
    const bool signed_ = m_minimum < 0 && text.startsWith(QLatin1Char('-'));
    const QString digits = signed_ ? text.mid(1) : text;
    for (QChar c : digits) {
        if (c == QLatin1Char('.')) {
            if (++points > 1 || m_decimals == 0)
                return false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (points && ++decimals > m_decimals)
                return false;
        } else {
            return false;
        }
    }
    if (digits.isEmpty() || digits == QLatin1String("."))
        return true;
    const auto value = platform::ParseDouble(text.toStdString());
    // A small tolerance: "0.30" must pass a maximum of 0.3 held as a double.
    return value && *value <= m_maximum + 1e-9 && (!signed_ || *value >= m_minimum - 1e-9);
}

double CTradeEdit2::Value() const { return platform::LeadingDouble(text()); }

void CTradeEdit2::SetValue(double value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    setText(QString::fromStdString(platform::FormatFixed(value, m_decimals)));
}

void CTradeEdit2::AddValue(double step)
{
    const double next = Value() + step;
    // Already at (or above) the maximum: the text stays as it is.
    if (Value() >= m_maximum - 1e-9)
        return;
    SetValue(std::min(next, m_maximum));
}

void CTradeEdit2::MinusValue(double step)
{
    if (Value() <= m_minimum + 1e-9)
        return;
    SetValue(std::max(Value() - step, m_minimum));
}

void CTradeEdit2::SetFocusHandlers(std::function<void()> focusIn, std::function<void()> focusOut)
{
    m_onFocusIn = std::move(focusIn);
    m_onFocusOut = std::move(focusOut);
}

void CTradeEdit2::SetTextColor(COLORREF colour)
{
    if (colour == m_textColor)
        return;
    m_textColor = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, platform::ToQColor(colour));
    setPalette(pal);
    update();
}

void CTradeEdit2::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_onFocusIn)
        m_onFocusIn();
}

void CTradeEdit2::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_onFocusOut)
        m_onFocusOut();
}
