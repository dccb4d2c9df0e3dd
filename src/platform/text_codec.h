#pragma once
// Text conversions. Where the system keeps bytes in the "ANSI code page" (fixed
// text fields of stored records, the inputs of DES and MD5, exchanged files)
// that code page is GBK (code page 936). Everything else on disk is UTF-8.

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// GBK bytes to text; invalid sequences become U+FFFD. Stops at the first NUL.
QString GbkToQString(std::string_view bytes);
// Text to GBK bytes; characters GBK lacks become '?'.
std::string QStringToGbk(const QString& text);

// UTF-16 code units (char16_t, little-endian on disk) to text and back,
// stopping at the first NUL; every unit is kept, a leading U+FEFF too.
QString Utf16ToQString(const char16_t* units, size_t maxUnits);
// Writes at most maxUnits-1 units plus a NUL terminator; zero-fills the rest.
void QStringToUtf16Field(const QString& text, char16_t* units, size_t maxUnits);

}  // namespace platform
