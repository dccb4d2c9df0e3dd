/*
 * These stateless helpers hand paths, file reading and GBK conversion to the platform layer and
 * build price comparison on decimal rounding. The float rounding and the comparison both go
 * through RoundToDigitsDouble. The range test is two comparisons, so a price that equals a limit
 * after rounding is inside.
 */
#include "app/common/common_helpers.h"

#include "platform/app_paths.h"
#include "platform/locale_numbers.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

QString GetAppDir()
{
    return platform::InstallDir();
}

QString SetAppDirCurrent()
{
    QDir::setCurrent(GetAppDir());
    return QStringLiteral("./");
}

QString GetAppDirString()
{
    return GetAppDir();
}

std::string ReadFileToString(const QString& path)
{
    // Keys and small texts only: a pipe, a device or a huge file gives nothing.
    constexpr qint64 kMaxBytes = 1024 * 1024;
    const QByteArray bytes = platform::ReadRegularFile(path, kMaxBytes).value_or(QByteArray());
    const qsizetype zero = bytes.indexOf('\0');
    return std::string(bytes.constData(), static_cast<size_t>(zero < 0 ? bytes.size() : zero));
}

QString StringToCString(const std::string& ansi)
{
    return platform::GbkToQString(ansi);
}

std::string CStringToString(const QString& text)
{
    return platform::QStringToGbk(text);
}

QString Utf8ToWString(const char* utf8)
{
    if (!utf8 || !*utf8)
        return {};
    return QString::fromUtf8(utf8);
}

double RoundToDigitsDouble(int digits, double value)
{
    if (!std::isfinite(value))
        return value;
    // More decimals than a double holds change nothing but the text's length.
    digits = std::clamp(digits, 0, 40);
    // Going through decimal text makes 1.1000001 and 1.1 the same double at 5 digits. If the text
    // cannot be read back, value is returned unrounded.
    return platform::ParseDouble(platform::FormatFixed(value, digits)).value_or(value);
}

float RoundToDigits(int digits, float value)
{
    return static_cast<float>(RoundToDigitsDouble(digits, value));
}

int ComparePrices(int digits, double a, double b)
{
    const double d = RoundToDigitsDouble(digits, a) - RoundToDigitsDouble(digits, b);
    // With 2 digits the tolerance is 0.001, a tenth of the smallest step: 1.24 is above 1.23,
    // while the subtraction's own rounding error is ignored. Negative digits count as 0, as in the
    // rounding.
    const double tolerance = std::pow(10.0, -(std::max(digits, 0) + 1));
    if (d > tolerance)
        return 1;
    if (d < -tolerance)
        return -1;
    return 0;
}

bool IsPriceBetween(int digits, double price, double upper, double lower)
{
    return ComparePrices(digits, upper, price) != -1 && ComparePrices(digits, price, lower) != -1;
}
