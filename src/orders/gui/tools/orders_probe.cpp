// trader-window-probe orders: the order dialog against a running dealer,
// offscreen.
//   orders --dealer DIR --account A --password P COMMAND
//   COMMAND: market buy|sell CODE LOTS [--sl PRICE] [--tp PRICE]
//          | pending buy-limit|sell-limit|buy-stop|sell-stop CODE LOTS PRICE
//          | modify ORDER PRICE
//          | one-click buy|sell CODE LOTS | close POSITION [LOTS]
//          | stops POSITION [--sl PRICE] [--tp PRICE]
//          | batch-close CODE buy|sell [POSITION[=LOTS] ...]
// Logs in as the terminal does, opens the real order dialog, fills it by
// key and mouse input, presses Enter and prints the result page:
// "success position=N price=P" (market), "success order=N price=P"
// (pending, modify), "success closed=N lots=L price=P" (close) or
// "failure CODE: text"; exit 0 or 1. A one-click order goes through the
// module's quick market order entry to the one-click window, whose fill or
// refusal page is printed the same way. The close command opens the close
// window on the position, types the lots (all when none are given) and
// presses Enter.
// `stops` opens the stop-loss / take-profit window on a position as the
// trade panel does (a price of 0 unchecks that level) and prints
// "success position=N sl=S tp=T" or the failure.
// `batch-close` opens the close window's batch page on a product's buy or
// sell positions, ticks the named rows (all when none is named) by mouse,
// types the lots given, presses Enter and prints one line per position once
// the dealer has answered: "closed=N lots=L" or "left=N lots=L".
#include "orders/gui/order_windows.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/orders_probe.h"

#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/notice_codes.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <map>

namespace {

using namespace order_dialog_driver;

// Drives the real order windows against a running dealer from the command line and prints the
// outcome. RunOrdersProbe checks the arguments, opens the quote store and the trade session,
// registers the windows with the hub and either hands over to a command's own function or runs the
// order dialog itself. Each path waits for a quote, and those that use a dialog fill it by key and
// mouse, press Enter and wait for the answer. A message from a window lands in one shared refusal
// text, which is read after Enter. Exit codes are 0 for success, 1 for a failure and 2 for wrong
// usage.
int Usage(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe orders: %s\nusage: %s", qPrintable(why), kOrdersProbeUsage);
    return 2;
}

int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe orders: %s\n", qPrintable(why));
    return 1;
}

// Looks for the product's code first and then takes the text as a symbol name, so either can be
// given on the command line. The result is null when neither matches; callers also check the
// symbol before using it.
const TradeProduct* FindTradeProduct(const QString& code)
{
    CTradeData* store = GetTradeData();
    if (const TradeProduct* p = store->FindProductByCode(code))
        return p;
    return store->GetProductOfSymbol(code);
}

// Zero and negative numbers are refused as well as text that is no number. The output is written
// even then, so callers must go by the return value. The decimal sign is a point whatever the
// system's language: 0.5 is read, 0,5 is refused.
bool ParseNumber(const QString& text, double* out)
{
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && *out > 0;
}

// The radio of a pending kind and its side.
bool PendingKind(const QString& kind, int* radio, int* side)
{
    // Side 1 is buy and 2 is sell, the same numbers the order dialog's parameters take. On an
    // unknown kind the function returns false and leaves both outputs as they were.
    struct Row {
        const char* name;
        int radio, side;
    } const rows[] = {{"buy-limit", CDlgOdd::kRadioBuyLimit, 1}, {"sell-limit", CDlgOdd::kRadioSellLimit, 2},
                      {"buy-stop", CDlgOdd::kRadioBuyStop, 1}, {"sell-stop", CDlgOdd::kRadioSellStop, 2}};
    for (const Row& r : rows)
        if (kind == QLatin1String(r.name)) {
            *radio = r.radio;
            *side = r.side;
            return true;
        }
    return false;
}

// To be called once the window has stopped waiting, since any page other than the fill page is
// printed as a failure with the cycle's result code.
int PrintOneClickPage(const CDlgFlashTradeShow& window)
{
    if (window.CurrentPage() == CDlgFlashTradeShow::Page::Fill) {
        const OrderResultFields& f = window.ResultFields();
        // The temporary byte arrays live until the end of the whole statement, so their pointers
        // stay valid while printf runs.
        std::printf("success position=%s price=%s\n", f.number.toUtf8().constData(),
                    QString::number(f.price, 'f', f.digits).toUtf8().constData());
        return 0;
    }
    const int code = window.Cycle().resultCode();
    std::printf("failure %d: %s\n", code, GetTradeErrorText(code).toUtf8().constData());
    return 1;
}

