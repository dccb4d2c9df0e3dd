#pragma once
// The colour, font and file choices every dialog of this folder asks the
// user for. Each goes through one replaceable service, so tests and the
// gallery answer with scripted values and never open a modal dialog.
// UI thread only.

#include "app/config/config.h"  // LogFontRecord
#include "platform/colorref.h"

#include <QString>

class QWidget;

class ICommonDialogs {
public:
    virtual ~ICommonDialogs() = default;
    // True after OK with `colour` the choice; Cancel leaves it as it was.
    virtual bool PickColour(QWidget* owner, COLORREF& colour) = 0;
    // Face, size, weight, italic, underline, strike-out and colour in one
    // dialog; True after OK with both changed, Cancel leaves both.
    virtual bool PickFontAndColour(QWidget* owner, LogFontRecord& font, COLORREF& colour) = 0;
    // The chosen path, empty after Cancel. `filter` as Qt's name filters
    // ("Formulas (*.xj)"); the save picker asks nothing about overwriting.
    virtual QString PickOpenFile(QWidget* owner, const QString& title, const QString& filter,
                                 const QString& startFolder, const QString& initialName) = 0;
    virtual QString PickSaveFile(QWidget* owner, const QString& title, const QString& filter,
                                 const QString& startFolder, const QString& initialName) = 0;
};

// Null restores the real dialogs; the replacement must outlive its use.
void SetCommonDialogsForTesting(ICommonDialogs* dialogs);

bool PickColour(QWidget* owner, COLORREF& colour);
bool PickFontAndColour(QWidget* owner, LogFontRecord& font, COLORREF& colour);
QString PickOpenFile(QWidget* owner, const QString& title, const QString& filter, const QString& startFolder,
                     const QString& initialName = QString());
QString PickSaveFile(QWidget* owner, const QString& title, const QString& filter, const QString& startFolder,
                     const QString& initialName = QString());
