#include "trade/hub/trade_notice_center.h"

#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"

#include "platform/window_message.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

const QString kBuy = QStringLiteral("买入");
const QString kSell = QStringLiteral("卖出");
const QString kNotSet = QStringLiteral("没有设置");

bool IsZero(double x) { return std::fabs(x) < 0.001; }
QString Side(uint8_t dir) { return dir == 1 ? kBuy : kSell; }
QString Lots(double volume) { return QString::asprintf("%.2f手", volume); }
// "#" and the decimal id, made in one allocation.
QString Id(uint32_t id)
{
    char16_t text[11];
    char16_t* begin = std::end(text);
    do {
        *--begin = static_cast<char16_t>(u'0' + id % 10);
        id /= 10;
    } while (id != 0);
    *--begin = u'#';
    return QStringView(begin, std::end(text)).toString();
}
// Each notice asks the product's digits once.
QString Price(int digits, double price) { return QString::number(price, 'f', std::clamp(digits, 0, 10)); }

// Lengths fixed at compile time: the tables run for every notice.
struct Replacement {
    QStringView from;
    QStringView to;
};
constexpr Replacement kTextTable[] = {
    {u"买入", u"買入"}, {u"卖出", u"賣出"}, {u"止损", u"止損"}, {u"开仓", u"開倉"}, {u"平仓", u"平倉"},
    {u"挂单", u"掛單"}, {u"没有设置", u"沒有設置"}, {u"系统", u"系統"}, {u"拒绝", u"拒絕"}, {u"手动", u"手動"},
    {u"价格", u"價格"}, {u"数", u"數"}, {u"点", u"點"}, {u"失败", u"失敗"}, {u"闪电", u"閃電"},
    // Words of the titles that the texts repeat, so no simplified word is left.
    {u"市价", u"市價"}, {u"设置", u"設置"}, {u"撤单", u"撤單"}, {u"下单", u"下單"},
};
constexpr Replacement kTitleTable[] = {
    {u"系统", u"系統"}, {u"市价", u"市價"}, {u"开仓", u"開倉"}, {u"平仓", u"平倉"}, {u"挂单", u"掛單"}, {u"止损", u"止損"},
    {u"设置", u"設置"}, {u"手动", u"手動"}, {u"闪电", u"閃電"}, {u"撤单", u"撤單"}, {u"失败", u"失敗"},
};

// Words are looked for only when a letter of the text may start one: a
// bit per table entry, filed by the low bits of its first letter.
template <size_t N>
constexpr std::array<uint32_t, 64> FirstLetterBuckets(const Replacement (&table)[N])
{
    static_assert(N <= 32);
    std::array<uint32_t, 64> buckets{};
    for (size_t i = 0; i < N; ++i)
        buckets[table[i].from.front().unicode() % 64] |= uint32_t{1} << i;
    return buckets;
}

template <size_t N>
constexpr bool SameLengths(const Replacement (&table)[N])
{
    for (const Replacement& r : table)
        if (r.from.empty() || r.from.size() != r.to.size())
            return false;
    return true;
}
static_assert(SameLengths(kTextTable) && SameLengths(kTitleTable));

// As QString::replace of equal lengths: the matches, left to right and not
// overlapping, overwritten in place (one copy when the text is shared).
void ReplaceWord(QString& s, QStringView from, QStringView to)
{
    // A plain search: the texts are short and the general one costs more
    // to set up than these words take to find.
    auto view = [](QStringView v) { return std::u16string_view(v.utf16(), static_cast<size_t>(v.size())); };
    const std::u16string_view word = view(from);
    size_t at = view(s).find(word);
    if (at == std::u16string_view::npos)
        return;
    QChar* text = s.data();
    do {
        std::copy(to.begin(), to.end(), text + at);
        at = view(s).find(word, at + word.size());
    } while (at != std::u16string_view::npos);
}

// In table order, as each notice is built. One pass finds the words that can
// be there: a replacement keeps every first letter of a word it holds.
template <const auto& table>
void Replace(QString& s)
{
    constexpr size_t N = std::size(table);
    static constexpr std::array<uint32_t, 64> kBuckets = FirstLetterBuckets(table);
    uint32_t maybe = 0;
    for (const QChar c : std::as_const(s))
        if (c.unicode() >= 0x2E80)  // no word starts below the CJK blocks
            maybe |= kBuckets[c.unicode() % 64];
    for (size_t i = 0; i < N; ++i)
        if (maybe & (uint32_t{1} << i))
            ReplaceWord(s, table[i].from, table[i].to);
}

}  // namespace

