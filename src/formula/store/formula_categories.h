#pragma once
// The sorted lists of formula category names, one per formula kind (0 to 3).
// Kind 0 starts with the "all" entry and is rebuilt from the formulas.

#include <QString>
#include <QStringList>

namespace formula {

constexpr int kFormulaKindCount = 4;

void AddFormularCategory(const QString& name, int kind);
void RemoveFormularCategory(const QString& name, int kind);
// Copies the current language's texts into the plain fields of every formula
// of the catalogue and rebuilds kind 0.
void RefreshFormularCategories();
// Empties kind 0 and puts the "all" entry in it.
void ResetFormularCategoryList();

QStringList FormularCategories(int kind);

// The UI language index (0 simplified Chinese, 1 traditional, 2 English)
// whose texts RefreshFormularCategories takes.
int FormulaLanguageIndex();
void SetFormulaLanguageIndexForTesting(int index);  // -1 restores

}  // namespace formula
