// The chart setting dialogs from fixtures: the indicator parameters of a
// two- and an eight-parameter formula on a K-line and a time-sharing chart,
// the period cycle order with the next-period key, the custom period and the
// reference lines of a product without trade status. Each picture carries a
// strip with the window title above the dialog body.
#include "dialogs/indicator/custom_period_dialog.h"
#include "dialogs/indicator/indicator_param_dialog.h"
#include "dialogs/indicator/period_order_dialog.h"
#include "dialogs/indicator/reference_line_dialog.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include "app/config/config.h"
#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_steps.h"
#include "app/hotkeys/hot_key_table.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"

#include <QListWidget>

#include <memory>

namespace {

// A formula of the list with `count` parameters, defaults 5, 10, 15 ... and
// a per-period table whose 15-minute column differs.
void AddGalleryFormula(const QString& name, int count)
{
    static const char* const kNames[] = {"N", "M1", "M2", "SHORT", "LONG", "MID", "P1", "P2"};
    auto record = std::make_unique<CFormularContent>();
    record->name = name;
    record->fixed.paramCount = static_cast<uint8_t>(count);
    for (int n = 0; n < count; ++n) {
        record->paramNames[n] = QLatin1String(kNames[n]);
        record->fixed.paramMin[n] = 1;
        record->fixed.paramMax[n] = 250;
        record->fixed.paramDefault[n] = static_cast<float>(5 * (n + 1));
    }
    record->InitPeriodParams();
    for (int n = 0; n < count; ++n)
        record->periodParams[static_cast<size_t>(n)].values[3] = 2.5f + static_cast<float>(n);
    formula::RegisterBarStoreFormulas().AddFormular(record);
}

}  // namespace

void RenderChartSettingPages(const IndicatorGalleryContext& context)
{
    AddGalleryFormula(QStringLiteral("KDJ"), 2);
    AddGalleryFormula(QStringLiteral("GALLERY8"), 8);
    struct ParamPage {
        const char* formula;
        int mode;
        int period;
        const char* page;
    };
    const ParamPage pages[] = {
        {"KDJ", 0, 2, "params-kline-2"},
        {"GALLERY8", 0, 37, "params-kline-8"},
        {"KDJ", 1, 2, "params-intraday-2"},
        {"GALLERY8", 1, 2, "params-intraday-8"},
    };
    for (const ParamPage& p : pages) {
        CKlineDlgChangeIndexParam dialog(QLatin1String(p.formula), p.mode, p.period);
        context.Save(FramedDialogPicture(dialog), QLatin1String(p.page));
    }

    CConfig* config = GetConfig();
    const std::vector<PeriodOrderItem> savedOrder = config->m_periodOrder;
    const std::vector<HotKeyItem> savedKeys = config->m_hotKeys;
    config->m_periodOrder = DefaultPeriodOrder();
    for (PeriodOrderItem& item : config->m_periodOrder)
        item.name = PeriodName(item.code);
    HotKeyItem next;
    next.function = 34;
    SetHotKeyText(next, QStringLiteral("CTRL+RIGHT"));
    config->m_hotKeys = {next};
    {
        CDlgZhouQiCiXu order;
        order.m_pList->setCurrentRow(3);
        context.Save(FramedDialogPicture(order), QStringLiteral("period-order"));
    }
    config->m_periodOrder = savedOrder;
    config->m_hotKeys = savedKeys;

    CRenYiZhouqi custom;
    context.Save(FramedDialogPicture(custom), QStringLiteral("custom-period"));

    CReferenceLineDlg lines(0, {2035.5f, 2050.125f, 0.0f});
    context.Save(FramedDialogPicture(lines), QStringLiteral("reference-lines"));
}
