// The formula source control from a fixture: MACD coloured by token class,
// then the same with its edit menu open over a selection, and with the
// function tip of EMA under the mouse.
#include "dialogs/indicator/formula_source_edit.h"
#include "dialogs/indicator/function_help_table.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"
#include "dialogs/indicator/tools/macd_fixture.h"
#include "ui/controls/popup_menu.h"
#include "ui/tools/gallery_menu_picture.h"

#include <QPainter>
#include <QTextCursor>

namespace {

// The control's picture with a pop-up's picture drawn at a point of it.
QImage WithPopup(const QImage& control, const QImage& popup, QPoint at)
{
    QImage picture(std::max(control.width(), at.x() + popup.width()),
                   std::max(control.height(), at.y() + popup.height()), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, control);
    painter.drawImage(at, popup);
    return picture;
}

}  // namespace

void RenderFormulaSourcePages(const IndicatorGalleryContext& context)
{
    LocalizeFunctionHelp();
    FormulaSourceParams params;
    for (size_t n = 0; n < std::size(kMacdFixtureParams); ++n) {
        const MacdFixtureParam& param = kMacdFixtureParams[n];
        params[n] = {.name = QLatin1String(param.name), .defaultValue = QString::number(param.defaultValue)};
    }
    CRichEditFormular edit;
    edit.setAttribute(Qt::WA_DontShowOnScreen);
    edit.resize(420, 150);
    edit.setPlainText(QString::fromUtf16(kMacdFixtureSource) + QLatin1Char('\n'));
    edit.ColourAsTyped(&params);
    edit.show();
    context.Save(edit.grab().toImage(), QStringLiteral("formula-source"));

    QTextCursor selection(edit.document());
    selection.setPosition(4);
    selection.setPosition(20, QTextCursor::KeepAnchor);
    edit.setTextCursor(selection);
    if (std::unique_ptr<CPopupMenu> model = edit.BuildEditMenu()) {
        context.Save(WithPopup(edit.grab().toImage(), GalleryMenuPicture(*model), QPoint(160, 40)),
                     QStringLiteral("formula-source-menu"));
    }

    edit.setTextCursor(QTextCursor(edit.document()));
    CTaiTestTipWin& tip = edit.TipWindow();
    tip.SetText(FunctionTipText(edit.GetWordAt(5)));
    tip.Measure();
    tip.resize(tip.TipWidth(), tip.TipHeight());
    context.Save(WithPopup(edit.grab().toImage(), tip.grab().toImage(), QPoint(60, 30)),
                 QStringLiteral("formula-source-tip"));
}
