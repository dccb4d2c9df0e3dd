/*
 * Turns deals, pending orders, stop changes and failed requests into notices whose words are
 * composed on demand. An event method checks its record, copies the figures it needs and hands Add
 * a closure; Add wraps it in a TradeNoticeWriting, appends the item to the history and sends it to
 * the windows. The first TitleIn or TextIn call for a language runs the closure with that
 * language's TradeNoticeWords and caches title and text together. Notices share one
 * TradeNoticeSource with the centre, whose destructor clears it so that surviving copies stay
 * readable.
 */
#include "trade/hub/trade_notice_center.h"

#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "libs/langtext/text_res.h"
#include "platform/window_message.h"

#include <QStringBuilder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace {

// Sizes the text cache of a notice, so it must cover the language indexes 0 to 2 that Written
// uses.
constexpr int kLangCount = 3;

// Text ids of the notices.
enum NoticeText : int {
    // The numbers are keys into the text tables of CTextRes, so changing one here needs the same
    // change in the language resources.
    kMarketOpen = 70001,
    kPendingOpen = 70002,
    kMarketClose = 70003,
    kStopLossClose = 70004,
    kTakeProfitClose = 70005,
    kSystemClose = 70006,
    kPartialClose = 70007,
    kPendingOrder = 70008,
    kModifyPending = 70009,
    kCancelOrder = 70010,
    kCancelledManually = 70011,
    kCancelledBySystem = 70012,
    kSetStops = 70013,
    kRejectedBySystem = 70014,
    kNewPending = 70015,
    kBuy = 70020,
    kSell = 70021,
    kNotSet = 70022,
    kLotsFormat = 70023,
    kPointsFormat = 70024,
    kStopLossValue = 70025,
    kTakeProfitValue = 70026,
    kStopLossChange = 70027,
    kTakeProfitChange = 70028,
    kStopLossChangeLong = 70029,
    kTakeProfitChangeLong = 70030,
    kPendingPriceChange = 70031,
    kVolumeChange = 70032,
    kCancelledFormat = 70033,
    kStopLossWord = 70034,
    kTakeProfitWord = 70035,
    kBothStopsWord = 70036,
    kDetailFormat = 70037,  // a title and its deal in brackets
    kFailedFirst = 70050,  // 70050..70058 by request kind 1..9
};

// The bound is fixed and does not follow a product's digits, unlike the one in CompareStopValue.
bool IsZero(double x) { return std::fabs(x) < 0.001; }
// "#" and the decimal id.
QString Id(uint32_t id) { return QLatin1Char('#') + QString::number(id); }
// Digits are held to 0..10 whatever the product reports: 2 digits turn 1.5 into "1.50", and 12 are
// treated as 10.
QString Price(int digits, double price) { return QString::number(price, 'f', std::clamp(digits, 0, 10)); }

// `format` with %1 and %2 replaced by the arguments. A format without its
// placeholders keeps its text; a missing one (no text) shows the arguments.
QString Fill(const QString& format, std::initializer_list<const QString*> args)
{
    // With no format the non-empty arguments are joined by blanks, so a notice still carries its
    // numbers: "1.10" and "1.20" give "1.10 1.20".
    if (format.isEmpty()) {
        QStringList parts;
        for (const QString* a : args)
            if (!a->isEmpty())
                parts << *a;
        return parts.join(QLatin1Char(' '));
    }
    qsizetype size = format.size();
    for (const QString* a : args)
        size += a->size();
    QString out;
    out.reserve(size);
    qsizetype from = 0;
    // One pass over the format alone: inserted arguments are not scanned again, so a "%1" inside a
    // dealer's or product's text stays as it is. A '%' at the very end stops the loop and is
    // copied with the tail.
    for (qsizetype at = format.indexOf(QLatin1Char('%')); at >= 0 && at + 1 < format.size();
         at = format.indexOf(QLatin1Char('%'), at + 1)) {
        // "%1" gives index 0 and "%2" index 1. Another character, or a number beyond the
        // arguments, leaves the '%' in place as plain text, so "%%1" becomes "%" followed by the
        // first argument.
        const int n = format.at(at + 1).unicode() - '1';
        if (n < 0 || n >= static_cast<int>(args.size()))
            continue;
        out += QStringView(format).mid(from, at - from);
        out += *args.begin()[n];
        from = at + 2;
        // The loop step searches from at + 1, which is now the first character after the
        // placeholder.
        at = from - 1;
    }
    out += QStringView(format).mid(from);
    return out;
}

