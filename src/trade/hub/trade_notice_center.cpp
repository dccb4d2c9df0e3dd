#include "trade/hub/trade_notice_center.h"

#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"

#include "libs/langtext/text_res.h"
#include "platform/window_message.h"

#include <QStringBuilder>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLangCount = 3;

// Text ids of the notices.
enum NoticeText : int {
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

bool IsZero(double x) { return std::fabs(x) < 0.001; }
// "#" and the decimal id.
QString Id(uint32_t id) { return QLatin1Char('#') + QString::number(id); }
// Each notice asks the product's digits once.
QString Price(int digits, double price) { return QString::number(price, 'f', std::clamp(digits, 0, 10)); }

// The words of one language, and the product names in it.
class NoticeWords {
public:
    NoticeWords(const CTradeData& data, int lang) : data_(data), lang_(lang), table_(CTextRes::GetInstance()->Table(lang)) {}

    int Lang() const { return lang_; }
    QString operator()(int id) const { return table_ ? table_->Text(id) : QString(); }
    QString Arg(int id, const QString& a) const { return (*this)(id).arg(a); }
    QString Arg(int id, const QString& a, const QString& b) const { return (*this)(id).arg(a, b); }
    QString Side(uint8_t dir) const { return (*this)(dir == 1 ? kBuy : kSell); }
    QString Lots(double volume) const { return Arg(kLotsFormat, QString::asprintf("%.2f", volume)); }
    QString Name(const std::string& code) const { return data_.GetProductShowNameByLang(lang_, code); }
    QString PriceOrNotSet(int digits, double price) const
    {
        return IsZero(price) ? (*this)(kNotSet) : Price(digits, price);
    }

private:
    const CTradeData& data_;
    int lang_;
    const TextTable* table_;
};

void SetTexts(TradeNoticeItem& item, int lang, QString title, QString text)
{
    QString* titles[] = {&item.title, &item.titleTraditional, &item.titleEnglish};
    QString* texts[] = {&item.text, &item.textTraditional, &item.textEnglish};
    *titles[lang] = std::move(title);
    *texts[lang] = std::move(text);
}

// Builds an item's title and text in every language with one writer.
template <typename Write>
void WriteEveryLanguage(const CTradeData& data, TradeNoticeItem& item, Write write)
{
    for (int lang = 0; lang < kLangCount; ++lang) {
        const NoticeWords words(data, lang);
        QString title;
        QString text = write(words, title);
        SetTexts(item, lang, std::move(title), std::move(text));
    }
}

int DealReasonTitleId(uint8_t reason)
{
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

}  // namespace

const QString& TradeNoticeItem::TitleIn(int lang) const
{
    return lang == 1 ? titleTraditional : lang == 2 ? titleEnglish : title;
}

const QString& TradeNoticeItem::TextIn(int lang) const
{
    return lang == 1 ? textTraditional : lang == 2 ? textEnglish : text;
}

QString GetDealReasonTitle(uint8_t reason, int lang)
{
    const int id = DealReasonTitleId(reason);
    if (id == 0)
        return {};
    CTextRes* res = CTextRes::GetInstance();
    const TextTable* table = res->Table(lang < 0 ? res->GetLangType() : lang);
    return table ? table->Text(id) : QString();
}

int CompareStopValue(double oldValue, double newValue, int digits)
{
    const double e = std::pow(10.0, -(std::abs(digits) + 1));
    if (std::fabs(newValue) < e && std::fabs(oldValue) >= e)
        return 2;
    if (std::fabs(newValue - oldValue) < e)
        return 0;
    return 1;
}

void TradeNoticeCenter::Finish(TradeNoticeItem& item)
{
    history_.push_back(std::move(item));
}

void TradeNoticeCenter::SendNotices() const
{
    if (history_.empty() || std::none_of(windows_.begin(), windows_.end(), [](const auto& w) { return !w.isNull(); }))
        return;
    TradeNoticeItem copy = history_.back();
    for (const QPointer<QObject>& w : windows_)
        if (w)
            platform::SendWindowMessage(w, platform::msg::TradeNotice, reinterpret_cast<platform::WPARAM>(&copy), 0);
}


void TradeNoticeCenter::OnDealRecord(const QMR7_DATA_DEAL* deal)
{
    if (!deal || deal->time <= tradeData_->GetFirstServerTime())
        return;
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
    TradeNoticeItem item;
    item.time = deal->time;
    item.kind = static_cast<uint8_t>(kind);
    item.productCode = deal->Symbol.toStdString();
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    const QMR7_CHICANG_INDENT* row = tradeData_->FindPositionRow(QString::number(deal->posid));
    const QString price = Price(digits, deal->price);
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        const QString head = w.Name(code) + QLatin1Char(' ') + Id(deal->posid) + QLatin1Char(' ');
        const QString lots = w.Lots(deal->volume);
        switch (deal->Reason) {
        case 1: {
            title = w(kMarketOpen);
            QString text = head + title + QLatin1Char(' ') + w.Side(deal->dr) + QLatin1Char(' ') + lots +
                           QStringLiteral(" @") + price;
            if (row)
                text += QStringLiteral("  ") + w.Arg(kStopLossValue, w.PriceOrNotSet(digits, row->stoploss)) +
                        QStringLiteral("  ") + w.Arg(kTakeProfitValue, w.PriceOrNotSet(digits, row->takeprofit));
            return text;
        }
        case 2:
        case 4: {
            title = w(kPendingOpen);
            QString detail = Id(deal->orderId) + QLatin1Char(' ') + w.Side(deal->dr) + QLatin1Char(' ') + lots +
                             QStringLiteral(" @ ") + price;
            if (row && !IsZero(row->stoploss))
                detail += QStringLiteral("  ") + w.Arg(kStopLossValue, Price(digits, row->stoploss));
            if (row && !IsZero(row->takeprofit))
                detail += QStringLiteral("  ") + w.Arg(kTakeProfitValue, Price(digits, row->takeprofit));
            return head + w.Arg(kDetailFormat, title, detail);
        }
        case 16:
        case 32:
            title = w(DealReasonTitleId(deal->Reason));
            return head + title + QStringLiteral(" (") + Id(deal->id) + QLatin1Char(' ') + w.Side(deal->dr) +
                   QLatin1Char(' ') + lots + QStringLiteral(" @") + price + QLatin1Char(')');
        default: {
            // Closes: the side shown is the closed position's.
            const bool system = deal->Reason == 64 || deal->Reason == 160;
            title = w(system ? kSystemClose : DealReasonTitleId(deal->Reason));
            return head + w.Arg(kDetailFormat, title,
                                Id(deal->id) + QLatin1Char(' ') + w.Side(deal->dr == 2 ? 1 : 2) + QLatin1Char(' ') +
                                    lots + QStringLiteral(" @") + price);
        }
        }
    });
    Finish(item);
    SendNotices();
}

