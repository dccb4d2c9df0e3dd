#pragma once
// A formula list of `count` system formulas over four categories, a third
// of them on the price pane, every second one in the K-line strip: what the
// indicator menus are built from in the benchmarks.
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"

#include <QString>

inline void FillBenchFormulas(int count)
{
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    formulas.ClearFormulars();
    const QString categories[] = {QStringLiteral("均线型"), QStringLiteral("趋势型"), QStringLiteral("能量型"),
                                  QStringLiteral("超买超卖型")};
    for (int i = 0; i < count; ++i) {
        auto f = CFormularContent::CreateObject();
        f->name = QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        f->description = QStringLiteral("formula %1").arg(i);
        f->category = categories[i % 4];
        f->fixed.drawOnMainChart = uint8_t(i % 3 == 0);
        f->fixed.showInKLineStrip = i % 2;
        f->fixed.isSystem = 1;
        formulas.AddFormular(f);
    }
}