// Notes once per language that its notice texts are missing.
void NoteMissingText(int lang, int id)
{
    // One bit per language. fetch_or returns the mask as it was before, so just the first caller
    // for a language sees its bit clear and logs; later missing ids in that language stay silent.
    // Needs a small non-negative lang, which Written ensures.
    static std::atomic<unsigned> noted{0};
    const unsigned bit = 1u << lang;
    if ((noted.fetch_or(bit) & bit) == 0)
        WriteLog(1, "ERR: trade notice text %d missing in language %d; notices show their figures only.", id, lang);
}

int DealReasonTitleId(uint8_t reason)
{
    // Reasons are single bits, matched here as whole values. 0 means no title; the combined value
    // 160 (128 + 32) also ends there, and OnDealRecord picks the title for it itself.
    switch (reason) {
    case 1: return kMarketOpen;
    case 2:
    case 4: return kPendingOpen;
    case 8: return kMarketClose;
    case 16: return kStopLossClose;
    case 32: return kTakeProfitClose;
    case 64: return kSystemClose;
    case 128: return kPartialClose;
    default: return 0;
    }
}

// The figures of an order a notice says.
struct OrderFigures {
    // Copies plain values so that a closure can hold them after the order record has changed or
    // gone. The symbol is left out because Add takes it separately.
    explicit OrderFigures(const QMR7_DATA_ORDER& o)
        : id(o.id), dir(o.dir), usedip(o.usedip), losspoint(o.losspoint), winpoint(o.winpoint), volume(o.volume),
          price(o.price), stoploss(o.stoploss), takeprofit(o.takeprofit)
    {
    }
    uint32_t id;
    uint8_t dir, usedip;
    uint16_t losspoint, winpoint;
    double volume, price, stoploss, takeprofit;
};

}  // namespace

// The store that names the products, while it lives.
struct TradeNoticeSource {
    // Set to null by the centre's destructor. The writings own this struct jointly with the
    // centre, but not the store it points to.
    const CTradeData* data = nullptr;
};

// The words of one language, and the notice's product name in it.
class TradeNoticeWords {
public:
    // Built as a temporary for one Compose call. It keeps references to the source and code of the
    // writing that is calling, so it must not be stored beyond that call.
    TradeNoticeWords(const TradeNoticeSource& source, const std::string& code, int lang)
        : source_(source), code_(code), lang_(lang), table_(CTextRes::GetInstance()->Table(lang))
    {
    }

    int Lang() const { return lang_; }
    QString operator()(int id) const
    {
        // A language without a table and an id without text both end as an empty string. Arg
        // passes that on to Fill, which then shows the bare figures: a missing lots format turns
        // 1.5 into "1.50".
        QString text = table_ ? table_->Text(id) : QString();
        if (text.isEmpty())
            NoteMissingText(lang_, id);
        return text;
    }
    QString Arg(int id, const QString& a) const { return Fill((*this)(id), {&a}); }
    QString Arg(int id, const QString& a, const QString& b) const { return Fill((*this)(id), {&a, &b}); }
    // Direction 1 is the buy side; any other value reads as sell.
    QString Side(uint8_t dir) const { return (*this)(dir == 1 ? kBuy : kSell); }
    QString Lots(double volume) const { return Arg(kLotsFormat, QString::asprintf("%.2f", volume)); }
    QString Name() const
    {
        // The name is looked up when the text is composed, not when the event came. Once the store
        // is gone the product code stands in for it, while texts already cached keep the name they
        // were written with.
        return source_.data ? source_.data->GetProductShowNameByLang(lang_, code_) : QString::fromStdString(code_);
    }
    QString PriceOrNotSet(int digits, double price) const
    {
        return IsZero(price) ? (*this)(kNotSet) : Price(digits, price);
    }

private:
    const TradeNoticeSource& source_;
    const std::string& code_;
    int lang_;
    const TextTable* table_;
};

