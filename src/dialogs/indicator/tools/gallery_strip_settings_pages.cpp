// The indicator strip's settings in both modes from a small formula list:
// built-in formulas (some favourites), own formulas (some in the own set),
// one with a description long enough to scroll sideways; in the favourites
// mode a search has picked a row, in the own-formula mode two rows are
// selected.
#include "dialogs/indicator/indicator_strip_settings.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_catalogue.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Renders the strip settings dialog in its favourites and own-formulas modes from a list of its
// own. The page empties the shared formula catalogue, fills it from the table, draws both dialogs
// and empties it again. Whatever formulas were there before are lost, so a page that needs its own
// must add them itself.
struct StripGalleryFormula {
    const char* name;
    const char* category;
    const char* categoryEn;
    const char* description;
    const char* descriptionEn;
    bool builtIn, favourite, ownSet;
};

// Of the four own formulas, MYCROSS and MYWAVE are in the own set, MYTREND is a favourite only,
// and MYBAND is neither.
constexpr StripGalleryFormula kStripGalleryFormulas[] = {
    {"MA", "均线型", "Averages", "均线", "Moving averages", true, true, false},
    {"MACD", "趋势型", "Trend", "平滑异同平均线", "Convergence divergence", true, true, false},
    {"KDJ", "超买超卖型", "Oscillators", "随机指标", "Stochastic", true, true, false},
    {"RSI", "超买超卖型", "Oscillators", "相对强弱指标", "Relative strength", true, false, false},
    {"BOLL", "路径型", "Bands", "布林线", "Bollinger bands", true, false, false},
    {"DMA", "趋势型", "Trend", "平均差", "Difference of averages", true, false, false},
    {"WR", "超买超卖型", "Oscillators", "威廉指标", "Williams %R", true, false, false},
    {"VOL", "成交量型", "Volume", "成交量", "Volume", true, true, false},
    {"CCI", "超买超卖型", "Oscillators", "顺势指标", "Commodity channel index", true, false, false},
    {"MYCROSS", "自编", "Mine", "均线交叉", "Averages crossing", false, false, true},
    {"MYTREND", "", "", "趋势线", "Trend line", false, true, false},
    {"MYBAND", "自编", "Mine", "通道", "Channel", false, false, false},
    {"MYWAVE", "自编", "Mine", "波段高低点与成交量背离的长说明文字", "Swing highs and lows against volume, a long text",
     false, false, true},
};

void AddStripGalleryFormulas(bool english)
{
    for (const StripGalleryFormula& f : kStripGalleryFormulas) {
        auto record = CFormularContent::CreateObject();
        record->name = QLatin1String(f.name);
        record->category = QString::fromUtf8(english ? f.categoryEn : f.category);
        record->description = QString::fromUtf8(english ? f.descriptionEn : f.description);
        record->fixed.isSystem = f.builtIn ? 1 : 0;
        record->fixed.showInKLineStrip = f.favourite ? 1 : 0;
        // The own set has a flag separate from the favourite one above, so a formula can be in
        // either, both or neither.
        record->SetIntradayStripFlag(f.ownSet ? 1 : 0);
        auto copy = CFormularContent::CreateObject();
        // Copied once all the fields are set; a field assigned to the record after this line would
        // be missing from the copy. The store receives two separate objects, one through each add
        // call.
        copy->Copy(record.get());
        formula::RegisterBarStoreFormulas().AddFormular(record);
        formula::RegisterBarStoreFormulas().AddFormularCopy(copy);
    }
}

QImage StripSettingsPicture(CDlgZhibiaoSetting& dialog)
{
    // Callers set the search or the selection first, so the window is already in its final state
    // when it is shown and grabbed.
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    QCoreApplication::processEvents();
    return FramedDialogPicture(dialog);
}

}  // namespace

void RenderStripSettingsPages(const IndicatorGalleryContext& context)
{
    // The list shows only this page's formulas.
    formula::GetFormulaCatalogue().Clear();
    AddStripGalleryFormulas(context.lang == 2);
    {
        CDlgZhibiaoSetting dialog(CDlgZhibiaoSetting::kFavouritesMode);
        dialog.m_pSearch->setText(QStringLiteral("rsi"));
        // Called directly, as nobody types or clicks here. The text is aimed at RSI, a built-in
        // formula that is not a favourite.
        dialog.OnSearch();
        context.Save(StripSettingsPicture(dialog), QStringLiteral("strip-settings-favourites"));
    }
    {
        CDlgZhibiaoSetting dialog(CDlgZhibiaoSetting::kOwnFormulasMode);
        // Selects every row of the not-shown list. With this table the own formulas outside the
        // own set are MYTREND and MYBAND.
        for (int i = 0; i < dialog.m_pNotShown->count(); ++i)
            dialog.m_pNotShown->item(i)->setSelected(true);
        context.Save(StripSettingsPicture(dialog), QStringLiteral("strip-settings-own"));
    }
    // Both dialogs are destroyed by now, and the next skin and language pass starts from an empty
    // catalogue.
    formula::GetFormulaCatalogue().Clear();
}
