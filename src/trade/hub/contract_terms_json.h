#pragma once
// The contract terms of one product as JSON text for the
// contract-terms window: identity, stop distance, contract size, currencies,
// margins, volumes, interest, trade status, contract end and the weekly
// trading hours. Everything comes from the trade store and its dictionary.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CTradeData;
struct QMR7_TRADETIME_INFO;

// What the text takes from outside the trade store. FromApplication reads
// the language library, the client configuration and the display zone.
struct ProductSpecSettings {
    std::function<QString(int id)> text;        // UI text of an id, "" when missing
    int spreadFloat = 0;                        // [FUNCCTL] uspread-float
    bool showEndTime = true;                    // [FUNCCTL] endtime-show
    int timeZoneHours = 0;                      // display time zone
    std::function<QString(int64_t)> formatTime;  // "YYYY-MM-DD hh:mm:ss" in the display zone

    static ProductSpecSettings FromApplication();
};

// The text id of a weekday's name, 0 Sunday .. 6 Saturday.
constexpr int WeekdayTextId(int day) { return 70201 + day; }

// "hh:mm" of a minute count (16-bit unsigned arithmetic).
QString FormatMinutesOfDay(uint16_t minutes);

// The seven weekday lines (0 Sunday .. 6 Saturday) of a symbol's enabled
// sessions, shifted by the display zone; sessions crossing midnight are
// split over the two days.
std::array<QString, 7> BuildTradeTimeLines(const std::vector<QMR7_TRADETIME_INFO*>& list, uint32_t symbolId,
                                           int timeZoneHours);

// Styled JSON text (members sorted by key, non-ASCII escaped) of the product
// of a quote code id; nothing when the dictionary, the store or the product's
// symbol record does not know it.
std::optional<std::string> BuildProductSpecJson(const CTradeData& data, int32_t codeId,
                                                const ProductSpecSettings& settings);
std::optional<std::string> BuildProductSpecJson(const CTradeData& data, int32_t codeId);
