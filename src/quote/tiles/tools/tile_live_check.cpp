/*
 * Runs the quote tiles against a running dealer and, when asked, buys through one of them. It
 * opens the market-data store first, then the trade session, puts an offscreen panel on the list
 * of the chosen product and polls until that product's tile holds a bid and an ask. The picture is
 * saved before the click, so it shows the tile before the order. The dealer's answer is then read
 * from the position rows and the notice history. The trade mode in the store is changed for the
 * run, and the exits after that point put it back.
 */
#include "quote/tiles/tools/tile_live_check.h"

#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/gateway/comm_tools.h"
#include "platform/locale_numbers.h"
#include "quote/tiles/deep_report_wnd.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_types.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdio>
#include <set>

namespace {

// Returns 1 so that a caller can end with "return Fail(...)" and have it serve as the process's
// exit code.
int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-gallery quote: %s\n", qPrintable(why));
    return 1;
}

// A press and release of the left button at a point of the host, as the
// window system delivers them.
void ClickHost(QWidget* host, QPoint at)
{
    const QPointF local(at);
    const QPointF global(host->mapToGlobal(at));
    // The move goes ahead of the press with no button held, as the tile keeps the last pointer
    // position and Trade consults it.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &press);
    // Qt reports the buttons held after the event, so the press names the left button as held and
    // the release names none.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &release);
}

// True when every product on screen has its quote and none is `codeId`.
bool ScreenShownWithout(const CDeepReportWnd& panel, int32_t codeId)
{
    const CDeepReportWnd::RequestRange& range = panel.LastRange();
    // A count of zero or an incomplete reply means that the page is still loading. The caller must
    // then wait, or it would scroll past a product whose quote is on its way.
    if (range.count <= 0 || panel.ReturnedCount() < range.count)
        return false;
    const MarketInfoPage& page = panel.QuoteBuffer();
    for (int r = 0; r < range.count; ++r) {
        const MarketInfo& m = page.items[static_cast<size_t>(r)];
        // One row without a valid quote is enough to answer false, for that row could still turn
        // out to be the product looked for.
        if (!m.valid || m.codeId == codeId)
            return false;
    }
    return true;
}

}  // namespace

bool ParseTileLiveOptions(const QStringList& args, TileLiveOptions& options)
{
    // The step is one word, not two, so unknown words are passed over without upsetting the pairs
    // after them. When an option is repeated, the later value replaces the earlier one, and a name
    // in last place has no value and is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == QLatin1String("--out"))
            options.outDir = value;
        else if (name == QLatin1String("--dealer"))
            options.dealerDir = value;
        else if (name == QLatin1String("--account"))
            options.account = value;
        else if (name == QLatin1String("--password"))
            options.password = value;
        else if (name == QLatin1String("--buy"))
            options.buyCode = value;
        else if (name == QLatin1String("--lots"))
            options.lots = platform::ParseDouble(value.toStdString()).value_or(-1);
    }
    return !options.dealerDir.isEmpty();
}

