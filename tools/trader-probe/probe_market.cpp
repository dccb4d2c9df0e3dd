/*
 * Runs quotes, bars, ticks and trend against the dealer on loopback, at the port read from
 * ports.json, and prints the records as text lines. Quotes, ticks and trend run in the Qt event
 * loop: ProbeCallBack hands copies of the records to the main thread, where onRecord sends the
 * request once the server state is 3 and prints what comes back. Bars go through FetchBars
 * instead, where a BarCollector gathers blocks under a mutex while the caller blocks in Wait. Both
 * ways log in on state 1, and once started both call Exit before the callback object is destroyed.
 */
#include "tools/trader-probe/probe_market.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

#include "libs/marketdata/kdata_interface.h"
#include "libs/marketdata/login_server_list.h"

namespace probe {

using namespace protocol::market;
using marketdata::RecordView;

namespace {

int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-probe: %s\n", qPrintable(why));
    return 1;
}

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Without the flush, output to a pipe would sit in the buffer while quotes keeps running.
    std::fflush(stdout);
}

QString Number(double v) { return QString::number(v, 'f', 5).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

QString Time(uint32_t t)
{
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString CodeText(uint32_t id) { return QString::fromLatin1(CodeIdToString(id)); }

// The signed 32-bit value at offset 4 tells the outcome, negative meaning refused. A record under
// eight bytes is too short to hold it and does not count as a refusal.
bool LoginRefused(RecordView r) { return r.size >= 8 && GetI32(r.data, 4) < 0; }

// Hands the records the commands print to the main thread.
class ProbeCallBack : public QuietCallBack {
public:
    // slot is the number an override hands to Post: 9 server state, 0 quote, 4 ticks, 7 day trend,
    // 13 login state. The handler in RunMarketCommand tests for the same numbers, so change both
    // together.
    std::function<void(int slot, const QByteArray& bytes)> onRecord;
    marketdata::IKDataInterface* lib = nullptr;

    int OnServerState(RecordView r) override
    {
        // The login goes out straight from the callback; the state is posted as well, since the
        // handler waits for state 3 to send its request.
        if (GetI32(r.data, 0) == 1 && lib) lib->Login(QStringLiteral("trader-probe"));
        return Post(9, r);
    }
    int OnNotifyMarket(RecordView r) override { return Post(0, r); }
    int OnTick(RecordView r) override { return Post(4, r); }
    int OnUptrend(RecordView r) override { return Post(7, r); }
    int OnLoginState(RecordView r) override { return Post(13, r); }

private:
    int Post(int slot, RecordView r)
    {
        // A deep copy, because the queued lambda may run after the view's memory is gone.
        const QByteArray bytes(reinterpret_cast<const char*>(r.data), static_cast<qsizetype>(r.size));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, slot, bytes] {
            if (onRecord) onRecord(slot, bytes);
        });
        return 0;
    }
};

// Collects the bar blocks of one request on the library's thread.
class BarCollector : public QuietCallBack {
public:
    BarCollector(marketdata::IKDataInterface* lib, const KLineRequest& r) : lib_(lib), request_(r) {}

    // Ends on an error, on a short block, or on a second without a new block. The deadline counts
    // only until the first block: with 30000 ms, a full first block at 29.5 s still gets its quiet
    // second, to 30.5 s.
    FetchedBars Wait(int timeoutMs)
    {
        constexpr auto kQuiet = std::chrono::milliseconds(1000);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock lock(mutex_);
        for (;;) {
            if (done_ || !result_.error.isEmpty()) break;
            const auto now = std::chrono::steady_clock::now();
            if (!result_.blocks.empty() && now - lastBlock_ >= kQuiet) break;
            if (result_.blocks.empty() && now >= deadline) {
                result_.error = QStringLiteral("no answer from the dealer");
                break;
            }
            // Nothing notifies when the quiet second or the deadline passes, so the wait wakes
            // every 50 ms to look at the clock; the mutex is free meanwhile, which lets the
            // callbacks add blocks.
            changed_.wait_for(lock, std::chrono::milliseconds(50));
        }
        return result_;
    }

