/*
 * Checks that a search made through the bar store sees the formula catalogue as it stands at that
 * moment: after records are added, one of them a second time under the same name, and again after
 * the catalogue is cleared.
 */
#include "data/market_stores.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_catalogue.h"

#include <gtest/gtest.h>

namespace {
std::unique_ptr<CFormularContent> Record(const char* name, const char* description)
{
    auto r = std::make_unique<CFormularContent>();
    r->name = QString::fromUtf8(name);
    r->description = QString::fromUtf8(description);
    return r;
}
}  // namespace

TEST(FormulaCatalogueBarStore, SearchSeesWhatTheCatalogueHolds)
{
    formula::RegisterBarStoreFormulas();
    formula::FormulaCatalogue& catalogue = formula::GetFormulaCatalogue();
    catalogue.Clear();
    catalogue.AddFormular(Record("MACD", "moving average convergence"));
    catalogue.AddFormular(Record("MA", "moving average"));
    catalogue.AddFormular(Record("MACD", "replaced"));

    std::vector<FormulaNameText> found;
    EXPECT_TRUE(GetData()->KLineData().SearchFormulars(QStringLiteral("MA"), found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, QStringLiteral("MA"));  // list order: the replaced record went last
    EXPECT_EQ(found[1].description, QStringLiteral("replaced"));

    catalogue.Clear();
    // Drops the two earlier hits first, so that an empty vector below means no match whether the
    // search replaces the vector's contents or appends to them.
    found.clear();
    GetData()->KLineData().SearchFormulars(QStringLiteral("MA"), found);
    EXPECT_TRUE(found.empty());
    RegisterKLineFormulas(nullptr);
}
