/*
 * Keeps one list of category names per formula kind and switches the formulas' plain texts to the
 * UI language. A refresh resets list 0, walks the catalogue's records and passes each category on
 * to AddFormularCategory. The lists are process-wide and have no lock, so callers must not change
 * them from two threads at once.
 */
#include "formula/store/formula_categories.h"

#include "app/lang/lang_public.h"
#include "formula/formula_texts.h"
#include "formula/store/formula_catalogue.h"

#include <array>

namespace formula {

namespace {

constexpr int kAllCategoryTextId = 4660;
int g_languageOverride = -1;

std::array<QStringList, kFormulaKindCount>& Lists()
{
    static std::array<QStringList, kFormulaKindCount> lists;
    return lists;
}

bool ValidKind(int kind)
{
    return kind >= 0 && kind < kFormulaKindCount;
}

}  // namespace

void AddFormularCategory(const QString& name, int kind)
{
    if (name.isEmpty() || !ValidKind(kind))
        return;
    QStringList& list = Lists()[static_cast<size_t>(kind)];
    if (list.contains(name, Qt::CaseSensitive))
        return;
    // Inserts before the first greater name, so a sorted list stays sorted: C into B, D goes to
    // index 1. Case counts, so "Z" comes before "a".
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (QString::compare(list[i], name, Qt::CaseSensitive) > 0) {
            list.insert(i, name);
            return;
        }
    }
    list.append(name);
}

void RemoveFormularCategory(const QString& name, int kind)
{
    if (name.isEmpty() || !ValidKind(kind))
        return;
    // One removal is enough because AddFormularCategory refuses duplicates; an absent name changes
    // nothing.
    Lists()[static_cast<size_t>(kind)].removeOne(name);
}

void ResetFormularCategoryList()
{
    QStringList& list = Lists()[0];
    list.clear();
    list.append(FormulaText(kAllCategoryTextId));
}

void RefreshFormularCategories()
{
    ResetFormularCategoryList();
    const int lang = FormulaLanguageIndex();
    // A snapshot, not ForEach, so the catalogue's lock is free during the loop; the records must
    // stay in the catalogue until it ends.
    for (CFormularContent* f : GetFormulaCatalogue().Snapshot()) {
        // A record from an old-format file has no language copies: its plain
        // texts are all it has, so an empty copy does not wipe them.
        const auto take = [](QString& plain, const QString& byLang) {
            if (!byLang.isEmpty())
                plain = byLang;
        };
        take(f->description, f->descriptionByLang[lang]);
        take(f->secondText, f->secondTextByLang[lang]);
        take(f->annotation, f->annotationByLang[lang]);
        take(f->category, f->categoryByLang[lang]);
        // Comes after the category is taken, so the list gets the name in the current language.
        // Empty and repeated names are dropped by the call.
        AddFormularCategory(f->category, 0);
    }
}

int FormulaLanguageIndex()
{
    // The override is returned without the range check below, so a test must pass a valid index.
    if (g_languageOverride >= 0)
        return g_languageOverride;
    return (g_nLangIndex >= 0 && g_nLangIndex < kFormulaLanguageCount) ? g_nLangIndex : 0;
}

void SetFormulaLanguageIndexForTesting(int index)
{
    g_languageOverride = index;
}

QStringList FormularCategories(int kind)
{
    return ValidKind(kind) ? Lists()[static_cast<size_t>(kind)] : QStringList();
}

}  // namespace formula
