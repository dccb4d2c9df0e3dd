#pragma once
// What the chart galleries share: every skin and language of the terminal
// (or those --skin and --lang name) set in turn, each written into
// OUT/<skin>/<language>/, and the offscreen host's picture saved with a
// count of what was written.

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "ui/tools/gallery_skin_language.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>

struct GalleryCount {
    int written = 0;
    int failed = 0;

    void Save(QWidget& host, const QString& path) { Save(host.grab().toImage(), path); }
    void Save(const QImage& picture, const QString& path)
    {
        if (picture.save(path)) {
            ++written;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failed;
        }
    }
    // Prints the count; the tool's exit code.
    int Report(const QString& out) const
    {
        std::printf("%d pictures in %s\n", written, qPrintable(out));
        return failed == 0 && written > 0 ? 0 : 1;
    }
};

// f(dir, skin, language) with the skin and language set and dir made.
template <typename F>
void ForEachGalleryLook(const QString& out, F&& f)
{
    for (const int skin : GallerySkins()) {
        for (const int lang : GalleryLanguages()) {
            GetColorManager()->m_nSkin = skin;
            GetConfig()->m_nSkin = skin;
            GetUserUsageHabit()->m_nTheme = skin;
            GetLangPublic()->SetLanguage(lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            f(dir, skin, lang);
        }
    }
}