// A notice's title and text, written in a language when first asked.
class TradeNoticeWriting {
public:
    // Sharing the source lets a notice copied out of the history outlive the centre without a
    // dangling store pointer.
    TradeNoticeWriting(std::shared_ptr<const TradeNoticeSource> source, std::string code)
        : source_(std::move(source)), code_(std::move(code))
    {
    }
    virtual ~TradeNoticeWriting() = default;
    TradeNoticeWriting(const TradeNoticeWriting&) = delete;
    TradeNoticeWriting& operator=(const TradeNoticeWriting&) = delete;

    const QString& Title(int lang) const { return Written(lang).title; }
    const QString& Text(int lang) const { return Written(lang).text; }

private:
    struct Texts {
        // A flag of its own, because a composed text may rightly be empty and would otherwise be
        // composed again at each read.
        bool written = false;
        QString title;
        QString text;
    };
    // The text; the title through `title`.
    virtual QString Compose(const TradeNoticeWords& words, QString& title) const = 0;

    const Texts& Written(int lang) const
    {
        // Indexes other than 1 and 2 fall back to slot 0. The same mapping is passed to the words
        // below, so a slot holds the language it stands for.
        Texts& t = texts_[static_cast<size_t>(lang == 1 || lang == 2 ? lang : 0)];
        if (!t.written) {
            // Title and text are made together, so reading either one fills both. The cache is
            // changed inside a const method without a lock, which is why reads must stay on one
            // thread.
            t.text = Compose(TradeNoticeWords(*source_, code_, lang == 1 || lang == 2 ? lang : 0), t.title);
            t.written = true;
        }
        return t;
    }

    std::shared_ptr<const TradeNoticeSource> source_;
    std::string code_;
    mutable std::array<Texts, kLangCount> texts_;
};

namespace {

// Hides the closure's type behind the base class, so that items with different closures fit in one
// history. Compose is const, so the closure must be callable as const and cannot be a mutable
// lambda.
template <typename Write>
class TradeNoticeWritingOf final : public TradeNoticeWriting {
public:
    TradeNoticeWritingOf(std::shared_ptr<const TradeNoticeSource> source, std::string code, Write write)
        : TradeNoticeWriting(std::move(source), std::move(code)), write_(std::move(write))
    {
    }

private:
    QString Compose(const TradeNoticeWords& words, QString& title) const override { return write_(words, title); }

    Write write_;
};

}  // namespace

const QString& TradeNoticeItem::TitleIn(int lang) const
{
    // A writing takes precedence and the item's own strings are then ignored. The reference points
    // into the writing's cache, so it is good while some copy of the item holds that writing.
    if (writing)
        return writing->Title(lang);
    return lang == 1 ? titleTraditional : lang == 2 ? titleEnglish : title;
}

const QString& TradeNoticeItem::TextIn(int lang) const
{
    if (writing)
        return writing->Text(lang);
    return lang == 1 ? textTraditional : lang == 2 ? textEnglish : text;
}

QString GetDealReasonTitle(uint8_t reason, int lang)
{
    // Goes straight to the text table, so a missing text is not logged here. Reason 160 yields ""
    // although its notice does have a title.
    const int id = DealReasonTitleId(reason);
    if (id == 0)
        return {};
    CTextRes* res = CTextRes::GetInstance();
    // A negative index selects the language currently set in CTextRes.
    const TextTable* table = res->Table(lang < 0 ? res->GetLangType() : lang);
    return table ? table->Text(id) : QString();
}

