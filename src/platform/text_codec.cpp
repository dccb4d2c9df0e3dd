#include "platform/text_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

// One iconv descriptor per direction and thread: iconv_t keeps shift state
// and is not safe to share between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; onBad(&in, &inLeft, &out, &outLeft) is called at an
    // invalid or incomplete sequence and must consume input.
    template <class OnBad>
    std::string Run(const char* in, size_t inLeft, size_t outGuess, OnBad onBad)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // reset state
        std::string out(outGuess + 16, '\0');
        size_t used = 0;
        char* inPtr = const_cast<char*>(in);
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            size_t outLeft = out.size() - used;
            const size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: let the caller mark it and skip it.
            if (out.size() - used < 8)
                out.resize(out.size() * 2);
            onBad(inPtr, inLeft, out, used);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& GbkToUtf16()
{
    thread_local Converter c("UTF-16LE", "GBK");
    return c;
}

Converter& Utf16ToGbk()
{
    thread_local Converter c("GBK", "UTF-16LE");
    return c;
}

void Append(std::string& out, size_t& used, const char* bytes, size_t n)
{
    std::memcpy(out.data() + used, bytes, n);
    used += n;
}

}  // namespace

QString GbkToQString(std::string_view bytes)
{
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    if (bytes.empty())
        return QString();
    Converter& c = GbkToUtf16();
    if (!c.Valid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string utf16 = c.Run(bytes.data(), bytes.size(), bytes.size() * 2,
                                    [](char*& in, size_t& inLeft, std::string& out, size_t& used) {
                                        static const char replacement[2] = {'\xFD', '\xFF'};  // U+FFFD, LE
                                        Append(out, used, replacement, 2);
                                        ++in;  // skip the bad byte, resynchronise on the next
                                        --inLeft;
                                    });
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size() / 2));
}

std::string QStringToGbk(const QString& text)
{
    if (text.isEmpty())
        return std::string();
    Converter& c = Utf16ToGbk();
    if (!c.Valid())
        return text.toLatin1().toStdString();
    const char* in = reinterpret_cast<const char*>(text.utf16());
    const size_t inBytes = static_cast<size_t>(text.size()) * 2;
    return c.Run(in, inBytes, inBytes, [](char*& in, size_t& inLeft, std::string& out, size_t& used) {
        Append(out, used, "?", 1);
        // Skip one character: a surrogate pair is two units.
        size_t skip = 2;
        if (inLeft >= 4) {
            const auto unit = static_cast<uint16_t>(static_cast<uint8_t>(in[0]) | (static_cast<uint8_t>(in[1]) << 8));
            const auto next = static_cast<uint16_t>(static_cast<uint8_t>(in[2]) | (static_cast<uint8_t>(in[3]) << 8));
            if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
                skip = 4;
        }
        if (skip > inLeft)
            skip = inLeft;
        in += skip;
        inLeft -= skip;
    });
}

QString Utf16ToQString(const char16_t* units, size_t maxUnits)
{
    if (units == nullptr)
        return QString();
    size_t n = 0;
    while (n < maxUnits && units[n] != 0)
        ++n;
    // The units as stored: fromUtf16 would take a leading U+FEFF or U+FFFE
    // for a byte-order mark, drop it or swap every unit, and the text would
    // not read back as it was written.
    return QString(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(n));
}

void QStringToUtf16Field(const QString& text, char16_t* units, size_t maxUnits)
{
    if (units == nullptr || maxUnits == 0)
        return;
    size_t n = std::min(static_cast<size_t>(text.size()), maxUnits - 1);
    // Never leave half of a surrogate pair at the cut.
    if (n > 0 && n < static_cast<size_t>(text.size()) && text.at(static_cast<qsizetype>(n - 1)).isHighSurrogate())
        --n;
    std::memcpy(units, text.utf16(), n * sizeof(char16_t));
    std::memset(units + n, 0, (maxUnits - n) * sizeof(char16_t));
}

}  // namespace platform
