// The drawn-object dialogs from fixtures: the properties dialog of a
// two-point line on a 5-minute chart, of a horizontal line (one point) and
// on a daily chart, the text dialog and the font-and-colour dialog. Each
// picture carries a strip with the window title above the dialog body.
#include "dialogs/indicator/drawline_property_dialog.h"
#include "dialogs/indicator/font_colour_dialog.h"
#include "dialogs/indicator/input_text_dialog.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include "ui/controls/log_font.h"

#include <QDateTime>
#include <QLineEdit>

namespace {

int64_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

void SaveProperties(const IndicatorGalleryContext& context, const DrawPropertiesDialogValues& values,
                    const QString& page)
{
    CDlgDrawlineProprety dialog(values);
    context.Save(FramedDialogPicture(dialog), page);
}

}  // namespace

void RenderDrawObjectDialogPages(const IndicatorGalleryContext& context)
{
    DrawPropertiesDialogValues line;
    line.tool = 0;  // segment
    line.beginTime = LocalTime(2024, 3, 15, 9, 35, 0);
    line.beginPrice = 1.123456789;
    line.endTime = LocalTime(2024, 3, 15, 14, 20, 0);
    line.endPrice = 1.1302;
    line.colour = 0x0000FF;
    line.periodKind = 1;
    SaveProperties(context, line, QStringLiteral("properties"));

    DrawPropertiesDialogValues horizontal = line;
    horizontal.tool = 1;  // horizontal line
    horizontal.endTime = 0;
    SaveProperties(context, horizontal, QStringLiteral("properties-one-point"));

    DrawPropertiesDialogValues daily = line;
    daily.beginTime = LocalTime(2024, 1, 8, 0, 0, 0);
    daily.endTime = LocalTime(2024, 3, 1, 0, 0, 0);
    daily.beginPrice = 2035.5;
    daily.endPrice = 2160.25;
    daily.periodKind = 5;
    SaveProperties(context, daily, QStringLiteral("properties-daily"));

    DrawTextDialogValues text;
    text.font = MakeLogFont(QStringLiteral("宋体"), -16, 400, 134);
    text.text = context.lang == 2 ? QStringLiteral("Breakout above the range") : QStringLiteral("突破区间上沿");
    CInputText input(text);
    context.Save(FramedDialogPicture(input), QStringLiteral("text"));

    LogFontRecord font = MakeLogFont(QStringLiteral("黑体"), -20, 700, 134);
    font.lfItalic = 1;
    FontAndColourDialog fontDialog(font, 0x0000FF);
    context.Save(FramedDialogPicture(fontDialog), QStringLiteral("font"));
}
