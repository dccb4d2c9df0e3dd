#pragma once
// The number checks of the grid's in-place editor and the characters it
// lets through, kept apart from the widget so they can be driven with any
// text. Qt Core only.

#include "ui/grid/grid_types.h"

#include <QString>

struct InPlaceEditVerdict {
    enum Kind {
        Restore,  // the last valid text goes back
        Replace,  // text below becomes the text (and the last valid text)
        Keep,     // the text stands as typed
    };
    Kind kind = Keep;
    QString text;
    bool selectAll = false;
    // The owner is asked whether the (possibly replaced) text may stand.
    bool askOwner = false;
};

// The text after a change in numeric mode.
InPlaceEditVerdict CheckInPlaceEditNumber(const CellEditFormat& format, const QString& text);
// One typed character; numberStyle: the edit takes digits only.
bool InPlaceEditCharPasses(const CellEditFormat& format, QChar c);
