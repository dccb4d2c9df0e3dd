#pragma once
// Fonts by the face names the windows ask for ("宋体", "Arial", "Microsoft
// Sans Serif", ...), mapped through a substitution table to installed
// families. Han characters always resolve to the simplified-Chinese family:
// with only the CJK collection installed, an unnamed fallback picks its
// Japanese variant.

#include <QFont>
#include <QString>
#include <QStringList>

namespace paint {

// The installed families, in fallback order, for a face name the program
// uses; unknown faces get the sans-serif list.
QStringList FamiliesForFace(const QString& windowsFace);

// A font like one made with the given face, height, weight (100..900) and
// underline. height > 0 is the cell height in pixels (ascent + descent),
// height < 0 the character (em) height, 0 a default of 12 pixels.
QFont MakeFont(const QString& windowsFace, int height, int weight = 400, bool underline = false,
               bool italic = false);

}  // namespace paint
