#pragma once
// The quick-trade tiles' pictures for the quote gallery: per skin and
// language (zh_CN, en), eight fixture tiles: rising, falling, flat and a
// closed product, in one-click mode (top row, the first selected) and with
// the order dialog (bottom row). Writes DIR/tiles-<skin>-<language>.png;
// returns the number of pictures that could not be written. The fixture
// products are added to the trade store for the run and removed after.

#include <QString>

int WriteTilePictures(const QString& dir);
