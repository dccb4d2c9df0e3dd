/*
 * Builds a stored font record from a few values and turns such a record back into a QFont.
 */
#include "ui/controls/log_font.h"

#include "platform/paint/fonts.h"
#include "platform/text_codec.h"

LogFontRecord MakeLogFont(const QString& face, int height, int weight, uint8_t charSet)
{
    LogFontRecord r;
    r.lfHeight = height;
    r.lfWeight = weight;
    r.lfCharSet = charSet;
    r.lfQuality = 2;             // proof quality
    r.lfPitchAndFamily = 0x20;   // swiss family
    // The face name lives in a fixed field of 32 UTF-16 units.
    platform::QStringToUtf16Field(face, r.lfFaceName, 32);
    return r;
}

QString LogFontFace(const LogFontRecord& record) { return platform::Utf16ToQString(record.lfFaceName, 32); }

QFont FontFromLogFont(const LogFontRecord& record)
{
    QFont font = paint::MakeFont(LogFontFace(record), record.lfHeight, record.lfWeight, record.lfUnderline != 0,
                                 record.lfItalic != 0);
    // MakeFont is given underline and italic but not strike-out, so that is set on the result.
    font.setStrikeOut(record.lfStrikeOut != 0);
    return font;
}
