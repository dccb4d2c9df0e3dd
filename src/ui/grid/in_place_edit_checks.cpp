/*
 * Turns the text of a numeric cell editor into a verdict: put the old text back, replace it, or
 * keep it. CheckInPlaceEditNumber runs its tests in a fixed order, leading zeros first, then the
 * decimal point, then the range, and the first test that settles the matter returns.
 * InPlaceEditCharPasses judges single characters on its own. Neither function keeps state, so the
 * caller must hold the last valid text that a Restore refers to.
 */
#include "ui/grid/in_place_edit_checks.h"

#include "platform/locale_numbers.h"

namespace {

// Slack for the range tests, so that rounding in a parsed number doesn't push it over a limit:
// with a maximum of 100, 100.00005 still counts as inside.
constexpr double kTolerance = 0.0001;

InPlaceEditVerdict Restore() { return {InPlaceEditVerdict::Restore, {}, false, false}; }

}  // namespace

bool InPlaceEditCharPasses(const CellEditFormat& format, QChar c)
{
    const bool backspace = c == QChar(0x08);
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (format.alphaNumeric) {
        if (format.numberStyle)
            return true;
        return digit || backspace || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    }
    if (format.numberStyle)
        return digit || backspace;
    if (!format.numeric || backspace)
        return true;
    if (!format.allowPoint || format.decimals != 0)
        return digit || c == QLatin1Char('.');
    return digit;
}

InPlaceEditVerdict CheckInPlaceEditNumber(const CellEditFormat& format, const QString& text)
{
    if (text.startsWith(QLatin1String("00")))
        return Restore();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (text.startsWith(QLatin1Char('0'))) {
        // After a leading zero the point must come next: "0.5" goes on to the later tests, while
        // "01.5" has its point at index 2 and is refused.
        if (point >= 0 && point != 1)
            return Restore();
        if (point < 0 && text.size() > 1) {
            const QString rest = text.mid(1);
            // The number without its zero must fit the maximum before it is used. With a maximum
            // of 10, "05" becomes "5", but "050" would give 50 and is refused.
            if (platform::LeadingDouble(rest) - format.maximum > kTolerance)
                return Restore();
            return {InPlaceEditVerdict::Replace, rest, false, false};
        }
    }
    if (point >= 0) {
        if (!format.allowPoint || text.indexOf(QLatin1Char('.'), point + 1) >= 0)
            return Restore();
        if (point == 0)
            return {InPlaceEditVerdict::Replace, QStringLiteral("0."), false, false};
        const int decimals = format.decimals < 0 ? 0 : format.decimals;
        // Surplus decimals are cut, not refused. With 2 decimals "1.234" has 3 digits after the
        // point, so the first 4 characters, "1.23", remain. A negative count was taken as 0 above,
        // so the length passed to left() can't fall short of the point.
        if (text.size() - point - 1 > decimals)
            return {InPlaceEditVerdict::Replace, text.left(point + 1 + decimals), false, false};
    }
    const QString minimum = QString::fromStdString(platform::FormatFixed(format.minimum, format.decimals));
    if (!text.isEmpty()) {
        const double value = platform::LeadingDouble(text);
        const bool below = format.minimum - value > kTolerance;
        if (value - format.maximum > kTolerance || (below && format.keepMinimum))
            return {InPlaceEditVerdict::Replace, minimum, true, true};
        if (below)
            return {InPlaceEditVerdict::Replace, QString(), false, true};
    } else if (format.keepMinimum) {
        // An emptied field takes the minimum, fully selected so that the next typed digit replaces
        // it.
        return {InPlaceEditVerdict::Replace, minimum, true, true};
    }
    return {InPlaceEditVerdict::Keep, {}, false, true};
}
