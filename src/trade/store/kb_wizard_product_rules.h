#pragma once
// The trade side's answer to the keyboard wizard: whether a product's rules
// allow it (a product without rules is listed as well).

#include "ui/controls/kb_wizard_searches.h"

KBWizardProductRule WizardProductRule(const KBWizardProduct& product);
