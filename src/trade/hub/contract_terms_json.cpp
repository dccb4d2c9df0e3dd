/*
 * Turns one product of the trade store into the JSON text of its contract terms. The quote code is
 * looked up in the dictionary and then in the store, and a miss in either yields no text. Words,
 * time zone and time format come in through ProductSpecSettings, so the builder itself does not
 * touch the application's configuration; the short overload fills them from the running
 * application. The weekly hours are computed apart, as seven lines that move sessions into the
 * display zone and split them at midnight.
 */
#include "trade/hub/contract_terms_json.h"

#include "trade/store/trade_data.h"

#include "app/config/client_config.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "libs/langtext/text_res.h"
#include "libs/protocol/trade_records.h"

#include <json/value.h>

namespace {

constexpr int kMinutesPerDay = 1440;

Json::Value Text(const QString& text) { return Json::Value(text.toStdString()); }

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Text ids of the terms' own words.
constexpr int kTextStopPoints = 70200, kTextStatusClosed = 70210, kTextStatusOpen = 70211, kTextStatusQuotesOnly = 70212,
              kTextStatusCloseOnly = 70213, kTextStatusNoProduct = 70214, kTextStatusExpired = 70215,
              kTextStatusOutOfHours = 70216, kTextStatusHoliday = 70217, kTextStatusUnknown = 70218,
              kTextDealKinds = 70220, kTextOrderKinds = 70221;

// Stop distance in pips: one decimal fewer than the ratio has digits. A
// ratio of 0 counts as 1 rather than dividing by zero.
QString StopRangeText(const QMR7_DATA_SYMBOL& s, const QString& format)
{
    // With a ratio of 10 and a StopLevel of 55, the text "10" has two digits, which leaves one
    // decimal: 5.5. A ratio of 1 gives no decimals.
    const uint32_t ratio = s.GetPipsRatio() != 0 ? s.GetPipsRatio() : 1;
    const int decimals = static_cast<int>(QString::number(ratio).size()) - 1;
    return format.arg(Fixed(static_cast<double>(s.StopLevel) / ratio, decimals));
}

// Maps the status filled in by IsOpenAllowed to a word of the terms; a status without a case of
// its own gets the unknown text.
int TradeStatusTextId(int status)
{
    switch (status) {
    case 0: return kTextStatusClosed;
    case 1: return kTextStatusOpen;
    case 2: return kTextStatusQuotesOnly;
    case 3: return kTextStatusCloseOnly;
    case 404: return kTextStatusNoProduct;
    case 405: return kTextStatusExpired;
    case 406: return kTextStatusOutOfHours;
    case 407: return kTextStatusHoliday;
    default: return kTextStatusUnknown;
    }
}

void AppendSegment(QString& line, int from, int to)
{
    // Segments are appended with a closing ". ", so a day with several sessions reads as one line
    // and ends in that separator too.
    line += FormatMinutesOfDay(static_cast<uint16_t>(from)) + QLatin1Char('-') +
            FormatMinutesOfDay(static_cast<uint16_t>(to)) + QStringLiteral(". ");
}

// Bytes 25 and 26 of a session hold its holiday flag.
bool IsHolidaySession(const QMR7_TRADETIME_INFO& r) { return r.carried25[0] != 0 || r.carried25[1] != 0; }

}  // namespace

ProductSpecSettings ProductSpecSettings::FromApplication()
{
    ProductSpecSettings s;
    s.text = [](int id) { return CTextRes::GetInstance()->LoadStringW(id, 1); };
    const CClientConfig* config = GetClientConfig();
    s.spreadFloat = config->GetSpreadFloat();
    // A missing configuration entry counts as 1, so the end time is shown unless it is switched
    // off.
    s.showEndTime = config->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("endtime-show"), 1) != 0;
    s.timeZoneHours = GetDisplayTimeZone();
    s.formatTime = &FormatDisplayTime;
    return s;
}

