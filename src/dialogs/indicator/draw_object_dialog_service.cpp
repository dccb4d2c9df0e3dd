/*
 * Both methods run their dialog modally on the caller's values and copy the result back only after
 * OK, so a false return leaves `values` as it was.
 */
#include "dialogs/indicator/draw_object_dialog_service.h"

#include "dialogs/indicator/drawline_property_dialog.h"
#include "dialogs/indicator/input_text_dialog.h"

bool IndicatorDrawObjectDialogs::InputText(QWidget* owner, DrawTextDialogValues& values)
{
    CInputText dialog(values, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

bool IndicatorDrawObjectDialogs::EditProperties(QWidget* owner, DrawPropertiesDialogValues& values)
{
    CDlgDrawlineProprety dialog(values, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}
