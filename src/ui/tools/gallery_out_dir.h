#pragma once
// The arguments of the picture gallery tools: "--out DIR" and the like.

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// The value after an option ("--show NAME"); empty when it is not given.
inline QString GalleryArgument(const char* option)
{
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String(option))
            return args[i + 1];
    return {};
}

// The folder after --out; empty, with the usage line printed, when none is given.
inline QString GalleryOutDir(const char* usage)
{
    const QString out = GalleryArgument("--out");
    if (out.isEmpty())
        std::fprintf(stderr, "usage: %s\n", usage);
    return out;
}
