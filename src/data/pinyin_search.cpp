/*
 * Finds the class of any GBK character and builds the string of main initials for a text.
 * GetPinyinInitials converts the text to GBK, joins byte pairs into codes, and passes each through
 * CharClass and InitialSet.
 */
#include "data/pinyin_initials.h"

#include "platform/text_codec.h"

namespace pinyin {

// Generated at build time (hanzi_classes/build_hanzi_classes.cpp).
extern const unsigned char kHanziClasses[kHanziCount];

int CharClass(uint16_t gbk)
{
    if (const int index = GetHanziIndex(gbk); index >= 0)
        return kHanziClasses[index];
    return NonHanziClass(gbk);
}

QString GetPinyinInitials(const QString& text)
{
    const std::string gbk = platform::QStringToGbk(text);
    QString out;
    out.reserve(static_cast<qsizetype>(gbk.size()));
    for (size_t i = 0; i < gbk.size(); ++i) {
        auto code = static_cast<uint16_t>(static_cast<unsigned char>(gbk[i]));
        if (code >= 0x80) {
            if (i + 1 >= gbk.size())
                break;
            code = static_cast<uint16_t>(code << 8 | static_cast<unsigned char>(gbk[++i]));
            // Both have a class of their own in NonHanziClass, so without this test they would
            // come out as ' ' and '*'.
            if (code == kFullWidthSpace || code == kFullWidthAsterisk)
                continue;
        }
        const int cls = CharClass(code);
        // The first letter of a set belongs to the main reading.
        if (cls >= 0)
            out += QChar(QLatin1Char(InitialSet(cls)[0])).toUpper();
    }
    return out;
}

void ToPinyinInitials(const QString& text, QString& out) { out = GetPinyinInitials(text); }

}  // namespace pinyin