    int OnServerState(RecordView r) override
    {
        const int32_t state = GetI32(r.data, 0);
        if (state == 1) lib_->Login(QStringLiteral("trader-probe"));
        if (state == 3) lib_->ReqKLine(request_);
        return 0;
    }
    int OnLoginState(RecordView r) override
    {
        if (LoginRefused(r)) Finish([this] { result_.error = QStringLiteral("the server refused the login"); });
        return 0;
    }
    int OnKLine(RecordView r) override
    {
        const QByteArray block(reinterpret_cast<const char*>(r.data), static_cast<qsizetype>(r.size));
        Finish([&] {
            result_.blocks.push_back(block);
            lastBlock_ = std::chrono::steady_clock::now();
            // A block below the full size is taken as the last one. An answer that fills its last
            // block exactly does not set this and ends through the quiet second in Wait.
            done_ = r.size < BarBlock::kHeadSize + kBarsPerBlock * BarRecord::kSize;
        });
        return 0;
    }

private:
    template <class F>
    void Finish(F&& change)
    {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    marketdata::IKDataInterface* lib_;
    const KLineRequest request_;
    std::mutex mutex_;
    std::condition_variable changed_;
    FetchedBars result_;
    // Has a meaning only once result_.blocks is not empty; Wait tests that first.
    std::chrono::steady_clock::time_point lastBlock_;
    bool done_ = false;
};

// Both bounds are inclusive, and *out is written only on success. ~200 is read as -200.
bool ParseInt(const QString& s, int64_t lo, int64_t hi, int64_t* out)
{
    bool ok = false;
    QString text = s;
    if (text.startsWith(QLatin1Char('~'))) text[0] = QLatin1Char('-');  // a negative number kept from the option parser
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

bool IsMarketCommand(const QString& c)
{
    return c == QLatin1String("quotes") || c == QLatin1String("bars") || c == QLatin1String("ticks") ||
           c == QLatin1String("trend");
}

int RunMarketCommand(const QString& dealerDir, const QStringList& args, int count)
{
    const QString command = args.value(0);
    QFile portsFile(QDir(dealerDir).filePath(QStringLiteral("ports.json")));
    if (!portsFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("no ports.json in %1: is the dealer running?").arg(dealerDir));
    const QJsonObject ports = QJsonDocument::fromJson(portsFile.readAll()).object();
    const bool quotes = command == QLatin1String("quotes");
    const int port = ports.value(quotes ? QStringLiteral("quote") : QStringLiteral("history")).toInt();
    // A broken file, a missing name or a value that is no number all come out of the JSON calls as
    // 0, and are refused here.
    if (port <= 0 || port > 65535) return Fail(QStringLiteral("ports.json names no market-data port"));

    // bars CODE KIND[/N] COUNT, ticks CODE COUNT, trend CODE DAYS
    int64_t kind = 0, multiple = 0, number = 0;
    if (quotes) {
        if (args.size() < 2) return Fail(QStringLiteral("quotes needs at least one CODE"));
    } else if (command == QLatin1String("bars")) {
        const QStringList k = args.value(2).split(QLatin1Char('/'));
        // The size test comes before args[3] is touched. KIND 5/3 gives kind 5 and multiple 3;
        // without a slash multiple stays 0. COUNT is held to what the int16_t cast below can
        // carry.
        if (args.size() != 4 || !ParseInt(k.value(0), 1, 38, &kind) ||
            (k.size() == 2 && !ParseInt(k[1], 1, 1000, &multiple)) || k.size() > 2 ||
            !ParseInt(args[3], -32767, 32767, &number))
            return Fail(QStringLiteral("usage: bars CODE KIND[/N] COUNT (COUNT negative: backwards from now)"));
    } else if (command == QLatin1String("ticks")) {
        if (args.size() != 3 || !ParseInt(args[2], -32767, 32767, &number) || number == 0)
            return Fail(QStringLiteral("usage: ticks CODE COUNT"));
    } else if (args.size() != 3 || !ParseInt(args[2], 1, 64, &number)) {
        return Fail(QStringLiteral("usage: trend CODE DAYS"));
    }
    std::vector<uint32_t> codes;
    // Apart from quotes only args[1] is a code; the size checks above ensure it is there, so
    // codes[0] is valid below.
    for (int i = 1; i < (quotes ? args.size() : 2); ++i) {
        const QByteArray code = args[i].toLatin1();
        if (code.isEmpty() || code.size() > 4) return Fail(QStringLiteral("a CODE has one to four characters"));
        codes.push_back(CodeIdFromString(code));
    }

    QTemporaryDir cache;  // the history library's cache lives and dies with the probe
    if (command == QLatin1String("bars")) {
        // The kind sits in the low 16 bits and the multiple above them: 5/3 gives 5 + 3 * 65536 =
        // 196613.
        const FetchedBars fetched = FetchBars(
            port, {1, 0, codes[0], 0, static_cast<int16_t>(number), static_cast<uint32_t>(kind | (multiple << 16)), 0},
            cache.path());
        if (!fetched.error.isEmpty()) return Fail(fetched.error);
        for (const QByteArray& b : fetched.blocks) {
            BarBlock block;
            if (!Decode(b, block)) continue;
            for (const BarRecord& r : block.bars)
                Print(QStringLiteral("time=%1 open=%2 high=%3 low=%4 close=%5 volume=%6 amount=%7")
                          .arg(Time(r.time), Number(r.open), Number(r.high), Number(r.low), Number(r.close),
                               Number(r.volume), Number(r.amount)));
        }
        return 0;
    }
    auto lib = marketdata::MakeKDataInterface(quotes ? ServerRole::kQuote : ServerRole::kHistory, cache.path());
    ProbeCallBack cb;
    // lib and onRecord must both be set before Init, as the library may call back from then on.
    cb.lib = lib.get();
    int printed = 0, rc = 0;
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, [] { QCoreApplication::quit(); });
    bool answered = false;
    // Large answers come as several blocks: done once the dealer is quiet.
    auto finishSoon = [&quiet, &answered] {
        answered = true;
        // Calling start on a running timer begins it anew: blocks at 0, 500 and 900 ms end the
        // loop at 1700 ms.
        quiet.start(800);
    };

    cb.onRecord = [&](int slot, const QByteArray& b) {
        if (slot == 13 && LoginRefused({reinterpret_cast<const uint8_t*>(b.constData()), static_cast<uint32_t>(b.size())})) {
            rc = Fail(QStringLiteral("the server refused the login"));
            QCoreApplication::quit();
        } else if (slot == 9 && GetI32(reinterpret_cast<const uint8_t*>(b.constData()), 0) == 3) {
            if (quotes) {
                lib->SetPushCodes(PushSetRequest{std::vector<uint32_t>(codes.begin(), codes.begin() + std::min<size_t>(codes.size(), kMaxPushCodes))});
            } else if (command == QLatin1String("ticks")) {
                lib->ReqTick({1, 0, codes[0], -1, static_cast<int32_t>(number), 0, 0});
            } else {
                // DAYS goes in negated, so 5 becomes -5; the range 1 to 64 checked above fits the
                // narrow type.
                lib->ReqUptrend({1, 0, codes[0], 0, static_cast<int16_t>(-number)});
            }
        } else if (slot == 0) {
            QuoteRecord q;
            if (!Decode(b, q)) return;
            Print(QStringLiteral("code=%1 time=%2 last=%3 buy=%4 sell=%5 open=%6 high=%7 low=%8 volume=%9")
                      .arg(CodeText(q.codeId), Time(q.time), Number(q.last), Number(q.buy), Number(q.sell),
                           Number(q.open), Number(q.high), Number(q.low), Number(q.volume)));
            // With count 0 this line does not end the loop, and quotes keep printing.
            if (count > 0 && ++printed >= count) QCoreApplication::quit();
        } else if (slot == 4) {
            TickBlock block;
            if (!Decode(b, block)) return;
            for (const TickRecord& t : block.ticks)
                Print(QStringLiteral("index=%1 time=%2 price=%3 volume=%4")
                          .arg(t.index).arg(Time(t.time), Number(t.price), Number(t.volume)));
            finishSoon();
        } else if (slot == 7) {
            DayBlock day;
            if (!Decode(b, day)) return;
            Print(QStringLiteral("day=%1 prevclose=%2 points=%3").arg(Time(day.day), Number(day.prevClose)).arg(day.points.size()));
            for (const TrendPoint& p : day.points)
                Print(QStringLiteral("time=%1 price=%2 average=%3 volume=%4")
                          .arg(Time(p.time), Number(p.price), Number(p.avgPrice), Number(p.volume)));
            finishSoon();
        }
    };
    if (lib->Init(&cb, marketdata::BuildLoginServerList(false, {{1, QStringLiteral("127.0.0.1"), port}})) != 0)
        return Fail(QStringLiteral("cannot start the market-data library"));
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        // quotes never sets answered, so without the exemption it would be cut off after 30
        // seconds. Once ticks or trend have an answer, the quiet timer ends the loop instead.
        if (!answered && !quotes) {
            rc = Fail(QStringLiteral("no answer from the dealer"));
            QCoreApplication::quit();
        }
    });
    giveUp.start(30000);
    QCoreApplication::exec();
    // Must come before the return: cb and the variables its handler refers to are locals of this
    // function.
    lib->Exit();
    return rc;
}

FetchedBars FetchBars(int port, const KLineRequest& request, const QString& cacheRoot, int timeoutMs)
{
    auto lib = marketdata::MakeKDataInterface(ServerRole::kHistory, cacheRoot);
    BarCollector collector(lib.get(), request);
    if (lib->Init(&collector, marketdata::BuildLoginServerList(false, {{1, QStringLiteral("127.0.0.1"), port}})) != 0)
        return {{}, QStringLiteral("cannot start the market-data library")};
    FetchedBars fetched = collector.Wait(timeoutMs);
    lib->Exit();  // no callback after this: the collector may go
    return fetched;
}

}  // namespace probe
