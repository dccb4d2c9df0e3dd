/*
 * Looks the product up by code id and gives ApplyProductRules its entry, or null when unknown;
 * status.allowed counts only if that call reports a rule.
 */
#include "trade/store/kb_wizard_product_rules.h"

#include "data/market_stores.h"
#include "trade/store/trade_data.h"

KBWizardProductRule WizardProductRule(const KBWizardProduct& product)
{
    ProductTradeStatus status;
    SymbolInfo entry;
    const bool known = GetTradeData()->LookupSymbolInfo(product.codeId, entry);
    if (!ApplyProductRules(&status, known ? &entry : nullptr, product.code.toStdString()))
        return KBWizardProductRule::NoRule;
    return status.allowed ? KBWizardProductRule::Allowed : KBWizardProductRule::NotAllowed;
}
