/*
 * Makes a QString fit for a URL query and turns UTF-8 bytes back into a QString. UrlEncodeUtf8
 * first has ReplaceLoneSurrogates repair the text, then encodes its UTF-8 form byte by byte, so a
 * character outside ASCII becomes several "%XX" groups. The functions keep no state.
 */
#include "web/web_text.h"

#include <QByteArray>

namespace {

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text with every unpaired surrogate as U+FFFD (the converter would
// write '?'); the text itself when it has none.
QString ReplaceLoneSurrogates(const QString& text)
{
    const QChar* c = text.constData();
    const qsizetype n = text.size();
    QString clean;
    for (qsizetype i = 0; i < n; ++i) {
        if (!c[i].isSurrogate())
            continue;
        if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (clean.isNull())
            clean = text;
        // The copy keeps its length, so i fits both strings; writing detaches clean and leaves c
        // on text's own data.
        clean[i] = QChar::ReplacementCharacter;
    }
    return clean.isNull() ? text : clean;
}

}  // namespace

std::string UrlEncodeUtf8(const QString& text)
{
    const QByteArray utf8 = ReplaceLoneSurrogates(text).toUtf8();
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Three characters for each byte is the most needed: "é" is C3 A9 and gives "%C3%A9"; what is
    // left over is cut off at the end.
    std::string out(static_cast<size_t>(utf8.size()) * 3, '\0');
    char* o = out.data();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsAsciiAlnum(c)) {
            *o++ = ch;
        } else if (IsAsciiSpace(c)) {
            *o++ = '+';
        } else {
            *o++ = '%';
            *o++ = kHex[c >> 4];
            *o++ = kHex[c & 0x0F];
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

QString Utf8ToCString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
