/*
 * Trims and upper-cases a typed key text, checks it as a single key or as a pair around a plus
 * sign, and joins an accepted pair again without inner spaces.
 */
#include "dialogs/settings/hot_key_text.h"

namespace {

// Knows ASCII capitals only, so the text must be upper-cased before it gets here.
bool IsLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// "F1".."F9" or "F10".."F12", exactly.
bool IsFunctionKey(const QString& s)
{
    if (s.size() == 2)
        return s[0] == QLatin1Char('F') && s[1] >= QLatin1Char('1') && s[1] <= QLatin1Char('9');
    if (s.size() == 3)
        return s.startsWith(QLatin1String("F1")) && s[2] >= QLatin1Char('0') && s[2] <= QLatin1Char('2');
    return false;
}

}  // namespace

bool NormalizeHotKeyText(const QString& text, QString& out)
{
    const QString copy = text.trimmed().toUpper();
    if (copy.isEmpty()) {
        out.clear();
        return true;
    }
    // Splits at the first plus sign: "ctrl + a" gives CTRL and A, while "CTRL++" leaves "+" as the
    // second part and is refused.
    const qsizetype plus = copy.indexOf(QLatin1Char('+'));
    if (plus < 0) {
        if (!IsFunctionKey(copy) && copy != QLatin1String("ESC"))
            return false;
        out = copy;
        return true;
    }
    const QString prefix = copy.left(plus).trimmed();
    const QString suffix = copy.mid(plus + 1).trimmed();
    if (prefix.isEmpty() || suffix.isEmpty())
        return false;
    if (prefix == QLatin1String("CTRL") || prefix == QLatin1String("ALT") || prefix == QLatin1String("SHIFT")) {
        if (!(suffix.size() == 1 && IsLetterOrDigit(suffix[0])) && !IsFunctionKey(suffix))
            return false;
    } else if (suffix != QLatin1String("ENTER") || prefix.size() != 1 || !IsLetterOrDigit(prefix[0])) {
        // Without a modifier, "7+enter" passes, but "77+ENTER" and "F5+ENTER" are refused.
        return false;
    }
    out = prefix + QLatin1Char('+') + suffix;
    return true;
}
