#pragma once
// The searches the keyboard wizard runs besides the hot keys: formulas and
// products by typed text, and the trade side's rules for a product. Later
// subsystems provide them and the program registers them at start-up;
// until then the wizard finds only hot keys. Qt Core only, so the model
// code can provide them.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct KBWizardFormula {
    QString name;
    QString description;
};

struct KBWizardProduct {
    QString code;
    QString name;
    int32_t codeId = 0;
};

// What the trade side says of a product: no rule, or its rule allows or forbids it.
enum class KBWizardProductRule { NoRule, Allowed, NotAllowed };

using KBWizardFormulaSearch = std::function<void(const QString& text, std::vector<KBWizardFormula>& out)>;
using KBWizardProductSearch = std::function<void(const QString& text, std::vector<KBWizardProduct>& out)>;
using KBWizardProductRules = std::function<KBWizardProductRule(const KBWizardProduct& product)>;

void SetKBWizardFormulaSearch(KBWizardFormulaSearch search);
void SetKBWizardProductSearch(KBWizardProductSearch search);
void SetKBWizardProductRules(KBWizardProductRules rules);
