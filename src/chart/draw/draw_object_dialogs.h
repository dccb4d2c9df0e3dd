#pragma once
// The dialogs a drawing manager opens for one object: the text of the text
// tool and the properties of a drawn object. They only move values in and
// out; the managers read and write the objects and their files. The
// dialogs' subsystem registers the real ones at start-up; until then both
// answer "cancelled". UI thread only.

#include "app/config/config.h"  // LogFontRecord
#include "platform/colorref.h"

#include <QString>

#include <cstdint>

class QWidget;

// What the text dialog starts from and, after OK, what the user chose.
struct DrawTextDialogValues {
    QString text;
    LogFontRecord font;
    COLORREF colour = 0x0000FF;
};

// What the properties dialog edits. Times are seconds since 1970 (0: none);
// the period kind is the K-line period code, 16 for the time-sharing chart
// and -1 for the tick chart.
struct DrawPropertiesDialogValues {
    int tool = 0;
    int64_t beginTime = 0;
    double beginPrice = 0.0;
    int64_t endTime = 0;
    double endPrice = 0.0;
    COLORREF colour = 0;
    int periodKind = 0;
};

class IDrawObjectDialogs {
public:
    virtual ~IDrawObjectDialogs() = default;
    // True after OK, with `values` changed to what the user chose.
    virtual bool InputText(QWidget* owner, DrawTextDialogValues& values) = 0;
    virtual bool EditProperties(QWidget* owner, DrawPropertiesDialogValues& values) = 0;
};

// Null unregisters; the dialogs must outlive their use.
void RegisterDrawObjectDialogs(IDrawObjectDialogs* dialogs);
// The registered dialogs, or false (cancelled) when none are registered.
bool RunDrawTextDialog(QWidget* owner, DrawTextDialogValues& values);
bool RunDrawPropertiesDialog(QWidget* owner, DrawPropertiesDialogValues& values);