int CompareStopValue(double oldValue, double newValue, int digits)
{
    // A tenth of the last shown digit: 2 digits give 0.001, so 1.50 to 1.5004 counts as unchanged
    // and 1.50 to 1.51 as changed. The absolute value keeps the bound small if digits is negative.
    const double e = std::pow(10.0, -(std::abs(digits) + 1));
    // Tested first, since a cleared stop also differs from its old value and would otherwise be
    // answered as 1. With 2 digits, 1.50 to 0 gives 2, 0 to 1.50 gives 1 and 0 to 0 gives 0.
    if (std::fabs(newValue) < e && std::fabs(oldValue) >= e)
        return 2;
    if (std::fabs(newValue - oldValue) < e)
        return 0;
    return 1;
}

// The store is borrowed, not owned. The event methods read digits and rows from it, so it must
// stay alive while they are called.
TradeNoticeCenter::TradeNoticeCenter(CTradeData* tradeData)
    : tradeData_(tradeData), source_(std::make_shared<TradeNoticeSource>(TradeNoticeSource{tradeData}))
{
}

// Copies of notices may still hold the source, so the pointer is cleared rather than left to
// dangle; Name then returns the product code.
TradeNoticeCenter::~TradeNoticeCenter() { source_->data = nullptr; }

template <typename Write>
void TradeNoticeCenter::Add(int64_t time, uint8_t kind, std::string code, Write write)
{
    TradeNoticeItem item;
    item.time = time;
    item.kind = kind;
    // The code is copied into the writing here and moved into the item on the next line; swapping
    // the two lines would leave the writing with a moved-from code.
    item.writing = std::make_shared<const TradeNoticeWritingOf<Write>>(source_, code, std::move(write));
    item.productCode = std::move(code);
    history_.push_back(std::move(item));
    // Must follow the push, because SendNotices sends the last item of the history.
    SendNotices();
}

void TradeNoticeCenter::SendNotices() const
{
    // Returns before copying when there is no live window, which includes an empty list. The
    // notice stays in the history and is not sent later to windows that register afterwards.
    if (history_.empty() || std::none_of(windows_.begin(), windows_.end(), [](const auto& w) { return !w.isNull(); }))
        return;
    // The windows get the address of a local copy, so it stays valid if a handler clears or
    // extends the history. The copy shares the writing, so a text composed by a window is also
    // ready for the history.
    TradeNoticeItem copy = history_.back();
    for (const QPointer<QObject>& w : windows_)
        if (w)
            platform::SendWindowMessage(w, platform::msg::TradeNotice, reinterpret_cast<platform::WPARAM>(&copy), 0);
}

// Each builder keeps the figures its notice says (never the records, which
// change or go) and the product's digits as they were.