// one-click buy|sell CODE LOTS: the module's quick market order with the
// product's own slippage, then the one-click window's page.
int RunOneClick(CDlgFlashTradeShow& window, CPelmoraDlg& hub, const QStringList& args)
{
    // Without this check a misspelt side would fall through as a sell, because the code below
    // tells just buy from not buy.
    const bool buy = args[1] == QLatin1String("buy");
    if (!buy && args[1] != QLatin1String("sell"))
        return Fail(QStringLiteral("one-click buy or one-click sell"));
    const TradeProduct* product = FindTradeProduct(args[2]);
    if (!product || !product->symbol)
        return Fail(QStringLiteral("the dealer does not trade %1").arg(args[2]));
    double lots = 0;
    if (!ParseNumber(args[3], &lots))
        return Fail(QStringLiteral("LOTS must be a positive number"));
    const int32_t codeId = CodeIdFromString(QString::fromStdString(product->source));
    // The quotes are asked for again at each check, as the condition itself pushes them through
    // the hub. Both sides must be there before the order goes out.
    if (!headless::StoreSession::RunUntil(
            [&] {
                hub.UpdateProductQuotes(codeId);
                return product->bid > 0 && product->ask > 0;
            },
            10000))
        return Fail(QStringLiteral("no quote for the product"));
    // This entry counts sides from 0, so buy is 0 and sell is 1, unlike the 1 and 2 used by the
    // dialogs.
    if (!SendQuickMarketOrder(codeId, buy ? 0 : 1, product->symbol->uRange_, lots))
        return Fail(QStringLiteral("the module did not take the order (see above)"));
    // The fill's position follows its acknowledgement.
    if (!headless::StoreSession::RunUntil(
            [&] {
                // A fill page without a number keeps the wait going until the position arrives. A
                // refusal or time-out page ends it at once, as no position will follow.
                return !window.Waiting() && (window.CurrentPage() != CDlgFlashTradeShow::Page::Fill ||
                                             !window.ResultFields().number.isEmpty());
            },
            70000))
        return Fail(QStringLiteral("no result page"));
    return PrintOneClickPage(window);
}

// The close window on a position: its lots typed, Enter, the result page.
int CloseThroughWindow(OrderWindows& windows, ToolTradeSession& session, const QStringList& args,
                       const QString& refusal)
{
    // The refusal parameter is a reference to the text that the message callback writes, so it can
    // change while this function runs. It is empty on entry and is read after the steps that may
    // fill it.
    CDlgPingCang& close = windows.CloseDialog();
    close.setAttribute(Qt::WA_DontShowOnScreen);
    // The rows are built once the market dictionary is in; the quote store
    // may have rebuilt it before the hub was there to hear.
    if (!GetTradeData()->IsDictionaryReceived() && GetData()->Dict().Count() > 0)
        session.Hub()->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    // The outcome of the wait is not looked at here: the row is fetched again below, and a missing
    // one is reported there.
    headless::StoreSession::RunUntil([&] { return GetTradeData()->FindPositionRow(args[1]) != nullptr; }, 5000);
    const QMR7_CHICANG_INDENT* row = GetTradeData()->FindPositionRow(args[1]);
    if (!row)
        return Fail(QStringLiteral("no open position %1").arg(args[1]));
    // The whole position is closed unless a third argument gives the lots.
    double lots = row->lots;
    if (args.size() == 3 && !ParseNumber(args[2], &lots))
        return Fail(QStringLiteral("LOTS must be a positive number"));
    windows.ShowCloseDialog(*row);
    // An invisible window means that it declined to open; the reason, if it gave one, is in the
    // refusal text.
    if (!close.isVisible())
        return Fail(QStringLiteral("the close window did not open: %1").arg(refusal));
    const int32_t quoteCodeId = close.Ticket().product.quoteCodeId;
    // The price looked at is the one this position would close at, chosen by its direction, so a
    // quote with just the other side does not end the wait.
    const auto quoted = [&] { return ClosePriceOf(close.Ticket().quote, close.Position().direction) > 0; };
    if (!headless::StoreSession::RunUntil(
            [&] {
                session.Hub()->UpdateProductQuotes(quoteCodeId);
                return quoted();
            },
            10000))
        return Fail(QStringLiteral("no quote for the product"));
    // Written with two decimals so that it can be compared with what the edit holds afterwards:
    // 0.5 is typed as 0.50.
    const QString text = QString::number(lots, 'f', 2);
    Type(close.LotsEdit(), text);
    // The edit may keep its own value instead of the typed one. If 2.00 is typed on a one-lot
    // position and the edit ends up with anything else, the tool stops here, before Enter, and
    // sends nothing.
    if (close.LotsEdit()->text() != text)
        return Fail(QStringLiteral("the window takes at most %1 lots").arg(row->lots, 0, 'f', 2));
    Key(close.LotsEdit(), Qt::Key_Return);
    Deliver();
    // Read after Deliver, so that a message raised while the key press is handled has arrived.
    // Without this check a refused close would sit out the long wait below for a result that never
    // comes.
    if (!refusal.isEmpty())
        return Fail(QStringLiteral("refused by the window: %1").arg(refusal));
    if (!headless::StoreSession::RunUntil([&] { return close.State() == kCycleResult; }, 70000))
        return Fail(QStringLiteral("no result page"));
    if (!close.SuccessFlag()) {
        std::printf("failure %d: %s\n", close.ResultCode(), GetTradeErrorText(close.ResultCode()).toUtf8().constData());
        return 1;
    }
    // The lots printed are those the window sent and the price is that of the closing deal, so the
    // line reports what happened and not what was asked for.
    std::printf("success closed=%s lots=%.2f price=%s\n", qPrintable(close.Position().idText), close.LotsSent(),
                qPrintable(QString::number(close.ClosedDeal().price, 'f', close.Ticket().product.digits)));
    return 0;
}

