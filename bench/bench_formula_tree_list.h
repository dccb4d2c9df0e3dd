#pragma once
// 1,000 indicator formulas in 30 categories, every tenth a favourite, added
// to the formula list with their categories: what the formula tree and the
// formula manager benchmarks fill from. The caller clears the list.
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_categories.h"

#include <QString>

constexpr int kTreeBenchFormulas = 1000, kTreeBenchCategories = 30;

inline void AddTreeBenchFormulas()
{
    for (int i = 0; i < kTreeBenchFormulas; ++i) {
        auto record = CFormularContent::CreateObject();
        record->name = QStringLiteral("F%1").arg((i * 7919) % kTreeBenchFormulas, 4, 10, QLatin1Char('0'));
        record->description = QStringLiteral("指标 %1").arg(i);
        record->category = QStringLiteral("分类%1").arg(i % kTreeBenchCategories, 2, 10, QLatin1Char('0'));
        record->fixed.showInKLineStrip = i % 10 == 0 ? 1 : 0;
        formula::AddFormularCategory(record->category, 0);
        formula::RegisterBarStoreFormulas().AddFormular(record);
    }
}
