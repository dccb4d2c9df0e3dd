#pragma once
// The plain OK and Cancel of the folder's unskinned dialogs: OK is the
// default button (its click is the caller's), Cancel rejects the dialog.
// UI thread only.

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

struct PlainDialogButtons {
    QPushButton* ok = nullptr;      // object name "ok"
    QPushButton* cancel = nullptr;  // object name "cancel"
};

PlainDialogButtons MakePlainDialogButtons(QDialog* dialog, const QString& okText, const QString& cancelText);
// A row of a stretch, OK and Cancel.
QHBoxLayout* PlainButtonRow(const PlainDialogButtons& buttons);
