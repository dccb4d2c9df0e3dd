/*
 * Has QLineEdit refuse a change through a validator that checks the whole resulting text, then
 * decides whether the refusal beeps. The key handler sets a flag around the base class call. The
 * rejection slot reads that flag while the call is still running, because the signal is emitted
 * from inside it.
 */
#include "shell/float_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>

namespace {

std::function<void()>& FloatEditBeep()
{
    static std::function<void()> beep;
    return beep;
}

}  // namespace

// Judges the text a change would leave; the edit learns of a refusal
// through QLineEdit::inputRejected, once per refused change.
class FloatEditValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Never Intermediate, so an unfinished "-" still lets Return emit its signals.
        return CFloatEdit::IsAcceptedText(input) ? Acceptable : Invalid;
    }
};

CFloatEdit::CFloatEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new FloatEditValidator(this));
    connect(this, &QLineEdit::inputRejected, this, [this] { OnRejected(); });
}

bool CFloatEdit::IsAcceptedText(const QString& text)
{
    bool point = false;
    // "-.5" passes; "1-2" fails at i = 1 and "1.2.3" at its second point.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (c == QLatin1Char('-') && i == 0)
            continue;
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

void CFloatEdit::SetBeepForTesting(std::function<void()> beep)
{
    FloatEditBeep() = std::move(beep);
}

void CFloatEdit::keyPressEvent(QKeyEvent* event)
{
    m_bTypingMinus = event->text() == QLatin1String("-");
    QLineEdit::keyPressEvent(event);
    m_bTypingMinus = false;
}

void CFloatEdit::OnRejected()
{
    if (m_bTypingMinus)
        return;
    if (FloatEditBeep())
        FloatEditBeep()();
    else
        QApplication::beep();
}