QString GetDealReasonTitle(uint8_t reason)
{
    switch (reason) {
    case 1: return QStringLiteral("市价开仓");
    case 2:
    case 4: return QStringLiteral("挂单开仓");
    case 8: return QStringLiteral("市价平仓");
    case 16: return QStringLiteral("止损平仓");
    case 32: return QStringLiteral("止盈平仓");
    case 64: return QStringLiteral("系统平仓");
    case 128: return QStringLiteral("部分平仓");
    default: return {};
    }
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

QString TradeNoticeCenter::Name(const std::string& code) const { return tradeData_->GetProductShowName(code); }


void TradeNoticeCenter::FillTraditionalNoticeTexts(const std::string& code, TradeNoticeItem& item) const
{
    QString work = item.textTraditional.isEmpty() ? item.text : item.textTraditional;
    if (!code.empty()) {
        QString simplified, traditional;
        tradeData_->GetProductNames(code, &simplified, &traditional);
        if (!traditional.isEmpty())
            item.text.replace(traditional, simplified);
        if (!simplified.isEmpty())
            work.replace(simplified, traditional);
    }
    Replace<kTextTable>(work);
    item.textTraditional = work;
    item.titleTraditional = item.title;
    Replace<kTitleTable>(item.titleTraditional);
}

void TradeNoticeCenter::Finish(TradeNoticeItem& item)
{
    FillTraditionalNoticeTexts(item.productCode, item);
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
    TradeNoticeItem item;
    item.time = deal->time;
    item.productCode = deal->Symbol.toStdString();
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    const QString head = Name(code) + QLatin1Char(' ') + Id(deal->posid) + QLatin1Char(' ');
    const QString closedSide = deal->dr == 2 ? kBuy : kSell;
    const QMR7_CHICANG_INDENT* row = tradeData_->FindPositionRow(QString::number(deal->posid));
    switch (deal->Reason) {
    case 1: {
        item.kind = 1;
        item.title = GetDealReasonTitle(1);
        item.text = head + item.title + QLatin1Char(' ') + Side(deal->dr) + QLatin1Char(' ') + Lots(deal->volume) +
                    QStringLiteral(" @") + Price(digits, deal->price);
        if (row)
            item.text += QStringLiteral("  止损：") + (IsZero(row->stoploss) ? kNotSet : Price(digits, row->stoploss)) +
                         QStringLiteral("  止盈：") + (IsZero(row->takeprofit) ? kNotSet : Price(digits, row->takeprofit));
        break;
    }
    case 2:
    case 4: {
        item.kind = 17;
        item.title = GetDealReasonTitle(deal->Reason);
        item.text = head + item.title + QLatin1Char('(') + Id(deal->orderId) + QLatin1Char(' ') + Side(deal->dr) +
                    QLatin1Char(' ') + Lots(deal->volume) + QStringLiteral(" @ ") + Price(digits, deal->price);
        if (row && !IsZero(row->stoploss))
            item.text += QStringLiteral("  止损：") + Price(digits, row->stoploss);
        if (row && !IsZero(row->takeprofit))
            item.text += QStringLiteral("  止盈：") + Price(digits, row->takeprofit);
        item.text += QLatin1Char(')');
        break;
    }
    case 8:
    case 128:
    case 64:
    case 160: {
        const bool system = deal->Reason == 64 || deal->Reason == 160;
        item.kind = system ? 15 : deal->Reason == 8 ? 2 : 3;
        item.title = system ? QStringLiteral("系统平仓") : GetDealReasonTitle(deal->Reason);
        item.text = head + item.title + QStringLiteral("(") + Id(deal->id) + QLatin1Char(' ') + closedSide +
                    QLatin1Char(' ') + Lots(deal->volume) + QStringLiteral(" @") + Price(digits, deal->price) +
                    QLatin1Char(')');
        break;
    }
    case 16:
    case 32: {
        item.kind = deal->Reason == 16 ? 9 : 10;
        item.title = GetDealReasonTitle(deal->Reason);
        item.text = head + item.title + QStringLiteral(" (") + Id(deal->id) + QLatin1Char(' ') + Side(deal->dr) +
                    QLatin1Char(' ') + Lots(deal->volume) + QStringLiteral(" @") + Price(digits, deal->price) +
                    QLatin1Char(')');
        break;
    }
    default:
        return;
    }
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
    item.title = QStringLiteral("挂单");
    item.productCode = order->symbol.toStdString();
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    item.text = Name(code) + QLatin1Char(' ') + Id(order->id) + QStringLiteral(" 新增挂单 ") + Side(order->dir) +
                QLatin1Char(' ') + Lots(order->volume) + QStringLiteral(" @") + Price(digits, order->price) +
                QStringLiteral("  止损：") + (IsZero(order->stoploss) ? kNotSet : Price(digits, order->stoploss)) +
                QStringLiteral("  止盈：") + (IsZero(order->takeprofit) ? kNotSet : Price(digits, order->takeprofit));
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
    item.title = QStringLiteral("修改挂单");
    item.productCode = order->symbol.toStdString();
    const std::string& code = item.productCode;
    const int digits = tradeData_->GetProductDigits(code);
    // Built in one allocation: orders change at every tick.
    item.text = Name(code) % QLatin1Char(' ') % Id(order->id) % QLatin1Char(' ');
    if (old) {
        auto stop = [&](const QMR7_DATA_ORDER& o, double value, uint16_t points) {
            if (IsZero(value) || o.usedip != 0)
                return points != 0 && o.usedip != 0 ? QStringLiteral("%1点").arg(points) : kNotSet;
            return Price(digits, value);
        };
        if (!IsPriceEqual(digits, order->price, old->price))
            item.text += QStringLiteral("  挂单价格：") % Price(digits, old->price) % QStringLiteral(" -> ") %
                         Price(digits, order->price);
        if (std::fabs(order->volume - old->volume) >= 0.001)
            item.text += QStringLiteral("  手数：") % QString::asprintf("%.2f", old->volume) % QStringLiteral(" -> ") %
                         QString::asprintf("%.2f", order->volume);
        if (!IsPriceEqual(digits, order->stoploss, old->stoploss) || order->losspoint != old->losspoint)
            item.text += QStringLiteral("  止损：") % stop(*old, old->stoploss, old->losspoint) % QStringLiteral(" -> ") %
                         stop(*order, order->stoploss, order->losspoint);
        if (!IsPriceEqual(digits, order->takeprofit, old->takeprofit) || order->winpoint != old->winpoint)
            item.text += QStringLiteral("  止盈：") % stop(*old, old->takeprofit, old->winpoint) %
                         QStringLiteral(" -> ") % stop(*order, order->takeprofit, order->winpoint);
    }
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
    item.title = QStringLiteral("撤单");
    item.productCode = order->symbol.toStdString();
    item.text = tradeData_->GetProductShowNameOf(order->symbol) + QLatin1Char(' ') + Id(order->id);
    if (!bySystem)
        item.text += QStringLiteral(" 手动取消");
    else
        item.text += (state == 6 ? QStringLiteral(" 系统拒绝 ") : QStringLiteral(" 系统取消 ")) + order->Comment;
    Finish(item);
    SendNotices();
}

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
    item.text = Name(code) + QStringLiteral(" #") + row->idText;
    if (s != 1 && t != 1) {
        item.text += QStringLiteral(" 取消");
        if (s == 2)
            item.text += QStringLiteral("止损");
        if (t == 2)
            item.text += QStringLiteral("止盈");
        item.title = manual ? QStringLiteral("手动取消") : QStringLiteral("系统取消");
    } else {
        auto value = [&](double v) { return IsPriceEqual(digits, v, 0) ? kNotSet : Price(digits, v); };
        if (s != 0)
            item.text += QStringLiteral(" 止损： ") + value(row->stoploss) + QStringLiteral(" --> ") +
                         value(position->stoploss);
        if (t != 0)
            item.text += QStringLiteral(" 止盈： ") + value(row->takeprofit) + QStringLiteral(" --> ") +
                         value(position->takeprofit);
        item.title = QStringLiteral("设置止损止盈");
    }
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
    item.title = QStringLiteral("系统取消");
    item.productCode = row->code;
    const int digits = tradeData_->GetProductDigits(row->code);
    item.text = Name(row->code) + QStringLiteral(" #") + row->idText + QStringLiteral(" 取消");
    if (!IsPriceEqual(digits, row->stoploss, 0))
        item.text += QStringLiteral("止损");
    if (!IsPriceEqual(digits, row->takeprofit, 0))
        item.text += QStringLiteral("止盈");
    Finish(item);
    SendNotices();
}

void TradeNoticeCenter::AddRequestFailedNotice(int code, int requestKind, int64_t nowSeconds)
{
    struct Row {
        uint8_t kind;
        const char16_t* title;
        const char16_t* prefix;
    };
    static const Row kRows[] = {
        {1, u"市价开仓", u"开仓失败！"},      {1, u"市价开仓", u"闪电下单失败！"}, {16, u"挂单", u"挂单失败！"},
        {18, u"修改挂单", u"修改挂单失败！"}, {2, u"市价平仓", u"平仓失败！"},     {2, u"市价平仓", u"闪电平仓失败！"},
        {8, u"设置止损止盈", u"设置止损止盈失败！"}, {19, u"撤单", u"撤单失败！"}, {3, u"部分平仓", u"部分平仓失败！"},
    };
    if (code == 0 || requestKind < 1 || requestKind > 9)
        return;
    const Row& r = kRows[requestKind - 1];
    TradeNoticeItem item;
    item.time = nowSeconds;
    item.kind = r.kind;
    item.title = QString::fromUtf16(r.title);
    item.text = QString::fromUtf16(r.prefix) + GetTradeErrorText(code);
    Finish(item);
    SendNotices();
}
