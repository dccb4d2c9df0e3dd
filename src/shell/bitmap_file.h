#pragma once
// Uncompressed Windows BMP files of a picture: the 14-byte file header, the
// 40-byte BITMAPINFOHEADER, an optional colour table and the pixel rows
// bottom-up, each padded to 4 bytes, all little-endian. Written through a
// temporary file, so a failed write leaves the old file whole.
#include <QByteArray>
#include <QImage>
#include <QString>

// Bits per pixel of a display depth: <= 1 -> 1, <= 4 -> 4, <= 8 -> 8,
// <= 24 -> 24, else 32.
int BitmapBitsForDisplay(int displayBits);

// The file bytes at the bits of a display depth, with a colour table for 1,
// 4 and 8 bits; empty for an empty picture.
QByteArray EncodeBitmapFile(const QImage& picture, int displayBits);
// The same format without a colour table, always 24 bits: an indexed file
// without its table would not read back.
QByteArray EncodeBitmapFile2(const QImage& picture);

// Display depth: the primary screen's (32 without one). False when the
// picture is empty or the file cannot be written.
bool SaveBitmapFile(const QImage& picture, const QString& path, int displayBits = 0);
bool SaveBitmapFile2(const QImage& picture, const QString& path);