QString FormatMinutesOfDay(uint16_t minutes)
{
    // 545 gives 09:05. The hours are not wrapped at a day, so 1440 gives 24:00, which the split
    // sessions below use as the end of a day.
    const auto hours = static_cast<uint16_t>(minutes / 60);
    const auto rest = static_cast<uint16_t>(minutes % 60);
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

std::array<QString, 7> BuildTradeTimeLines(const std::vector<QMR7_TRADETIME_INFO*>& list, uint32_t symbolId,
                                           int timeZoneHours)
{
    std::array<QString, 7> lines;
    for (const QMR7_TRADETIME_INFO* r : list) {
        // Holiday sessions and sessions with either extra mark set are left out along with
        // disabled ones, so the lines show the ordinary week.
        if (!r || r->SymbolID != symbolId || r->Enable == 0 || IsHolidaySession(*r) || r->carried28 != 0 ||
            r->ignored != 0)
            continue;
        const int day = r->weekday % 7;  // 7 is Sunday as well
        const int next = (day + 1) % 7;
        // Adding 6 instead of subtracting 1 keeps the remainder from going negative: Sunday, 0,
        // leads to 6.
        const int previous = (day + 6) % 7;
        const int shift = 60 * timeZoneHours;
        // The shifted minute is read back as a signed 16-bit number, so a session moved before
        // midnight comes out negative: minute 60 in zone -5 is 60 - 300 = -240. The branches below
        // rely on that sign, and on the shift moving a session by no more than one day.
        const int start = static_cast<int16_t>(static_cast<uint16_t>(r->startMinute + shift));
        const int end = static_cast<int16_t>(static_cast<uint16_t>(r->endMinute + shift));
        if (start > kMinutesPerDay) {
            // The whole session has moved to the next day. In zone 8, 1000 to 1100 becomes 1480 to
            // 1580 and is listed there as 00:40-02:20.
            AppendSegment(lines[next], start - kMinutesPerDay, end - kMinutesPerDay);
        } else if (end > kMinutesPerDay) {
            // The session straddles the end of the day. In zone 8, 900 to 1200 becomes 1380 to
            // 1680: 23:00-24:00 on this day and 00:00-04:00 on the next.
            AppendSegment(lines[day], start, kMinutesPerDay);
            AppendSegment(lines[next], 0, end - kMinutesPerDay);
        } else if (end < 0) {
            // The whole session has moved to the day before. In zone -5, 0 to 240 becomes -300 to
            // -60, listed there as 19:00-23:00.
            AppendSegment(lines[previous], start + kMinutesPerDay, end + kMinutesPerDay);
        } else if (start < 0) {
            // The session straddles the start of the day. In zone -5, 60 to 600 becomes -240 to
            // 300: 00:00-05:00 on this day and 20:00-24:00 on the one before.
            AppendSegment(lines[day], 0, end);
            AppendSegment(lines[previous], start + kMinutesPerDay, kMinutesPerDay);
        } else {
            AppendSegment(lines[day], start, end);
        }
    }
    return lines;
}

std::optional<std::string> BuildProductSpecJson(const CTradeData& data, int32_t codeId,
                                                const ProductSpecSettings& settings)
{
    SymbolInfo entry;
    if (!data.LookupSymbolInfo(codeId, entry))
        return std::nullopt;
    const TradeProduct* product = data.FindProductBySourceText(CodeIdToString(codeId));
    if (!product || !product->symbol)
        return std::nullopt;
    const QMR7_DATA_SYMBOL& s = *product->symbol;
    // Without a text function the words come out empty and the JSON keeps all its members.
    auto text = [&settings](int id) { return settings.text ? settings.text(id) : QString(); };

    Json::Value root(Json::objectValue);
    root["symbolID"] = Json::UInt(s.id);
    root["showName"] = Text(entry.name);
    // The product's own spread picks the word, zero or not, unless the setting is 1 or 2, which
    // forces one of the two for all products.
    int spreadText = s.spread == 0 ? 63387 : 63500;
    if (settings.spreadFloat == 1)
        spreadText = 63387;
    else if (settings.spreadFloat == 2)
        spreadText = 63500;
    root["pointDiff"] = Text(text(spreadText));
    root["digits"] = Json::Int(s.Digits);
    root["minSLRange"] = Text(StopRangeText(s, text(kTextStopPoints)));
    root["contractSize"] = Text(Fixed(s.ContractSize, 2));
    // For market kinds 4 and 5 the base and profit currencies are sent as empty strings; the
    // margin currency is sent regardless.
    const uint8_t marketKind = entry.market[0];
    const bool noCurrencies = marketKind == 4 || marketKind == 5;
    root["baseCurrency"] = Text(noCurrencies ? QString() : s.strBaseCurrency_);
    root["profitCurrency"] = Text(noCurrencies ? QString() : s.strProfitCurrency_);
    root["marginCurrency"] = Text(s.carried220);
    root["marginInitial"] = Json::UInt(s.marginInitial);
    root["marginHedged"] = Json::Int(s.marginHedged);
    root["marginMaintenance"] = Json::UInt(s.marginMaintenance);
    root["marginStopout"] = Json::UInt(s.marginStopOut);
    // The holiday and special margin arrays hold initial, maintenance and stop-out in that order;
    // the hedged value is a separate field.
    root["holidayMarginInitial"] = Json::UInt(s.holidayMargin[0]);
    root["holidayMarginHedged"] = Json::Int(s.holidayHedged);
    root["holidayMarginMaintenance"] = Json::UInt(s.holidayMargin[1]);
    root["holidayMarginStopout"] = Json::UInt(s.holidayMargin[2]);
    root["specialMarginInitial"] = Json::UInt(s.specialMargin[0]);
    root["specialMarginHedged"] = Json::Int(s.specialHedged);
    root["specialMarginMaintenance"] = Json::UInt(s.specialMargin[1]);
    root["specialMarginStopout"] = Json::UInt(s.specialMargin[2]);
    root["useLevelMargin"] = true;
    root["tradeLicense"] = Text(text(63372));
    root["tradeMode"] = Text(text(63384));
    root["orderValidRange"] = Text(text(63381));
    root["deal"] = Text(text(kTextDealKinds));
    root["orderType"] = Text(text(kTextOrderKinds));
    root["minVolume"] = Text(Fixed(s.minVolume, 2));
    root["maxVolume"] = Text(Fixed(s.maxVolume, 2));
    root["volumeStep"] = Text(Fixed(s.volumeStep, 2));
    root["symbolType"] = Json::Int(s.type);
    // Type 2 products get the same word as those with interest type 0, whatever their own interest
    // type says.
    root["interestType"] = Text(text(s.type == 2 || s.interestType == 0 ? 63375 : 63360));
    root["buyRate"] = Text(Fixed(s.buyInterest, 2) + QLatin1Char('%'));
    root["saleRate"] = Text(Fixed(s.sellInterest, 2) + QLatin1Char('%'));
    // A day of 7 or more means no weekday text, which keeps WeekdayTextId within its seven names.
    root["threeDayInterest"] = Text(s.tripleInterestDay < 7 ? text(WeekdayTextId(s.tripleInterestDay)) : QString());
    int status = 0;
    // Called for the status it writes; its yes or no is not used. If it writes nothing, the status
    // stays 0 and reads as closed.
    data.IsOpenAllowed(product->code.toStdString(), &status);
    root["tradeStatus"] = Text(text(TradeStatusTextId(status)));
    root["showEndTime"] = Json::Int(settings.showEndTime ? 1 : 0);
    // Both ends of the contract must be set, otherwise the member is absent altogether, unlike the
    // empty strings used elsewhere.
    if (s.starttime != 0 && s.endtime != 0)
        root["endTime"] = Text(settings.formatTime ? settings.formatTime(s.endtime) : QString());
    Json::Value days(Json::arrayValue);
    // All seven lines are appended, empty ones too, because the position in the array is the
    // weekday.
    for (const QString& line : BuildTradeTimeLines(data.TradeTimes(), s.id, settings.timeZoneHours))
        days.append(Text(line));
    root["tradeTime"] = days;
    return root.toStyledString();
}

std::optional<std::string> BuildProductSpecJson(const CTradeData& data, int32_t codeId)
{
    return BuildProductSpecJson(data, codeId, ProductSpecSettings::FromApplication());
}
