#include "chart/intraday/trade_disclaimer_dialog.h"

#include "app/lang/lang_public.h"
#include "chart/intraday/quick_trade_wnd.h"
#include "trade/hub/trading_module.h"

namespace {

// The module's OK/Cancel question. It has no check box, so the agreement
// is left as it is and the next step into a one-click mode asks again.
class QuestionDisclaimer : public ITradeDisclaimerDialog {
public:
    bool RunModal() override
    {
        return TradeModuleUi().ConfirmQuestion(LoadTextRes(CTradeWndEx::kTextDisclaimerQuestion),
                                               LoadTextRes(CTradeWndEx::kTextDisclaimerCaption));
    }
};

ITradeDisclaimerDialog* g_dialog = nullptr;

}  // namespace

ITradeDisclaimerDialog* TradeDisclaimerDialog()
{
    static QuestionDisclaimer standIn;
    return g_dialog ? g_dialog : &standIn;
}

void SetTradeDisclaimerDialog(ITradeDisclaimerDialog* dialog) { g_dialog = dialog; }
