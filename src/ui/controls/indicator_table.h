#pragma once
// The built-in indicators' display settings (decimals of the value axis and
// the reference levels a pane's value range must include), and the text of
// a chart value on axes, cursor labels and data windows.

#include <QString>

#include <array>

struct IndicatorInfo {
    QString name;       // upper case
    int decimalsA;      // value axis; -1 = the chart's default
    int decimalsB;      // -1 = the chart's default
    int levelCount;
    const float* levels;  // levelCount values, shared by all rows with levels
};

constexpr int kIndicatorInfoCount = 51;

const std::array<IndicatorInfo, kIndicatorInfoCount>& IndicatorInfoTable();

// The first row whose name equals name exactly; null when none.
const IndicatorInfo* FindIndicatorInfo(const QString& name);

// The market data's texts of a price, a volume and an amount, which the
// market-data store defines; registered at start-up. Unset, those modes
// give an empty text.
struct MarketValueTexts {
    QString (*price)(float value, int digits, bool keepZeros) = nullptr;
    QString (*volume)(float value) = nullptr;
    QString (*amount)(float value) = nullptr;
};
void SetMarketValueTexts(const MarketValueTexts& texts);

// Chart value modes of FormatPriceText.
enum : int { kValuePrice = -1, kValueVolume = -2, kValueAmount = -3 };

// mode -1: price with the given decimals ("---" for the missing value);
// -2 volume and -3 amount texts of the market data; mode >= 0: the value
// with mode decimals, or shortened with "K" (>= 1,000) or "M" (>= 1,000,000).
// Returns out.
QString& FormatPriceText(QString& out, int mode, float value, int decimals);