void TradeNoticeCenter::AddPendingOrderNotice(const QMR7_DATA_ORDER* order)
{
    if (!order || order->orderTime <= tradeData_->GetFirstServerTime())
        return;
    TradeNoticeItem item;
    item.time = order->orderTime;
    item.kind = 16;
    item.productCode = order->symbol.toStdString();
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        title = w(kPendingOrder);
        return w.Name(code) + QLatin1Char(' ') + Id(order->id) + QLatin1Char(' ') + w(kNewPending) + QLatin1Char(' ') +
               w.Side(order->dir) + QLatin1Char(' ') + w.Lots(order->volume) + QStringLiteral(" @") +
               Price(digits, order->price) + QStringLiteral("  ") +
               w.Arg(kStopLossValue, w.PriceOrNotSet(digits, order->stoploss)) + QStringLiteral("  ") +
               w.Arg(kTakeProfitValue, w.PriceOrNotSet(digits, order->takeprofit));
    });
    Finish(item);
    SendNotices();
}

void TradeNoticeCenter::AddPendingModifiedNotice(const QMR7_DATA_ORDER* order, const QMR7_DATA_ORDER* old)
{
    if (!order)
        return;
    TradeNoticeItem item;
    item.time = order->orderTime;
    item.kind = 18;
    item.productCode = order->symbol.toStdString();
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        title = w(kModifyPending);
        QString text = w.Name(code) % QLatin1Char(' ') % Id(order->id) % QLatin1Char(' ');
        if (!old)
            return text;
        auto stop = [&](const QMR7_DATA_ORDER& o, double value, uint16_t points) {
            if (IsZero(value) || o.usedip != 0)
                return points != 0 && o.usedip != 0 ? w.Arg(kPointsFormat, QString::number(points)) : w(kNotSet);
            return Price(digits, value);
        };
        if (!IsPriceEqual(digits, order->price, old->price))
            text += QStringLiteral("  ") +
                    w.Arg(kPendingPriceChange, Price(digits, old->price), Price(digits, order->price));
        if (std::fabs(order->volume - old->volume) >= 0.001)
            text += QStringLiteral("  ") + w.Arg(kVolumeChange, QString::asprintf("%.2f", old->volume),
                                                 QString::asprintf("%.2f", order->volume));
        if (!IsPriceEqual(digits, order->stoploss, old->stoploss) || order->losspoint != old->losspoint)
            text += QStringLiteral("  ") + w.Arg(kStopLossChange, stop(*old, old->stoploss, old->losspoint),
                                                 stop(*order, order->stoploss, order->losspoint));
        if (!IsPriceEqual(digits, order->takeprofit, old->takeprofit) || order->winpoint != old->winpoint)
            text += QStringLiteral("  ") + w.Arg(kTakeProfitChange, stop(*old, old->takeprofit, old->winpoint),
                                                 stop(*order, order->takeprofit, order->winpoint));
        return text;
    });
    Finish(item);
    SendNotices();
}

