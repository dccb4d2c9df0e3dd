/*
 * Fills the keyboard wizard's lists from the formula and product searches, replacing what out
 * held.
 */
#include "data/kb_wizard_market_searches.h"

#include "data/market_stores.h"

#include <algorithm>
#include <map>

void FindWizardFormulas(const QString& text, std::vector<KBWizardFormula>& out)
{
    out.clear();
    std::vector<FormulaNameText> found;
    GetData()->KLineData().SearchFormulars(text, found);
    // Stable, so formulas of equal name keep the order the search gave.
    std::stable_sort(found.begin(), found.end(),
                     [](const FormulaNameText& a, const FormulaNameText& b) { return a.name < b.name; });
    for (const FormulaNameText& f : found)
        out.push_back({f.name, f.description});
}

void FindWizardProducts(const QString& text, std::vector<KBWizardProduct>& out)
{
    out.clear();
    std::multimap<int, SymbolInfo> found;
    GetData()->Dict().SearchSymbols(text, found);
    // The multimap yields products by ascending rank, equal ranks in insertion order.
    for (const auto& [rank, s] : found)
        out.push_back({s.code, s.name, s.codeId});
}
