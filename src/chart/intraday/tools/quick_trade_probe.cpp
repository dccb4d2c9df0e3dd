/*
 * Drives the quick-trade panel with synthetic input to send one buy order to a dealer, and turns
 * the outcome into an exit code. The quote store opens first, then the trading session, then the
 * panel goes onto an off-screen host and waits for a quote. Lots are typed into its edit and the
 * button is clicked; the panel's order call lands in ObservedOrders, which forwards it and keeps
 * the result. Positions and notices are recorded before the click, so the wait afterwards can tell
 * the dealer's answer from what was already there.
 */
#include "chart/intraday/tools/quick_trade_probe.h"

#include "app/config/user_usage_habit.h"
#include "chart/intraday/quick_orders.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "data/headless_store_session.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "libs/controls/trade_edit.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/store/trade_data.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdio>
#include <set>

namespace {

// The trading module's orders, remembering whether the one-click order left.
struct ObservedOrders : IQuickOrders {
    // The leading :: picks the free function; without it the call would find this member and
    // recurse.
    void OpenOrderDialog(int32_t codeId, int side, double value) override { ::OpenOrderDialog(codeId, side, value); }
    bool SendQuickMarketOrder(int32_t codeId, int side, int slippage, double lots) override
    {
        // Counted before forwarding, so a refused order still shows that the click arrived: calls
        // 1 with sent false is a refusal, calls 0 a click that reached no order.
        ++calls;
        sent = ::SendQuickMarketOrder(codeId, side, slippage, lots);
        return sent;
    }
    int calls = 0;
    bool sent = false;
};

void Mouse(QWidget* host, QEvent::Type type, QPoint at)
{
    // Qt's convention: a move names no changed button, and a release names the left button while
    // the held set is already empty. Only the press carries it in both.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), QPointF(host->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &e);
}

// Selects the edit's text and types over it, key by key.
void Type(QWidget* edit, const QString& text)
{
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(edit, &all);
    for (QChar c : text) {
        // The key code is 0 because the character travels in the event's text; "0.05" becomes four
        // press and release pairs.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
    }
}

}  // namespace

int RunQuickBuy(const QString& dealer, const QString& account, const QString& password, const QString& code,
                const QString& lots)
{
    // Checked before anything opens, so a missing login costs no store or connection.
    if (account.isEmpty() || password.isEmpty())
        return IntradayProbeFail(QStringLiteral("quick-buy needs --account and --password"));
    headless::StoreSession store;
    QString error;
    if (!store.Open(dealer, error))
        return IntradayProbeFail(error);
    SymbolInfo product;
    if (!headless::FindProduct(code, product))
        return IntradayProbeFail(QStringLiteral("no product %1 in the dictionary").arg(code));
    // Declared after the store and therefore destroyed before it, on the early returns too.
    ToolTradeSession trade;
    if (!trade.Open(dealer, account, password, error))
        return IntradayProbeFail(error);

    // One-click mode for this run only: nothing is saved.
    CTradeData* data = GetTradeData();
    const int keptMode = data->Settings().tradeMode;
    data->Settings().tradeMode = 1;
    GetUserUsageHabit()->m_bTradeDisclaimerAgreed = true;
    ObservedOrders orders;
    // The registered pointer is to a local, so each return from here on goes through finish, which
    // unregisters it and puts the trade mode back.
    SetQuickOrders(&orders);
    const auto finish = [&](int result) {
        SetQuickOrders(nullptr);
        data->Settings().tradeMode = keptMode;
        return result;
    };

    std::vector<std::unique_ptr<CVirtualWnd>> panes;  // outlive the host
    auto host = std::make_unique<CVirtualScreen>();
    host->resize(quick_trade_fixture::kQuickPanelWidth, quick_trade_fixture::kQuickPanelHeight);
    host->CreateLayer(0);
    CTradeWndEx* panel = quick_trade_fixture::AddPanel(
        *host, paint::Rect(0, 0, quick_trade_fixture::kQuickPanelWidth, quick_trade_fixture::kQuickPanelHeight), product.codeId, panes);
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->show();
    // The panel reads the store; the view's tick list subscribes the product.
    GetDataInterface()->SwitchSubscribedCode(0, product.codeId, false);
    // The condition itself feeds the panel: each check makes it read the store again, and the wait
    // ends once its own quote is valid with a buy price above 0.
    const bool quoted = headless::StoreSession::RunUntil(
        [&] {
            panel->UpdateData(product.codeId);
            return panel->m_quote.valid && panel->m_quote.F(quote_record::kBuy) > 0;
        },
        30000);
    if (!quoted || !panel->TradeSymbol())
        return finish(IntradayProbeFail(QStringLiteral("no quote or trade symbol of %1").arg(code)));

    Type(panel->m_pLotsEdit, lots);
    // Compared as exact text: if the edit drops or reformats a character, the run stops before the
    // click rather than ordering other lots than asked.
    if (panel->m_pLotsEdit->GetWindowTextW() != lots)
        return finish(IntradayProbeFail(QStringLiteral("the lots edit refuses %1").arg(lots)));
    // Ids are kept rather than a count, since one position closing while another opens would leave
    // the count unchanged.
    std::set<QString> before;
    for (const auto& [id, row] : data->PositionRows())
        before.insert(id);
    const size_t notices = trade.Hub()->notices().History().size();
    QCoreApplication::processEvents();
    // The button's centre in its own coordinates, mapped to the host's, because the mouse events
    // are sent to the host widget.
    const QPoint at = host->VirtualToHost(
        &panel->m_buyButton, QPoint(panel->m_buyButton.m_nWidth / 2, panel->m_buyButton.m_nHeight / 2));
    // The move comes first so that the pointer is over the button before the press, as with a real
    // mouse.
    Mouse(host.get(), QEvent::MouseMove, at);
    Mouse(host.get(), QEvent::MouseButtonPress, at);
    Mouse(host.get(), QEvent::MouseButtonRelease, at);
    // sendEvent delivers before it returns, so the count is already final here and needs no wait.
    if (orders.calls != 1)
        return finish(IntradayProbeFail(QStringLiteral("the buy button sent no order")));
    if (!orders.sent) {
        std::printf("quick buy %s %s: refused by the trading module\n", qPrintable(code), qPrintable(lots));
        return finish(1);
    }
    const auto opened = [&] {
        for (const auto& [id, row] : data->PositionRows())
            if (!before.count(id))
                return true;
        return false;
    };
    // Either a new position or a new notice ends the wait; the result is read from the state
    // below, not from the return value.
    headless::StoreSession::RunUntil(
        [&] { return opened() || trade.Hub()->notices().History().size() > notices; }, 15000);
    // Tested before the notices, so a position that arrives together with a notice still counts as
    // sent.
    if (opened()) {
        std::printf("quick buy %s %s: sent\n", qPrintable(code), qPrintable(lots));
        return finish(0);
    }
    if (trade.Hub()->notices().History().size() > notices)
        std::printf("quick buy %s %s: %s\n", qPrintable(code), qPrintable(lots),
                    qPrintable(trade.Hub()->notices().History().back().TextIn(0)));
    else
        std::printf("quick buy %s %s: no answer from the dealer\n", qPrintable(code), qPrintable(lots));
    return finish(1);
}
