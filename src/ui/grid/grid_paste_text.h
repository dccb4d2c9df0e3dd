#pragma once
// Splitting pasted text into the grid's cells: lines at "\n", fields at a
// tab or a comma ("1,234.5" gives two fields), every field trimmed. Text
// from outside may be of any size and shape. Qt Core only.

#include <QString>
#include <QStringList>

#include <vector>

// One list of fields per line. A single line end closing the text ends the
// last line rather than opening an empty one.
std::vector<QStringList> SplitPastedText(const QString& text);
