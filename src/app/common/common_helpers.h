#pragma once
// Small helpers used across the program: directories, reading a file,
// conversions between the ANSI code page (GBK), UTF-8 and QString, and price
// rounding and comparison at a number of decimals. No state; any thread.
// The locks are in platform/sync_lock.h, the current login in login_user.h.

#include <QString>

#include <string>

// The installation directory with a trailing '/' (platform::InstallDir()).
// Files the program writes live under platform::DataDir() instead.
QString GetAppDir();
// Makes GetAppDir() the current directory; returns "./".
QString SetAppDirCurrent();
// The installation directory as read at start-up (the same as GetAppDir()).
QString GetAppDirString();

// The file's bytes up to the first zero byte; "" when it cannot be opened,
// is not a regular file or is over 1 MiB.
std::string ReadFileToString(const QString& path);

// GBK bytes -> text ("" for empty input; stops at the first zero byte).
QString StringToCString(const std::string& ansi);
// Text -> GBK bytes ("" for empty input; characters GBK lacks become '?').
std::string CStringToString(const QString& text);
// UTF-8 (zero-terminated) -> text; "" for null or empty input.
QString Utf8ToWString(const char* utf8);

// value written with n fixed decimals (C locale) and read back.
float RoundToDigits(int digits, float value);
double RoundToDigitsDouble(int digits, double value);
// Both rounded at n decimals (in double precision); 1 when a - b is above
// 10^-(n+1), -1 when below its negative, else 0.
int ComparePrices(int digits, double a, double b);
// lower <= price <= upper within that tolerance.
bool IsPriceBetween(int digits, double price, double upper, double lower);