void TradeNoticeCenter::OnDealRecord(const QMR7_DATA_DEAL* deal)
{
    // Deals stamped at or before the first server time make no notice.
    if (!deal || deal->time <= tradeData_->GetFirstServerTime())
        return;
    // Chooses the notice kind and also filters: a reason not listed returns without a notice, so
    // the closure below meets just these eight values.
    int kind = 0;
    switch (deal->Reason) {
    case 1: kind = 1; break;
    case 2:
    case 4: kind = 17; break;
    case 8: kind = 2; break;
    case 128: kind = 3; break;
    case 64:
    case 160: kind = 15; break;
    case 16: kind = 9; break;
    case 32: kind = 10; break;
    default: return;
    }
    std::string code = deal->Symbol.toStdString();
    const int digits = tradeData_->GetProductDigits(code);
    // The position is found by its id in decimal form and may be absent. Its stops are copied now,
    // so the notice tells those in force at the event even if it is first read much later.
    const QMR7_CHICANG_INDENT* row = tradeData_->FindPositionRow(QString::number(deal->posid));
    const bool hasRow = row != nullptr;
    const double stoploss = row ? row->stoploss : 0, takeprofit = row ? row->takeprofit : 0;
    const uint32_t posid = deal->posid, orderId = deal->orderId, id = deal->id;
    const uint8_t reason = deal->Reason, dir = deal->dr;
    const double volume = deal->volume, dealPrice = deal->price;
    // The code can be moved away because the closure does not capture it; it gets the product name
    // through the words.
    Add(deal->time, static_cast<uint8_t>(kind), std::move(code), [=](const TradeNoticeWords& w, QString& title) {
        const QString price = Price(digits, dealPrice);
        const QString head = w.Name() + QLatin1Char(' ') + Id(posid) + QLatin1Char(' ');
        const QString lots = w.Lots(volume);
        switch (reason) {
        case 1: {
            title = w(kMarketOpen);
            QString text =
                head + title + QLatin1Char(' ') + w.Side(dir) + QLatin1Char(' ') + lots + QStringLiteral(" @") + price;
            // Without a position row the stops are unknown, so they are left out instead of being
            // shown as "not set". With a row, a zero stop does say "not set".
            if (hasRow)
                text += QStringLiteral("  ") + w.Arg(kStopLossValue, w.PriceOrNotSet(digits, stoploss)) +
                        QStringLiteral("  ") + w.Arg(kTakeProfitValue, w.PriceOrNotSet(digits, takeprofit));
            return text;
        }
        case 2:
        case 4: {
            title = w(kPendingOpen);
            QString detail =
                Id(orderId) + QLatin1Char(' ') + w.Side(dir) + QLatin1Char(' ') + lots + QStringLiteral(" @ ") + price;
            // Zero covers both a missing row and a stop that is not set, and either way the figure
            // is left out.
            if (!IsZero(stoploss))
                detail += QStringLiteral("  ") + w.Arg(kStopLossValue, Price(digits, stoploss));
            if (!IsZero(takeprofit))
                detail += QStringLiteral("  ") + w.Arg(kTakeProfitValue, Price(digits, takeprofit));
            return head + w.Arg(kDetailFormat, title, detail);
        }
        case 16:
        case 32:
            title = w(DealReasonTitleId(reason));
            return head + title + QStringLiteral(" (") + Id(id) + QLatin1Char(' ') + w.Side(dir) + QLatin1Char(' ') +
                   lots + QStringLiteral(" @") + price + QLatin1Char(')');
        default: {
            // Closes: the side shown is the closed position's.
            const bool system = reason == 64 || reason == 160;
            // DealReasonTitleId returns 0 for 160, so both system reasons are given their title
            // here.
            title = w(system ? kSystemClose : DealReasonTitleId(reason));
            // A deal with direction 2 closed a buy position, so Side receives 1; other directions
            // pass 2.
            return head + w.Arg(kDetailFormat, title,
                                Id(id) + QLatin1Char(' ') + w.Side(dir == 2 ? 1 : 2) + QLatin1Char(' ') + lots +
                                    QStringLiteral(" @") + price);
        }
        }
    });
}

void TradeNoticeCenter::AddPendingOrderNotice(const QMR7_DATA_ORDER* order)
{
    if (!order || order->orderTime <= tradeData_->GetFirstServerTime())
        return;
    std::string code = order->symbol.toStdString();
    // Digits are read before the code is moved into Add, and the price keeps that format even if
    // the product changes later.
    const int digits = tradeData_->GetProductDigits(code);
    const OrderFigures o(*order);
    Add(order->orderTime, 16, std::move(code), [=](const TradeNoticeWords& w, QString& title) {
        title = w(kPendingOrder);
        return w.Name() + QLatin1Char(' ') + Id(o.id) + QLatin1Char(' ') + w(kNewPending) + QLatin1Char(' ') +
               w.Side(o.dir) + QLatin1Char(' ') + w.Lots(o.volume) + QStringLiteral(" @") + Price(digits, o.price) +
               QStringLiteral("  ") + w.Arg(kStopLossValue, w.PriceOrNotSet(digits, o.stoploss)) +
               QStringLiteral("  ") + w.Arg(kTakeProfitValue, w.PriceOrNotSet(digits, o.takeprofit));
    });
}

