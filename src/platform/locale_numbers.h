#pragma once
// Number formatting and parsing independent of the process locale (Qt sets
// the C locale from the environment at start-up, so printf/strtod would write
// and read "1,5" under a German locale).

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "%.<decimals>f" in the C locale.
std::string FormatFixed(double value, int decimals);
// Shortest text that reads back to the same double ("%g"-like, C locale).
std::string FormatShortest(double value);
// printf-style formatting in the C locale (wraps QString::asprintf semantics).
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole text must be a number (surrounding blanks allowed).
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInt64(std::string_view text);
// atoi/atof semantics: leading blanks, optional sign, leading digits; 0 when
// none. Used where stored files rely on the lenient reading.
int LeadingInt(std::string_view text);
double LeadingDouble(std::string_view text);

inline int LeadingInt(const QString& text) { return LeadingInt(text.toStdString()); }
inline double LeadingDouble(const QString& text) { return LeadingDouble(text.toStdString()); }

}  // namespace platform