// Ticks and fills the rows first and presses Enter once, after every named position has been
// found. The batch is judged by the positions in the store and not by a result page: each one sent
// must disappear or lose lots.
int RunBatchClose(OrderWindows& windows, ToolTradeSession& session, const QStringList& args, const QString& refusal)
{
    const bool buy = args[2] == QLatin1String("buy");
    if (!buy && args[2] != QLatin1String("sell"))
        return Fail(QStringLiteral("batch-close CODE buy|sell"));
    const TradeProduct* product = FindTradeProduct(args[1]);
    if (!product || !product->symbol)
        return Fail(QStringLiteral("the dealer does not trade %1").arg(args[1]));
    std::map<QString, QString> named;  // position id -> lots typed (empty: none)
    for (int i = 3; i < args.size(); ++i) {
        // A name such as 3001=0.5 gives two parts and the lots text 0.50; a plain 3001 gives one
        // part and an empty text, which leaves the lots in the list as they are. A position named
        // twice keeps the later entry.
        const QStringList parts = args[i].split(QLatin1Char('='));
        double lots = 0;
        if (parts.size() == 2 && !ParseNumber(parts[1], &lots))
            return Fail(QStringLiteral("LOTS must be a positive number"));
        named[parts[0]] = parts.size() == 2 ? QString::number(lots, 'f', 2) : QString();
    }
    // With no rows yet, the dictionary notice is given to the hub again so that it builds them.
    if (GetTradeData()->PositionRowCount() == 0)
        session.Hub()->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    // Running out of time is not reported here; with no rows the checks further down end the
    // command.
    headless::StoreSession::RunUntil([&] { return GetTradeData()->PositionRowCount() > 0; }, 10000);
    CDlgPingCang& close = windows.CloseDialog();
    close.setAttribute(Qt::WA_DontShowOnScreen);
    // Opened by the symbol's own name, since the text on the command line may have matched the
    // product's code instead.
    windows.ShowBatchCloseDialog(product->symbol->Name.toStdString(), buy ? 1 : 0);
    if (!close.isVisible() || !close.BatchPage())
        return Fail(QStringLiteral("the batch page did not open"));
    const int32_t quoteCodeId = close.Ticket().product.quoteCodeId;
    if (!headless::StoreSession::RunUntil(
            [&] {
                session.Hub()->UpdateProductQuotes(quoteCodeId);
                return ClosePriceOf(close.Ticket().quote, buy ? 1 : 2) > 0;
            },
            10000))
        return Fail(QStringLiteral("no quote for the product"));
    CGridCtrl* list = close.BatchList();
    std::map<QString, double> before;  // the lots of every position sent
    // A click on the tick cell of the header row ticks all rows at once, so the loop below must
    // not click them again when no position was named.
    if (named.empty())
        ClickCell(list, 0, CDlgPingCang::kColTick);
    // Starts at 1 because row 0 is the header. Unnamed rows are skipped when names were given, and
    // so stay unticked.
    for (int r = 1; r < list->GetRowCount(); ++r) {
        const QString id = QString::number(close.BatchRowPosition(r));
        const auto it = named.find(id);
        if (!named.empty() && it == named.end())
            continue;
        if (!named.empty())
            ClickCell(list, r, CDlgPingCang::kColTick);
        if (it != named.end() && !it->second.isEmpty())
            list->ValidateAndModifyCellContents(r, CDlgPingCang::kColLots, it->second);
        // The lots before sending are what the answer is measured against later, so they are noted
        // before Enter.
        if (const QMR7_CHICANG_INDENT* row = GetTradeData()->FindPositionRow(id))
            before[id] = row->lots;
    }
    // A named position that is not in the list stops the command before Enter, so a mistyped
    // number does not let the others be closed.
    for (const auto& [id, lots] : named)
        if (!before.count(id))
            return Fail(QStringLiteral("no %1 position %2 of %3").arg(args[2], id, args[1]));
    if (before.empty())
        return Fail(QStringLiteral("no %1 positions of %2").arg(args[2], args[1]));
    // After this the orders may be on their way, so the checks that can still call the batch off
    // have to stay above.
    PressEnter(close);
    if (!refusal.isEmpty())
        return Fail(QStringLiteral("refused by the window: %1").arg(refusal));
    // Answered when every position sent has gone or shrunk.
    const auto answered = [&] {
        for (const auto& [id, lots] : before) {
            const QMR7_CHICANG_INDENT* row = GetTradeData()->FindPositionRow(id);
            // The small margin absorbs rounding. A position of 1.00 that still has 1.00 is above
            // 0.9999 and counts as unanswered; at 0.50 after a partial close, or with its row
            // gone, it counts as answered.
            if (row && row->lots > lots - 0.0001)
                return false;
        }
        return true;
    };
    // A time-out still prints a line for each position, so the user sees which ones remain; it
    // shows in the exit code.
    const bool done = headless::StoreSession::RunUntil(answered, 70000);
    for (const auto& [id, lots] : before) {
        const QMR7_CHICANG_INDENT* row = GetTradeData()->FindPositionRow(id);
        // A remaining row is printed with the lots it has now, a vanished one with the lots it had
        // before the batch. A partly closed position is therefore listed as left, and the exit
        // code can still be 0.
        if (row)
            std::printf("left=%s lots=%.2f\n", qPrintable(id), row->lots);
        else
            std::printf("closed=%s lots=%.2f\n", qPrintable(id), lots);
    }
    return done ? 0 : 1;
}