int RunTileLiveCheck(const TileLiveOptions& options)
{
    if (options.account.isEmpty() || options.password.isEmpty())
        return Fail(QStringLiteral("--dealer needs --account and --password"));
    // Written as a negated comparison so that a NaN is refused too. Text that is no number arrives
    // here as -1 from ParseTileLiveOptions.
    if (!options.buyCode.isEmpty() && !(options.lots > 0))
        return Fail(QStringLiteral("--lots needs a positive number"));
    headless::StoreSession store;
    QString error;
    if (!store.Open(options.dealerDir, error))
        return Fail(error);
    ToolTradeSession trade;
    if (!trade.Open(options.dealerDir, options.account, options.password, error))
        return Fail(error);

    // Without a product to buy, EURUSD merely selects the list to show and the tile to wait for.
    const QString shownCode = options.buyCode.isEmpty() ? QStringLiteral("EURUSD") : options.buyCode;
    SymbolInfo symbol;
    if (!GetData()->Dict().FindSymbolByName(shownCode, symbol))
        return Fail(QStringLiteral("the dealer's dictionary has no %1").arg(shownCode));
    // The product's market key chooses the list, so the tile looked for belongs to the list on
    // screen.
    const TileListRecord list{QString(), 0, static_cast<int>(symbol.MarketKey())};
    const int keptMode = GetTradeData()->Settings().tradeMode;
    if (!options.buyCode.isEmpty())
        GetTradeData()->Settings().tradeMode = 1;  // for this run only: nothing is saved

    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(850, 600);
    CDeepReportWnd panel;
    panel.Create(QRect(0, 0, 850, 600), &window);
    panel.m_bWholeList = 0;
    window.show();
    // Asked again in every poll, because the list can still be filling while the loop runs.
    const auto count = [&] { return static_cast<int>(GetData()->FenLei().GetCount(static_cast<uint32_t>(list.key))); };
    panel.SetList(count(), 0, &list);
    CTradeCell* tile = nullptr;
    bool listEnded = false;
    headless::StoreSession::RunUntil([&] {
        panel.SetCellCount(count());
        panel.UpdateRptMarketData(list, 0, 1);
        // Both prices must be there: a tile with just one would be pictured with dashes on the
        // other button.
        for (const auto& t : panel.ActiveTiles())
            if (t->Quote().codeId == symbol.codeId && t->Quote().bid > 0 && t->Quote().ask > 0)
                tile = t.get();
        if (tile)
            return true;
        // A product further down the list: a page on, as a trader scrolls to it.
        if (ScreenShownWithout(panel, symbol.codeId)) {
            // A page down that leaves the scroll position where it was means the end of the list.
            // The poll then stops with listEnded set, which gives a different message from running
            // out of time.
            const int before = panel.Host().m_nScrollPos;
            panel.Host().OnVScroll(SB_PAGEDOWN, 0);
            listEnded = panel.Host().m_nScrollPos == before;
        }
        return listEnded;
    }, 60000);
    if (!tile) {
        GetTradeData()->Settings().tradeMode = keptMode;
        return Fail(listEnded ? QStringLiteral("%1 has no tile in its list").arg(shownCode)
                              : QStringLiteral("no live quote of %1 reached the tiles").arg(shownCode));
    }
    QCoreApplication::processEvents();
    QDir().mkpath(options.outDir);
    const QString path = QDir(options.outDir).filePath(QStringLiteral("tiles-live.png"));
    if (!window.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("live tiles in %s\n", qPrintable(path));

    int result = 0;
    if (!options.buyCode.isEmpty()) {
        // Two decimals are the format of the box itself, so 0.1 is entered as 0.10.
        if (CTileLotsBox* box = tile->LotsBox())
            box->lineEdit()->setText(QString::asprintf("%.2f", options.lots));
        // The ids known before the click tell the new position from those the account already
        // held.
        std::set<QString> before;
        for (const auto& [id, row] : GetTradeData()->PositionRows())
            before.insert(id);
        // Counted before the click as well, so that older notices are not taken for the dealer's
        // answer.
        const size_t notices = trade.Hub()->notices().History().size();
        // The middle of the buy price is used because it is clear of the spread badge, where Trade
        // drops a click.
        ClickHost(&panel.Host(), tile->LocalToHost(tile->LayoutRect(CTradeCell::kBuyPrice).ToQRect().center()));
        // Whichever comes first ends the wait: one more position row, or one more notice.
        const bool answered = headless::StoreSession::RunUntil([&] {
            return GetTradeData()->PositionRowCount() > before.size() ||
                   trade.Hub()->notices().History().size() > notices;
        }, 15000);
        const QMR7_CHICANG_INDENT* made = nullptr;
        for (const auto& [id, row] : GetTradeData()->PositionRows())
            if (!before.count(id))
                made = row.get();
        if (made) {
            std::printf("position %s: buy %s (%s) %.2f lots at %s\n", qPrintable(made->idText),
                        qPrintable(options.buyCode), made->code.c_str(), made->lots,
                        platform::FormatFixed(made->openPrice, tile->Digits()).c_str());
        } else if (answered) {
            // Without a new position the answer was a notice, and the newest one is printed as the
            // refusal.
            std::printf("refused: %s\n", qPrintable(trade.Hub()->notices().History().back().TextIn(0)));
            result = 1;
        } else {
            std::printf("no answer from the dealer\n");
            result = 1;
        }
    }
    GetTradeData()->Settings().tradeMode = keptMode;
    return result;
}
