#pragma once
// The "--out DIR" argument of the picture gallery tools.

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// The folder after --out; empty, with the usage line printed, when none is given.
inline QString GalleryOutDir(const char* usage)
{
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--out"))
            return args[i + 1];
    std::fprintf(stderr, "usage: %s\n", usage);
    return {};
}
