#pragma once
// The one conversion between the stored font record (a LOGFONT as kept in
// the configuration blobs and handed to grids) and the QFont that paints it.

#include "app/config/config.h"

#include <QFont>
#include <QString>

// A record as the windows create their fonts: face, height (> 0 cell height,
// < 0 character height), weight, charset; the rest at their defaults.
LogFontRecord MakeLogFont(const QString& face, int height, int weight = 400, uint8_t charSet = 136);

// The font the record describes, through the face substitution table.
QFont FontFromLogFont(const LogFontRecord& record);

// The record's face name.
QString LogFontFace(const LogFontRecord& record);