// The stop-loss / take-profit window on a position: the levels asked for
// typed in, Enter, the result page.
int RunStops(OrderWindows& windows, ToolTradeSession& session, const QString& positionId, const QString* sl,
             const QString* tp, const QString& refusal)
{
    // The panel's rows follow the dictionary of the market data, which this
    // tool loaded before the hub listened: its notice is given again.
    if (GetTradeData()->PositionRowCount() == 0)
        session.Hub()->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    // Filled in by the wait's own condition, so when the wait ends it holds the row found by the
    // last check, or null if the time ran out.
    const QMR7_CHICANG_INDENT* row = nullptr;
    headless::StoreSession::RunUntil([&] { return (row = GetTradeData()->FindPositionRow(positionId)) != nullptr; },
                                     10000);
    if (!row)
        return Fail(QStringLiteral("no open position %1 (%2 positions, %3 rows)")
                        .arg(positionId)
                        .arg(GetTradeData()->PositionCount())
                        .arg(GetTradeData()->PositionRowCount()));
    CDlgSettingStopLoseWin& dlg = windows.StopsDialog();
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    // The row's own product is preferred; the lookup by code covers a row that has none attached.
    const TradeProduct* product = row->product ? row->product : FindTradeProduct(QString::fromStdString(row->code));
    if (!product)
        return Fail(QStringLiteral("the dealer does not trade %1").arg(QString::fromStdString(row->code)));
    // A quote code of 0 means that none is set, and the number is then derived from the product's
    // source name.
    const int32_t quoteCodeId = product->quoteCodeId ? int32_t(product->quoteCodeId)
                                                     : CodeIdFromString(QString::fromStdString(product->source));
    windows.ShowStopsDialog(*row, CDlgSettingStopLoseWin::kModeNormal);
    if (!dlg.isVisible())
        return Fail(QStringLiteral("the stop-loss / take-profit window did not open"));
    if (!headless::StoreSession::RunUntil(
            [&] {
                session.Hub()->UpdateProductQuotes(quoteCodeId);
                // The window's own reference price has to be there before levels are typed; a
                // quote in the store alone is not enough.
                return dlg.Levels().Reference() > 0;
            },
            10000))
        return Fail(QStringLiteral("no quote for the product"));
    for (const bool stopLoss : {true, false}) {
        const QString* level = stopLoss ? sl : tp;
        // A null pointer means the option was not given, and the level the position already has is
        // left untouched.
        if (!level)
            continue;
        double value = 0;
        // ParseNumber refuses 0, so the 0 that asks for a level to be taken off is picked out
        // before it is called.
        const bool clear = level->toDouble() == 0;
        if (!clear && !ParseNumber(*level, &value))
            return Fail(QStringLiteral("a level must be a positive number or 0"));
        // Clicks just when the box is not yet as wanted: a checked box with a level of 0 is
        // clicked off, an unchecked one with a real level is clicked on. In the other two cases a
        // click would undo the right state.
        if ((dlg.Box(stopLoss)->m_nCheck != 0) == clear)
            Click(dlg.Box(stopLoss));
        // Typed after the click, so the box is already on when its edit receives the keys.
        if (!clear)
            Type(dlg.Edit(stopLoss), *level);
    }
    PressEnter(dlg);
    if (!refusal.isEmpty())
        return Fail(QStringLiteral("refused by the window: %1").arg(refusal));
    if (!headless::StoreSession::RunUntil([&] { return dlg.Cycle().state() == kCycleResult; }, 70000))
        return Fail(QStringLiteral("no result page"));
    if (!dlg.Cycle().success()) {
        std::printf("failure %d: %s\n", dlg.ResultCode(), GetTradeErrorText(dlg.ResultCode()).toUtf8().constData());
        return 1;
    }
    const int digits = dlg.Levels().product.digits;
    // The levels printed come from the record in the dealer's answer, not from the text typed
    // above.
    const _st_Data2_Pos& r = dlg.ResultRecord();
    std::printf("success position=%u sl=%s tp=%s\n", r.posid,
                QString::number(r.stoploss, 'f', digits).toUtf8().constData(),
                QString::number(r.takeprofit, 'f', digits).toUtf8().constData());
    return 0;
}

}  // namespace

