#pragma once
// The pages of the indicator gallery: each dialog file of the folder has one
// function that renders its windows into the context's folder.

#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QString>
#include <QStringList>

struct IndicatorGalleryContext {
    QString dir;  // DIR/<skin>/<language>
    int skin = 0;  // 0 dark, 1 light
    int lang = 0;  // 0 zh_CN, 1 zh_TW, 2 en
    GalleryPictureSaver* save = nullptr;

    void Save(const QImage& image, const QString& page) const;
};

// The drawing-tool palette.
void RenderPalettePages(const IndicatorGalleryContext& context);
// The drawn-object properties dialog and the text dialog.
void RenderDrawObjectDialogPages(const IndicatorGalleryContext& context);
// The indicator parameters, period order, custom period and reference lines.
void RenderChartSettingPages(const IndicatorGalleryContext& context);
// The usable-periods, password, text viewer and insert-function dialogs.
void RenderFormulaDialogPages(const IndicatorGalleryContext& context);
// The formula source control: coloured, with its edit menu, with a tip.
void RenderFormulaSourcePages(const IndicatorGalleryContext& context);
// The formula editor: MACD, a failed test, and the second template.
void RenderFormulaEditorPages(const IndicatorGalleryContext& context);
// The formula tree in its four views, the export dialog and the
// formula-exists prompt.
void RenderFormulaTreePages(const IndicatorGalleryContext& context);
// The formula manager in its three modes.
void RenderFormulaManagerPages(const IndicatorGalleryContext& context);

// The pages' formula list: built-in and own formulas, favourites on both
// panes, one without a category and one protected; the names added.
QStringList AddGalleryFormulas(bool english);
void RemoveGalleryFormulas(const QStringList& names);

// The indicator strip's settings on its favourites and on its own formulas.
void RenderStripSettingsPages(const IndicatorGalleryContext& context);
