/*
 * Prints bars read out of the terminal's bar store after asking the dealer to fill it.
 * RunKLineCommand opens a StoreSession, looks up the product and hangs a NoticeLog on the bar
 * store before the first request, so that no arrival notice is missed. Its read lambda serves both
 * to ask and, afterwards, to copy what the store holds into one shared buffer. With a count it
 * then subscribes the product and prints the newest bar on update notices.
 */
#include "tools/trader-probe/probe_kline.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>

#include "data/kline_store.h"
#include "data/market_data_interface.h"
#include "platform/notice_codes.h"
#include "tools/trader-probe/probe_store_session.h"

namespace probe {

namespace {

QString BarLine(const KLineItem& b, int digits)
{
    const auto price = [digits](float v) { return QString::number(static_cast<double>(v), 'f', digits); };
    return QStringLiteral("%1 open=%2 high=%3 low=%4 close=%5 volume=%6")
        .arg(QDateTime::fromSecsSinceEpoch(b.time, Qt::UTC).toString(Qt::ISODate), price(b.open),
             price(b.high), price(b.low), price(b.close), QString::number(static_cast<double>(b.volume), 'f', 0));
}

}  // namespace

bool IsKLineCommand(const QString& command) { return command == QLatin1String("kline"); }

int RunKLineCommand(const QString& dealerDir, const QStringList& args, int count)
{
    // A missing KIND still splits into one empty string, so kindText[0] exists and simply fails to
    // parse.
    const QStringList kindText = args.value(2).split(QLatin1Char('/'));
    int64_t kind = 0, n = 0, wanted = 0;
    // The size test stands first, guarding args[3]. KIND 5/3 gives kind 5 and n 3; a plain 5
    // leaves n at 0.
    const bool ok = args.size() == 4 && kindText.size() <= 2 && ParseNumber(kindText[0], kind) && kind > 0 &&
                    kind <= 0xFFFF && (kindText.size() == 1 || (ParseNumber(kindText[1], n) && n > 0 && n <= 0xFFFF)) &&
                    ParseNumber(args[3], wanted) && wanted > 0 && wanted <= 30000;
    if (!ok)
        return Fail(QStringLiteral("usage: kline CODE KIND[/N] COUNT [--count N] (COUNT 1..30000)"));
    StoreSession session;
    QString error;
    if (!session.Open(dealerDir, error))
        return Fail(error);
    SymbolInfo product;
    if (!FindProduct(args[1], product))
        return Fail(QStringLiteral("no product %1 in the dictionary").arg(args[1]));
    const int32_t id = product.codeId;
    CKLineData& bars = GetData()->KLineData();
    NoticeLog log;
    bars.AddObserver(&log);
    KLineBuffer buffer;
    // Asking takes a fresh request id; a plain read passes id 0 and swaps the two flags. COUNT
    // goes in negated, so 200 becomes -200.
    const auto read = [&](bool ask) {
        RequestIds request{0, 0, ask ? QuoteRequestCounter::Next() : 0};
        return bars.GetOneKLine(id, static_cast<uint32_t>(kind), 0, -static_cast<int>(wanted), buffer, &request,
                                ask ? 1 : 0, static_cast<uint32_t>(n), ask ? 0 : 1);
    };
    read(true);
    // The history server answers in blocks: done a second after the last one.
    QElapsedTimer quiet;
    quiet.start();
    bool received = false;
    StoreSession::RunUntil(
        [&] {
            for (const NoticeLog::Notice& notice : log.Take())
                if (notice.code == platform::notice::BarsReceived && notice.lParam == id) {
                    received = true;
                    quiet.restart();
                }
            return received && quiet.elapsed() > 1000;
        },
        30000);
    // The order matters: read(false) refills the buffer from the store before its count is looked
    // at.
    if (!received || !read(false) || buffer.count == 0) {
        // log is a local, so each return from here on first takes it off the store.
        bars.RemoveObserver(&log);
        return Fail(QStringLiteral("no bars of %1 kind %2").arg(product.code, args[2]));
    }
    // The window need not begin at the front of bars: windowStart 2 and count 3 print elements 2,
    // 3 and 4.
    for (int i = buffer.windowStart; i < buffer.windowStart + buffer.count; ++i)
        PrintLine(BarLine(buffer.bars[static_cast<size_t>(i)], product.digits));

    int followed = 0;
    if (count > 0) {
        GetDataInterface()->SubscribeCode(id);
        GetDataInterface()->SendPushCodes(false);
        StoreSession::RunUntil(
            [&] {
                for (const NoticeLog::Notice& notice : log.Take()) {
                    if (notice.code != platform::notice::LatestBarUpdated || notice.lParam != id || !read(false) ||
                        buffer.count == 0)
                        continue;
                    PrintLine(QStringLiteral("live ") +
                              BarLine(buffer.bars[static_cast<size_t>(buffer.windowStart + buffer.count - 1)],
                                      product.digits));
                    ++followed;
                }
                return followed >= count;
            },
            120000);
    }
    bars.RemoveObserver(&log);
    return followed < count ? Fail(QStringLiteral("only %1 live changes").arg(followed)) : 0;
}

}  // namespace probe