// Usage prints this text. The commands and their argument counts are checked separately in
// RunOrdersProbe, so a change to one has to be made in the other by hand.
const char kOrdersProbeUsage[] =
    "trader-window-probe orders --dealer DIR --account A --password P COMMAND\n"
    "  COMMAND: market buy|sell CODE LOTS [--sl PRICE] [--tp PRICE]\n"
    "         | pending buy-limit|sell-limit|buy-stop|sell-stop CODE LOTS PRICE [--sl PRICE] [--tp PRICE]\n"
    "         | modify ORDER PRICE | one-click buy|sell CODE LOTS | close POSITION [LOTS]\n"
    "         | stops POSITION [--sl PRICE] [--tp PRICE] | batch-close CODE buy|sell [POSITION[=LOTS] ...]\n";

// The modify, market and pending commands share the dialog code in the second half; the others
// return early through their own functions. Arguments are checked before anything is opened, so
// wrong usage never reaches the dealer.
int RunOrdersProbe(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dealer(QStringLiteral("dealer"), QStringLiteral("The dealer's data folder."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Account."), QStringLiteral("A"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("P"));
    const QCommandLineOption stopLoss(QStringLiteral("sl"), QStringLiteral("Stop-loss price."), QStringLiteral("P"));
    const QCommandLineOption takeProfit(QStringLiteral("tp"), QStringLiteral("Take-profit price."),
                                        QStringLiteral("P"));
    parser.addOptions({dealer, account, password, stopLoss, takeProfit});
    // parse() hands an error back instead of ending the program as process() would, so that wrong
    // options also end in the usage text and exit code 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return Usage(parser.errorText());
    const QStringList args = parser.positionalArguments();
    if (!parser.isSet(dealer) || !parser.isSet(account) || !parser.isSet(password) || args.isEmpty())
        return Usage(QStringLiteral("--dealer, --account, --password and a command are needed"));
    const QString command = args[0];
    // The counts include the command word itself: market buy CODE LOTS makes 4. Options such as
    // --sl are not positional and do not count.
    const bool market = command == QLatin1String("market") && args.size() == 4;
    const bool pending = command == QLatin1String("pending") && args.size() == 5;
    const bool modify = command == QLatin1String("modify") && args.size() == 3;
    const bool oneClick = command == QLatin1String("one-click") && args.size() == 4;
    const bool closing = command == QLatin1String("close") && (args.size() == 2 || args.size() == 3);
    const bool stops = command == QLatin1String("stops") && args.size() == 2;
    const bool batch = command == QLatin1String("batch-close") && args.size() >= 3;
    if (!market && !pending && !modify && !oneClick && !closing && !stops && !batch)
        return Usage(QStringLiteral("unknown command or wrong arguments: %1").arg(args.join(QLatin1Char(' '))));

    headless::StoreSession quotes;
    QString error;
    if (!quotes.Open(parser.value(dealer), error))
        return Fail(error);
    ToolTradeSession session;
    if (!session.Open(parser.value(dealer), parser.value(account), parser.value(password), error))
        return Fail(error);

    // Declared before the services and the windows because the message callback writes to it by
    // reference and must find it alive for as long as a window exists.
    QString refusal;
    OrderDialogServices services;
    services.showMessage = [&](const OrderMessage& m) { refusal = m.text; };
    OrderWindows windows(session.Hub(), services);
    session.Hub()->AddTradeViews(&windows.Views());
    session.SetOrderWindows(&windows);
    // Takes the windows off the hub and the session on each return below. It is declared after the
    // windows and the session, so it is destroyed before them and neither is left holding a
    // pointer to windows that are gone.
    struct Detach {
        ToolTradeSession& session;
        IHubTradeViews* views;
        ~Detach()
        {
            session.Hub()->RemoveTradeViews(views);
            session.SetOrderWindows(nullptr);
        }
    } const detach{session, &windows.Views()};
    CDlgOdd& dlg = windows.OrderDialog();
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    // Both windows are kept off the screen before a command can show them; the close and stop-loss
    // windows get the same setting in their own functions.
    windows.OneClickWindow().setAttribute(Qt::WA_DontShowOnScreen);
    if (oneClick)
        return RunOneClick(windows.OneClickWindow(), *session.Hub(), args);
    if (closing)
        return CloseThroughWindow(windows, session, args, refusal);
    if (batch)
        return RunBatchClose(windows, session, args, refusal);
    if (stops) {
        // RunStops gets pointers to these texts, or null for an option not given; they live until
        // it returns.
        const QString sl = parser.value(stopLoss), tp = parser.value(takeProfit);
        return RunStops(windows, session, args[1], parser.isSet(stopLoss) ? &sl : nullptr,
                        parser.isSet(takeProfit) ? &tp : nullptr, refusal);
    }

    double lots = 0, price = 0;
    if (modify) {
        // Text that is no unsigned number leaves ok false and ends in the same message as an order
        // that does not exist.
        bool ok = false;
        const uint32_t id = args[1].toUInt(&ok);
        const QMR7_DATA_ORDER* order = ok ? GetTradeData()->FindOrder(id) : nullptr;
        if (!order)
            return Fail(QStringLiteral("no working order %1").arg(args[1]));
        if (!ParseNumber(args[2], &price))
            return Fail(QStringLiteral("PRICE must be a positive number"));
        windows.OpenModifyOrder(*order, -1);
    } else {
        const QString code = args[2];
        const TradeProduct* product = FindTradeProduct(code);
        if (!product || !product->symbol)
            return Fail(QStringLiteral("the dealer does not trade %1").arg(code));
        // The price is read for a pending order alone; a market order has no fifth argument, and
        // the test on pending keeps args[4] from being reached.
        if (!ParseNumber(args[3], &lots) || (pending && !ParseNumber(args[4], &price)))
            return Fail(QStringLiteral("LOTS and PRICE must be positive numbers"));
        int radio = 0, side = 0;
        if (market && args[1] != QLatin1String("buy") && args[1] != QLatin1String("sell"))
            return Fail(QStringLiteral("market buy or market sell"));
        if (pending && !PendingKind(args[1], &radio, &side))
            return Fail(QStringLiteral("unknown pending kind %1").arg(args[1]));
        OrderDialogParams params;
        params.codeId = CodeIdFromString(QString::fromStdString(product->source));
        params.symbolName = product->code;
        // 1 for a buy and 2 for a sell; for a pending order the side comes from PendingKind, so
        // sell-stop gives 2.
        params.side = market ? (args[1] == QLatin1String("buy") ? 1 : 2) : side;
        params.pending = pending;
        windows.OpenOrderDialog(params);
        // The dialog's ticket is compared with the product asked for, so an order is not typed
        // into a dialog that stayed on another product.
        if (dlg.Ticket().product.code != product->code.toStdString())
            return Fail(QStringLiteral("the order dialog did not open for %1").arg(code));
        // The dialog was opened on the pending page by its parameters; the click picks the kind,
        // and comes before the price is typed.
        if (pending)
            Click(dlg.Control(radio));
    }
    // A price to trade at: the product's quote, as the hub hands it on.
    const int32_t quoteCodeId = dlg.Ticket().product.quoteCodeId;
    // Waits until the dialog's own ticket has both prices, since that is the quote it works from.
    if (!headless::StoreSession::RunUntil(
            [&] {
                session.Hub()->UpdateProductQuotes(quoteCodeId);
                return dlg.Ticket().quote.bid > 0 && dlg.Ticket().quote.ask > 0;
            },
            10000))
        return Fail(QStringLiteral("no quote for the product"));
    // An edit keeps its value inside its range: what it took is checked, so
    // nothing other than what was asked for is sent.
    const auto typed = [&](OrderEdit edit, double value, int decimals) {
        // The comparison is by text, so the decimals must match what the edit shows: 2050.5 with
        // two digits is typed and expected as 2050.50.
        const QString text = QString::number(value, 'f', decimals);
        Type(dlg.Edit(edit), text);
        return dlg.Edit(edit)->text() == text;
    };
    // A modified order keeps its lots, so they are typed for new orders alone.
    if (!modify && !typed(OrderEdit::Lots, lots, 2))
        return Fail(QStringLiteral("the dialog takes lots from %1 to %2")
                        .arg(dlg.Ticket().product.minVolume)
                        .arg(dlg.Ticket().product.maxVolume));
    // The same edit serves two purposes: it is a price for pending and modified orders, and for a
    // market order it is left as the dialog set it.
    if ((pending || modify) && !typed(OrderEdit::BandOrPrice, price, dlg.Ticket().product.digits))
        return Fail(QStringLiteral("the dialog did not take the price %1").arg(price));
    // False stands for the stop-loss and true for the take-profit. Both are set after the lots and
    // price, just before Enter.
    if (parser.isSet(stopLoss))
        SetStop(dlg, false, parser.value(stopLoss));
    if (parser.isSet(takeProfit))
        SetStop(dlg, true, parser.value(takeProfit));
    PressEnter(dlg);
    // A refused order never reaches a result, so without this check the wait below would run to
    // its limit and hide the reason.
    if (!refusal.isEmpty())
        return Fail(QStringLiteral("refused by the dialog: %1").arg(refusal));
    if (!headless::StoreSession::RunUntil([&] { return dlg.Cycle().state() == kCycleResult; }, 70000))
        return Fail(QStringLiteral("no result page"));
    // The position of a market fill follows its acknowledgement.
    if (market && dlg.SuccessPage())
        headless::StoreSession::RunUntil([&] { return !dlg.ResultFields().number.isEmpty(); }, 5000);
    const int code = dlg.ResultCode();
    if (!dlg.SuccessPage()) {
        std::printf("failure %d: %s\n", code, GetTradeErrorText(code).toUtf8().constData());
        return 1;
    }
    const OrderResultFields& f = dlg.ResultFields();
    // A market fill is named by its position and the other two commands by their order, which is
    // the number a later close, stops or modify command takes.
    std::printf("success %s=%s price=%s\n", market ? "position" : "order", f.number.toUtf8().constData(),
                QString::number(f.price, 'f', f.digits).toUtf8().constData());
    return 0;
}
