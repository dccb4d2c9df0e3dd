/*
 * Decides whether the text of a trade combo box may stand after an edit. CheckTradeComboText tests
 * leading zeros, the maximum, the last typed character, the decimal point and the minimum in that
 * order, and returns at the first result. It calls TradeComboCharPasses for the typed character
 * and works purely from its arguments. A refusal carries no text, as the widget itself holds the
 * last valid one.
 */
#include "ui/grid/trade_combo_checks.h"

#include "platform/locale_numbers.h"

namespace {

// Limits are compared with this slack, so a maximum of 10 accepts 10.00005 but refuses 10.001.
constexpr double kTolerance = 0.0001;

bool Above(double v, double max) { return v - max > kTolerance; }
bool Below(double v, double min) { return min - v > kTolerance; }

TradeComboVerdict Refuse(bool takeFocus = false) { return {TradeComboVerdict::Refuse, {}, false, takeFocus}; }

}  // namespace

bool TradeComboCharPasses(const TradeComboRules& rules, QChar c)
{
    const bool backspace = c == QChar(0x08);
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (rules.lettersAndDigits) {
        if (rules.upperCaseStyle)
            return true;
        return digit || backspace || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    }
    if (!rules.numeric || backspace)
        return !(rules.numeric && backspace && rules.pointAllowed && rules.decimals == 0 && rules.upperCaseStyle);
    if (!rules.pointAllowed || rules.decimals != 0)
        return digit || c == QLatin1Char('.');
    return digit && !rules.upperCaseStyle;
}

TradeComboVerdict CheckTradeComboText(const TradeComboRules& rules, const QString& text, int selEnd)
{
    if (!rules.numeric)
        return {TradeComboVerdict::Accept, {}, true, false};
    if (text.startsWith(QLatin1String("00")))
        return Refuse();
    if (text.startsWith(QLatin1Char('0'))) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // "0.5" has its point at index 1 and goes on; "01.2" has it at index 2 and is refused.
        if (point >= 0 && point != 1)
            return Refuse();
        if (point < 0 && text.size() > 1) {
            const QString shorter = text.mid(1);
            // With a maximum of 50, "07" becomes "7" and is reported, while "070" would become 70
            // and is refused.
            if (Above(platform::LeadingDouble(shorter), rules.maximum))
                return Refuse();
            return {TradeComboVerdict::Replace, shorter, true, false};
        }
    }
    const double value = platform::LeadingDouble(text);
    if (Above(value, rules.maximum))
        return Refuse();
    // An empty field is accepted even when the minimum is above zero, so the user can clear it
    // before typing a new number.
    if (text.isEmpty())
        return {TradeComboVerdict::Accept, {}, true, false};
    // The character before the selection end is taken as the one just typed. In "12a" with the end
    // at 3 that is "a" at index 2. At the start of the text the index is -1 and the test is
    // skipped.
    const int at = selEnd - 1;
    if (at >= 0 && at < text.size() && !TradeComboCharPasses(rules, text.at(at)))
        return Refuse();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        if (!rules.pointAllowed || text.indexOf(QLatin1Char('.'), point + 1) >= 0)
            return Refuse();
        // The replacement is not reported, because "0." is still the beginning of a number.
        if (point == 0)
            return {TradeComboVerdict::Replace, QStringLiteral("0."), false, false};
        // Surplus decimals are refused, not cut. With 2 decimals "1.234" has 3 digits after the
        // point, so the last valid text returns; with 0 decimals a final point as in "1." still
        // passes.
        if (text.size() - point - 1 > rules.decimals)
            return Refuse();
    }
    // This is the one refusal that also asks for the focus, so the user stays in the field to
    // correct the number.
    if (Above(value, rules.maximum) || Below(value, rules.minimum))
        return Refuse(true);
    return {TradeComboVerdict::Accept, {}, true, false};
}
