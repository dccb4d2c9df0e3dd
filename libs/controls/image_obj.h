#pragma once
// An image strip: one picture file (or PNG resource) cut into a number of
// equal images (states) laid one below the other (direction 1) or side by
// side (any other direction), drawn one state at a time into a rectangle
// with its transparency.

#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"

#include <QImage>
#include <QString>

class QPainter;

class CImageObj {
public:
    // Loads the file as a strip of count images. type names the format
    // ("png"); an empty type lets the contents decide. FALSE (and an empty
    // strip) when the file is missing or unreadable or count < 1.
    bool SetImage(const QString& path, int count, int direction, const QString& type = QStringLiteral("png"));
    // The same from a PNG resource of the installation.
    bool SetImage(int pngResourceId, int count, int direction, const QString& type = QStringLiteral("png"));
    // Takes an image already in memory.
    bool SetImage(const QImage& image, int count, int direction);

    // Draws state index (0 = first) stretched into rect, alpha-blended.
    // Nothing for an empty strip or an index outside the strip.
    void DrawPng(paint::Dc* dc, const paint::Rect& rect, int index) const;
    void DrawPng(QPainter* painter, const paint::Rect& rect, int index) const;

    void Release();

    bool IsEmpty() const { return image_.isNull(); }
    int Count() const { return image_.isNull() ? 0 : count_; }
    bool Vertical() const { return vertical_; }
    // Size of one state.
    int ImageWidth() const;
    int ImageHeight() const;
    // The source rectangle of a state inside the picture.
    QRect StateRect(int index) const;

private:
    QImage image_;
    int count_ = 0;
    bool vertical_ = true;
};
