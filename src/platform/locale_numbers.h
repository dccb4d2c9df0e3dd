#pragma once
// Number formatting and parsing independent of the process locale (Qt sets
// the C locale from the environment at start-up, so printf/strtod would write
// and read "1,5" under a German locale).

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "%.<decimals>f" in the C locale (negative decimals count as 0).
std::string FormatFixed(double value, int decimals);
// Shortest text that reads back to the same double ("%g"-like, C locale).
std::string FormatShortest(double value);
// printf-style formatting in the C locale (vsnprintf under uselocale("C")).
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A number formatted with a point without the zeros ending its fraction,
// nor the point when nothing is left after it; a text without a point
// ("inf") stays as it is.
QString WithoutTrailingZeros(QString text);

// Whole text must be a finite number (surrounding blanks and a leading '+'
// allowed); nullopt otherwise, also when out of range.
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInt64(std::string_view text);
// atoi/atof semantics: leading blanks, optional sign, leading digits; 0 when
// none. Used where stored files rely on the lenient reading. LeadingInt
// and LeadingInt64 saturate at their range instead of overflowing.
int LeadingInt(std::string_view text);
int64_t LeadingInt64(std::string_view text);
double LeadingDouble(std::string_view text);

inline int LeadingInt(const QString& text) { return LeadingInt(text.toStdString()); }
inline double LeadingDouble(const QString& text) { return LeadingDouble(text.toStdString()); }
// A string literal would otherwise match both forms above.
inline int LeadingInt(const char* text) { return LeadingInt(std::string_view(text ? text : "")); }
inline double LeadingDouble(const char* text) { return LeadingDouble(std::string_view(text ? text : "")); }
inline int LeadingInt(const std::string& text) { return LeadingInt(std::string_view(text)); }
inline double LeadingDouble(const std::string& text) { return LeadingDouble(std::string_view(text)); }

}  // namespace platform
