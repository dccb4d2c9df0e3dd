#include "platform/paint/fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

const char* const kCjkSc = "Noto Sans CJK SC";
const char* const kCjkFallback = "WenQuanYi Micro Hei";

// The Chinese faces the program names, and the CJK family itself (the
// default font table names it): the CJK family draws their Latin text too.
// Every other face (Arial, Tahoma, ...) gets the sans-serif list, Courier
// New the monospaced one. Compared case-insensitively.
const char16_t* const kChineseFaces[] = {
    u"宋体", u"新宋体", u"SimSun", u"NSimSun", u"黑体", u"SimHei", u"微软雅黑", u"Microsoft YaHei", u"楷体", u"仿宋",
    u"Noto Sans CJK SC",
};

}  // namespace

QStringList FamiliesForFace(const QString& windowsFace)
{
    for (const char16_t* face : kChineseFaces) {
        if (windowsFace.compare(QString::fromUtf16(face), Qt::CaseInsensitive) == 0)
            return {QString::fromLatin1(kCjkSc), QString::fromLatin1(kCjkFallback)};
    }
    const bool mono = windowsFace.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0;
    return {mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"), QString::fromLatin1(kCjkSc),
            QString::fromLatin1(kCjkFallback)};
}

QFont MakeFont(const QString& windowsFace, int height, int weight, bool underline, bool italic)
{
    QFont font;
    font.setFamilies(FamiliesForFace(windowsFace));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight == 0 ? 400 : weight, 100, 900)));
    font.setUnderline(underline);
    font.setItalic(italic);
    int pixels = height == 0 ? 12 : std::abs(height);
    font.setPixelSize(pixels);
    if (height > 0) {
        // A cell height: shrink the em so ascent + descent matches.
        QFontMetrics fm(font);
        int cell = fm.ascent() + fm.descent();
        if (cell > pixels) {
            int em = std::max(1, static_cast<int>(std::lround(pixels * static_cast<double>(pixels) / cell)));
            font.setPixelSize(em);
        }
    }
    return font;
}

}  // namespace paint
