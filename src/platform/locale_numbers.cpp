/*
 * Turns numbers into text and back without consulting the process locale. Most conversions use
 * to_chars and from_chars, which ignore locales; where printf or strtod is needed, uselocale
 * switches the calling thread alone to a C locale and the previous one is put back afterwards. The
 * strict parsers require the whole trimmed text to be consumed, while the lenient ones stop at the
 * first character that does not fit.
 */
#include "platform/locale_numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace platform {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// from_chars takes no '+': drop one when a number follows it.
std::string_view SkipPlus(std::string_view text)
{
    // from_chars does accept '-', so "+-5" keeps its plus and is refused instead of reading as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

locale_t CLocale()
{
    // Created once, on first use, and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // A sign, 309 integer digits and the point leave room for 201 decimals of the largest double;
    // past that to_chars reports an error.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc())
        return std::string(buf, r.ptr);
    return FormatC("%.*f", decimals, value);  // huge value with many decimals
}

std::string FormatShortest(double value)
{
    // The shortest form needs at most 24 characters, as in "-2.2250738585072014e-308", so the
    // result code needs no check.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatC(const char* format, ...)
{
    const locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // n leaves out the terminator: 255 characters still fit, 256 take the second pass, and a
    // negative n (an error) yields an empty string.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, copy);
    }
    va_end(copy);
    uselocale(previous);
    return out;
}

QString WithoutTrailingZeros(QString text)
{
    // "1.500" becomes "1.5" and "2.000" becomes "2"; the test for a point keeps "100" from
    // shrinking to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

std::optional<double> ParseDouble(std::string_view text)
{
    text = SkipPlus(Trim(text));
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", hence the finite test; the pointer test refuses "12abc".
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseInt64(std::string_view text)
{
    text = SkipPlus(Trim(text));
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace {

// The magnitude of the leading number (blanks, a sign, digits), capped at cap.
uint64_t LeadingMagnitude(std::string_view text, uint64_t cap, bool& negative)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // Tests before multiplying, so nothing overflows. With cap 2147483648 and value 214748364,
        // digit 8 gives exactly the cap, while digit 9 compares against 214748363 and saturates.
        // Once at the cap, further digits leave it there.
        value = value > (cap - digit) / 10 ? cap : value * 10 + digit;
    }
    return value;
}

}  // namespace

int LeadingInt(std::string_view text)
{
    // Saturates instead of overflowing: a stored "99999999999" reads as INT_MAX.
    bool negative = false;
    // The cap is one above INT_MAX because that is the magnitude of INT_MIN; long long can hold it
    // with either sign.
    const auto value = static_cast<long long>(
        LeadingMagnitude(text, static_cast<uint64_t>(std::numeric_limits<int>::max()) + 1, negative));
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

int64_t LeadingInt64(std::string_view text)
{
    bool negative = false;
    const uint64_t value =
        LeadingMagnitude(text, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1, negative);
    // A magnitude of 2^63 does not fit int64_t, so it is settled before the cast and negation
    // below.
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

double LeadingDouble(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    text = SkipPlus(text.substr(i));
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves value unchanged when the number is out of range.
    if (r.ec == std::errc::result_out_of_range) {
        // The longest prefix still parses with strtod's answer (inf or 0);
        // read it in the C locale.
        const std::string copy(text.data(), r.ptr);
        const locale_t previous = uselocale(CLocale());
        value = std::strtod(copy.c_str(), nullptr);
        uselocale(previous);
        return value;
    }
    return r.ec == std::errc() ? value : 0.0;
}

}  // namespace platform
