#pragma once
// The tile host's pictures for the quote gallery: per skin, a host of
// 850 x 600 with 10 placeholder tiles beside one with 40 tiles scrolled down
// by two rows, its bar shown. Writes DIR/tile-host-<skin>.png; returns the
// number of pictures that could not be written.

#include <QString>

int WriteTileHostPictures(const QString& dir);
