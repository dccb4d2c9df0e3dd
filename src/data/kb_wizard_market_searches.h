#pragma once
// The market data's answers to the keyboard wizard: formulas whose name
// holds the text (at most 50, in name order) and products whose name, code
// or pinyin initials match it.

#include "ui/controls/kb_wizard_searches.h"

void FindWizardFormulas(const QString& text, std::vector<KBWizardFormula>& out);
void FindWizardProducts(const QString& text, std::vector<KBWizardProduct>& out);