void TradeNoticeCenter::AddOrderCancelledNotice(const QMR7_DATA_ORDER* order, uint8_t state, bool bySystem)
{
    if (!order)
        return;
    TradeNoticeItem item;
    item.time = order->cancelTime;
    item.kind = 16;
    item.productCode = order->symbol.toStdString();
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        title = w(kCancelOrder);
        QString text = w.Name(item.productCode) + QLatin1Char(' ') + Id(order->id) + QLatin1Char(' ');
        if (!bySystem)
            return text + w(kCancelledManually);
        // The comment is the dealer's own text, shown as it came.
        return text + w(state == 6 ? kRejectedBySystem : kCancelledBySystem) + QLatin1Char(' ') + order->Comment;
    });
    Finish(item);
    SendNotices();
}

namespace {

// "Cancelled" and the stops that went, by CompareStopValue's answers.
QString CancelledStopsText(const NoticeWords& w, bool stopLoss, bool takeProfit)
{
    const int word = stopLoss && takeProfit ? kBothStopsWord : stopLoss ? kStopLossWord : takeProfit ? kTakeProfitWord : 0;
    return w.Arg(kCancelledFormat, word ? w(word) : QString()).trimmed();
}

}  // namespace

void TradeNoticeCenter::AddStopsChangedNotice(const QMR7_CHICANG_INDENT* row, const _st_Data2_Pos* position, bool manual)
{
    if (!row || !position)
        return;
    TradeNoticeItem item;
    item.time = position->close_time;
    item.kind = 8;
    item.productCode = row->code;
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    const int s = CompareStopValue(row->stoploss, position->stoploss, digits);
    const int t = CompareStopValue(row->takeprofit, position->takeprofit, digits);
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        QString text = w.Name(code) + QStringLiteral(" #") + row->idText + QLatin1Char(' ');
        if (s != 1 && t != 1) {
            title = w(manual ? kCancelledManually : kCancelledBySystem);
            return text + CancelledStopsText(w, s == 2, t == 2);
        }
        auto value = [&](double v) { return IsPriceEqual(digits, v, 0) ? w(kNotSet) : Price(digits, v); };
        title = w(kSetStops);
        QStringList changes;
        if (s != 0)
            changes << w.Arg(kStopLossChangeLong, value(row->stoploss), value(position->stoploss));
        if (t != 0)
            changes << w.Arg(kTakeProfitChangeLong, value(row->takeprofit), value(position->takeprofit));
        return text + changes.join(QLatin1Char(' '));
    });
    Finish(item);
    SendNotices();
}

void TradeNoticeCenter::AddStopsCancelledNotice(const QMR7_CHICANG_INDENT* row, const _st_Data2_Pos* position)
{
    if (!row || !position)
        return;
    TradeNoticeItem item;
    item.time = position->stopsChangeTime;
    item.kind = 8;
    item.productCode = row->code;
    const int digits = tradeData_->GetProductDigits(row->code);
    const bool stopLoss = !IsPriceEqual(digits, row->stoploss, 0);
    const bool takeProfit = !IsPriceEqual(digits, row->takeprofit, 0);
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        title = w(kCancelledBySystem);
        return w.Name(row->code) + QStringLiteral(" #") + row->idText + QLatin1Char(' ') +
               CancelledStopsText(w, stopLoss, takeProfit);
    });
    Finish(item);
    SendNotices();
}

void TradeNoticeCenter::AddRequestFailedNotice(int code, int requestKind, int64_t nowSeconds)
{
    struct Row {
        uint8_t kind;
        int title;
    };
    static const Row kRows[] = {
        {1, kMarketOpen},     {1, kMarketOpen}, {16, kPendingOrder}, {18, kModifyPending}, {2, kMarketClose},
        {2, kMarketClose},    {8, kSetStops},   {19, kCancelOrder},  {3, kPartialClose},
    };
    if (code == 0 || requestKind < 1 || requestKind > 9)
        return;
    const Row& r = kRows[requestKind - 1];
    TradeNoticeItem item;
    item.time = nowSeconds;
    item.kind = r.kind;
    WriteEveryLanguage(*tradeData_, item, [&](const NoticeWords& w, QString& title) {
        title = w(r.title);
        return w.Arg(kFailedFirst + requestKind - 1, GetTradeErrorText(code, [&w](int id) { return w(id); }));
    });
    Finish(item);
    SendNotices();
}
