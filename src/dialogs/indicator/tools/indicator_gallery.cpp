// The indicator gallery: the dialogs of the indicator and chart dialogs rendered
// offscreen to DIR/<skin>/<language>/<page>.png from fixtures.
#include "dialogs/indicator/tools/indicator_gallery.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include "app/config/config.h"
#include "platform/app_paths.h"
#include "ui/tools/gallery_out_dir.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

// Renders the indicator dialogs to picture files for each chosen pair of skin and language.
// RunIndicatorGallery() reads the choices, switches to a temporary data folder, then applies each
// pair before it builds a context and runs the page functions. They all write through one shared
// saver, so its counts cover the whole run.
void IndicatorGalleryContext::Save(const QImage& image, const QString& page) const
{
    (*save)(image, QDir(dir).filePath(page + QStringLiteral(".png")));
}

namespace {

void Apply(int skin, int lang)
{
    ApplyGallerySkinAndLanguage(skin, lang);
    GetConfig()->m_nNameDisplay = lang;
}

}  // namespace

int RunIndicatorGallery()
{
    const char* usage = "trader-gallery --only indicator --out DIR [--skin 0|1] [--lang zh_CN|zh_TW|en]";
    const QString out = GalleryOutDir(usage);
    if (out.isEmpty())
        return 2;
    const std::vector<int> skins = GalleryChoice("--skin", kGallerySkinNames, kGallerySkinCount);
    const std::vector<int> langs = GalleryChoice("--lang", kGalleryLangNames, kGalleryLangCount);
    if (skins.empty() || langs.empty()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    // Must live until the pages are done, because QTemporaryDir deletes its folder when destroyed.
    // The slash is added since path() does not end in one.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GetConfig()->SetCurrentUser(QStringLiteral("gallery"), QString(), 0);

    GalleryPictureSaver save;
    for (int skin : skins) {
        for (int lang : langs) {
            Apply(skin, lang);
            IndicatorGalleryContext context;
            context.dir = GallerySkinLanguageDir(out, skin, lang);
            context.skin = skin;
            context.lang = lang;
            context.save = &save;
            QDir().mkpath(context.dir);
            // The strip settings page runs last and leaves the formula catalogue empty; the
            // editor, tree and manager pages add and remove their formulas themselves.
            RenderPalettePages(context);
            RenderDrawObjectDialogPages(context);
            RenderChartSettingPages(context);
            RenderFormulaDialogPages(context);
            RenderFormulaSourcePages(context);
            RenderFormulaEditorPages(context);
            RenderFormulaTreePages(context);
            RenderFormulaManagerPages(context);
            RenderStripSettingsPages(context);
        }
    }
    std::printf("trader-gallery indicator: %d pictures written, %d failed\n", save.written, save.failed);
    // A single failed picture gives exit code 1, while 2 is kept for a bad command line.
    return save.failed ? 1 : 0;
}
