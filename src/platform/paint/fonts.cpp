#include "platform/paint/fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

const char* const kCjkSc = "Noto Sans CJK SC";
const char* const kCjkFallback = "WenQuanYi Micro Hei";

struct FaceRow {
    const char16_t* face;  // compared case-insensitively
    bool cjkFirst;          // a Chinese face: the CJK family draws Latin too
};

// Faces of the Windows desktop the program names, and what stands in for them.
const FaceRow kFaces[] = {
    {u"宋体", true},   {u"新宋体", true},   {u"SimSun", true},   {u"NSimSun", true},
    {u"黑体", true},   {u"SimHei", true},   {u"微软雅黑", true}, {u"Microsoft YaHei", true},
    {u"楷体", true},   {u"仿宋", true},     {u"Arial", false},   {u"Tahoma", false},
    {u"Verdana", false}, {u"Microsoft Sans Serif", false}, {u"MS Sans Serif", false},
    {u"MS Shell Dlg", false}, {u"Segoe UI", false}, {u"Courier New", false},
};

}  // namespace

QStringList FamiliesForFace(const QString& windowsFace)
{
    bool cjkFirst = false;
    bool mono = windowsFace.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0;
    for (const FaceRow& row : kFaces) {
        if (windowsFace.compare(QString::fromUtf16(row.face), Qt::CaseInsensitive) == 0) {
            cjkFirst = row.cjkFirst;
            break;
        }
    }
    if (cjkFirst)
        return {QString::fromLatin1(kCjkSc), QString::fromLatin1(kCjkFallback)};
    if (mono)
        return {QStringLiteral("DejaVu Sans Mono"), QString::fromLatin1(kCjkSc), QString::fromLatin1(kCjkFallback)};
    return {QStringLiteral("DejaVu Sans"), QString::fromLatin1(kCjkSc), QString::fromLatin1(kCjkFallback)};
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
