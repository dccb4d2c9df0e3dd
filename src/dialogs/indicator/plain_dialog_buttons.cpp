/*
 * Builds the OK and Cancel pair and the row that right-aligns them, so that dialogs share the same
 * object names, default button and cancel wiring.
 */
#include "dialogs/indicator/plain_dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

PlainDialogButtons MakePlainDialogButtons(QDialog* dialog, const QString& okText, const QString& cancelText)
{
    PlainDialogButtons buttons;
    buttons.ok = new QPushButton(okText, dialog);
    buttons.ok->setObjectName(QStringLiteral("ok"));
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(cancelText, dialog);
    buttons.cancel->setObjectName(QStringLiteral("cancel"));
    buttons.cancel->setAutoDefault(false);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

QHBoxLayout* PlainButtonRow(const PlainDialogButtons& buttons)
{
    // Made without a parent, so the caller has to add the row to a layout, which takes it over.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return row;
}
