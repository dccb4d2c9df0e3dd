#pragma once
// Saves the gallery tools' pictures, counting what was written and what
// could not be.

#include <QImage>
#include <QString>

#include <cstdio>

struct GalleryPictureSaver {
    int written = 0;
    int failed = 0;

    void operator()(const QImage& image, const QString& path)
    {
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failed;
        } else {
            ++written;
        }
    }
};
