/*
 * Opens the order window for a requested product and passes quotes on to it. The window is created
 * by the first lookup that succeeds and reused afterwards, so each opening clears the previous
 * cycle, mode and page before loading the product. Quotes that come before then are dropped.
 */
#include "orders/gui/order_dialog_host.h"

#include "data/price_format.h"
#include "trade/store/interface_symbol.h"

OrderDialogHost::OrderDialogHost() = default;
OrderDialogHost::~OrderDialogHost() = default;

bool OrderDialogHost::Open(const OrderDialogParams& params)
{
    const QMR7_DATA_SYMBOL* symbol = nullptr;
    // The first enabled record matching either key wins; with an empty name and a zero code
    // nothing matches.
    for (const auto& [id, record] : GetInterfaceSymbol()->Records()) {
        const bool byName = !params.symbolName.isEmpty() && record->Name == params.symbolName;
        const bool byCode = params.codeId != 0 && record->Source == CodeIdToString(params.codeId);
        if (record->Enable == 1 && (byName || byCode)) {
            symbol = record.get();
            break;
        }
    }
    if (!symbol)
        return false;
    if (!dialog_) {
        OrderDialogServices services;
        services.subscription = &subscription_;
        dialog_ = std::make_unique<CDlgOdd>(services);
    }
    CDlgOdd& dlg = *dialog_;
    // A request in flight keeps its inputs: the new parameters are ignored, yet the result is
    // true.
    if (dlg.Ticket().requestState == OrderRequestState::Submitting) {
        dlg.raise();
        return true;
    }
    dlg.Cycle().Reset();
    dlg.LayoutForState(kCycleIdle);
    dlg.SetModify(false, 0);
    dlg.SetPage(OrderPage::Market);
    dlg.LoadProduct(*symbol);
    // Follows LoadProduct, which rewrites the edits' texts; 0.1 becomes "0.10".
    if (params.lots > 0)
        dlg.Edit(OrderEdit::Lots)->setText(QString::number(params.lots, 'f', 2));
    // Side 2 sells; every other value, 0 included, buys.
    dlg.OnWindowMessage({params.side == 2 ? CDlgOdd::kMsgSell : CDlgOdd::kMsgBuy, 0, 0, nullptr});
    dlg.UpdateWindowTitle();
    dlg.UpdateControls();
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    return true;
}

void OrderDialogHost::OnMarketData(const ProductQuote& quote)
{
    if (dialog_)
        dialog_->OnMarketData(quote);
}

bool OrderDialogHost::IsVisible() const { return dialog_ && dialog_->isVisible(); }