void TradeNoticeCenter::AddPendingModifiedNotice(const QMR7_DATA_ORDER* order, const QMR7_DATA_ORDER* old)
{
    if (!order)
        return;
    std::string code = order->symbol.toStdString();
    const int digits = tradeData_->GetProductDigits(code);
    const OrderFigures now(*order);
    // The earlier order is optional. Without it there is nothing to compare, and the text ends
    // after the product and id.
    const std::optional<OrderFigures> before = old ? std::optional<OrderFigures>(*old) : std::nullopt;
    Add(order->orderTime, 18, std::move(code), [=](const TradeNoticeWords& w, QString& title) {
        title = w(kModifyPending);
        QString text = w.Name() % QLatin1Char(' ') % Id(now.id) % QLatin1Char(' ');
        if (!before)
            return text;
        const OrderFigures& was = *before;
        // Words one stop in the mode of its own order: with usedip set, 50 points read through the
        // points format and 0 points as "not set"; without it, 1.2 at 4 digits reads "1.2000" and
        // zero "not set". A change from points to price therefore shows both forms.
        auto stop = [&](const OrderFigures& o, double value, uint16_t points) {
            if (IsZero(value) || o.usedip != 0)
                return points != 0 && o.usedip != 0 ? w.Arg(kPointsFormat, QString::number(points)) : w(kNotSet);
            return Price(digits, value);
        };
        if (!IsPriceEqual(digits, now.price, was.price))
            text += QStringLiteral("  ") + w.Arg(kPendingPriceChange, Price(digits, was.price), Price(digits, now.price));
        if (std::fabs(now.volume - was.volume) >= 0.001)
            text += QStringLiteral("  ") + w.Arg(kVolumeChange, QString::asprintf("%.2f", was.volume),
                                                 QString::asprintf("%.2f", now.volume));
        // A stop may be carried by the price or by the points, so a difference in either one adds
        // the line.
        if (!IsPriceEqual(digits, now.stoploss, was.stoploss) || now.losspoint != was.losspoint)
            text += QStringLiteral("  ") + w.Arg(kStopLossChange, stop(was, was.stoploss, was.losspoint),
                                                 stop(now, now.stoploss, now.losspoint));
        if (!IsPriceEqual(digits, now.takeprofit, was.takeprofit) || now.winpoint != was.winpoint)
            text += QStringLiteral("  ") + w.Arg(kTakeProfitChange, stop(was, was.takeprofit, was.winpoint),
                                                 stop(now, now.takeprofit, now.winpoint));
        return text;
    });
}

void TradeNoticeCenter::AddOrderCancelledNotice(const QMR7_DATA_ORDER* order, uint8_t state, bool bySystem)
{
    if (!order)
        return;
    const uint32_t id = order->id;
    const QString comment = order->Comment;
    Add(order->cancelTime, 16, order->symbol.toStdString(), [=](const TradeNoticeWords& w, QString& title) {
        title = w(kCancelOrder);
        QString text = w.Name() + QLatin1Char(' ') + Id(id) + QLatin1Char(' ');
        // The state and the comment matter just for a cancellation by the system; a manual one
        // ends here. State 6 selects the rejected wording.
        if (!bySystem)
            return text + w(kCancelledManually);
        // The comment is the dealer's own text, shown as it came.
        return text + w(state == 6 ? kRejectedBySystem : kCancelledBySystem) + QLatin1Char(' ') + comment;
    });
}

namespace {

// "Cancelled" and the stops that went, by CompareStopValue's answers.
QString CancelledStopsText(const TradeNoticeWords& w, bool stopLoss, bool takeProfit)
{
    // With neither stop gone the word stays empty, and trimming removes the blank that its
    // placeholder leaves at an end of the format.
    const int word = stopLoss && takeProfit ? kBothStopsWord : stopLoss ? kStopLossWord : takeProfit ? kTakeProfitWord : 0;
    return w.Arg(kCancelledFormat, word ? w(word) : QString()).trimmed();
}

}  // namespace

// The row supplies the old stops and the position the new ones, so call this before the row is
// updated from the position; afterwards both comparisons would answer 0.
void TradeNoticeCenter::AddStopsChangedNotice(const QMR7_CHICANG_INDENT* row, const _st_Data2_Pos* position, bool manual)
{
    if (!row || !position)
        return;
    const int digits = tradeData_->GetProductDigits(row->code);
    const int s = CompareStopValue(row->stoploss, position->stoploss, digits);
    const int t = CompareStopValue(row->takeprofit, position->takeprofit, digits);
    const QString idText = row->idText;
    const double oldStop = row->stoploss, oldTake = row->takeprofit;
    const double newStop = position->stoploss, newTake = position->takeprofit;
    Add(position->close_time, 8, row->code, [=](const TradeNoticeWords& w, QString& title) {
        QString text = w.Name() + QStringLiteral(" #") + idText + QLatin1Char(' ');
        // Nothing was set or moved, so this is a cancellation: answers 2 and 0 name the stop loss
        // alone. With 2 and 1 the code goes on below and lists both changes, the cleared stop
        // ending in "not set".
        if (s != 1 && t != 1) {
            title = w(manual ? kCancelledManually : kCancelledBySystem);
            return text + CancelledStopsText(w, s == 2, t == 2);
        }
        auto value = [&](double v) { return IsPriceEqual(digits, v, 0) ? w(kNotSet) : Price(digits, v); };
        title = w(kSetStops);
        QStringList changes;
        if (s != 0)
            changes << w.Arg(kStopLossChangeLong, value(oldStop), value(newStop));
        if (t != 0)
            changes << w.Arg(kTakeProfitChangeLong, value(oldTake), value(newTake));
        return text + changes.join(QLatin1Char(' '));
    });
}

// The stops that went are read from the row, which must still hold them; the position gives just
// the time.
void TradeNoticeCenter::AddStopsCancelledNotice(const QMR7_CHICANG_INDENT* row, const _st_Data2_Pos* position)
{
    if (!row || !position)
        return;
    const int digits = tradeData_->GetProductDigits(row->code);
    const bool stopLoss = !IsPriceEqual(digits, row->stoploss, 0);
    const bool takeProfit = !IsPriceEqual(digits, row->takeprofit, 0);
    const QString idText = row->idText;
    Add(position->stopsChangeTime, 8, row->code, [=](const TradeNoticeWords& w, QString& title) {
        title = w(kCancelledBySystem);
        return w.Name() + QStringLiteral(" #") + idText + QLatin1Char(' ') + CancelledStopsText(w, stopLoss, takeProfit);
    });
}

void TradeNoticeCenter::AddRequestFailedNotice(int code, int requestKind, int64_t nowSeconds)
{
    struct Row {
        uint8_t kind;
        int title;
    };
    // Indexed by request kind minus 1, so the order of the rows matters. Some kinds share a row's
    // content, but their failure texts differ: kind 7 gets notice kind 8, the title kSetStops and
    // text id 70056.
    static const Row kRows[] = {
        {1, kMarketOpen},     {1, kMarketOpen}, {16, kPendingOrder}, {18, kModifyPending}, {2, kMarketClose},
        {2, kMarketClose},    {8, kSetStops},   {19, kCancelOrder},  {3, kPartialClose},
    };
    // Code 0 is no failure. The range check protects both the table index and the text id computed
    // in the closure.
    if (code == 0 || requestKind < 1 || requestKind > 9)
        return;
    const Row r = kRows[requestKind - 1];
    // A failed request carries no product, so the code is empty and the text does not call Name.
    Add(nowSeconds, r.kind, std::string(), [=](const TradeNoticeWords& w, QString& title) {
        title = w(r.title);
        // The error text is fetched in the language being composed, so it follows a language
        // switch like the rest of the notice.
        return w.Arg(kFailedFirst + requestKind - 1, GetTradeErrorText(code, w.Lang()));
    });
}
