/*
 * Keeps a fixed table of display settings per indicator and turns chart values into text. Lookups
 * scan the table, which is built on first use and then shared by reference. FormatPriceText
 * chooses by mode: price, volume and amount go through the function pointers held in
 * g_marketTexts, so those must be registered before such texts are wanted, while the remaining
 * modes are formatted here.
 */
#include "ui/controls/indicator_table.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows with levels point straight into this array, so their count must not exceed 5.
const float kLevels[5] = {0.0f, 20.0f, 50.0f, 80.0f, 100.0f};

IndicatorInfo Row(const char* name, int a, int b, int count)
{
    return IndicatorInfo{QString::fromLatin1(name), a, b, count, count ? kLevels : nullptr};
}

MarketValueTexts g_marketTexts;

// Values below this magnitude count as 0 (no "-0.00").
constexpr double kZero = 1e-8;

QString Shortened(double value, double unit, char suffix)
{
    QString text = QString::asprintf("%0.2f", value / unit);
    // Stops at the decimal point, which "%0.2f" puts in finite values, so zeros before it survive:
    // 100000 in K goes "100.00", "100.", "100K", and 1500 gives "1.5K".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + QLatin1Char(suffix);
}

}  // namespace

const std::array<IndicatorInfo, kIndicatorInfoCount>& IndicatorInfoTable()
{
    static const std::array<IndicatorInfo, kIndicatorInfoCount> table = {
        Row("DDI", 2, 4, 0),     Row("DMI", 0, 2, 0),    Row("DMA", -1, -1, 0),  Row("MACD", -1, -1, 0),
        Row("MTM", -1, -1, 0),   Row("PRICEOSC", 1, 2, 0), Row("STD", 2, 4, 0),  Row("TRIX", 2, 4, 0),
        Row("VMACD", 0, 2, 0),   Row("BIAS", 1, 2, 0),   Row("B3612", -1, -1, 0), Row("CCI", 0, 2, 0),
        Row("DBCD", 3, 4, 0),    Row("DPO", 2, 4, 0),    Row("KD", 0, 2, 5),     Row("KDJ", 0, 2, 5),
        Row("LW&R", 0, 2, 5),    Row("SI", 0, 2, 0),     Row("ROC", 0, 2, 0),    Row("RSI", 0, 2, 5),
        Row("SLOWKD", 0, 2, 5),  Row("SRDM", 2, 4, 0),   Row("VROC", 0, 2, 0),   Row("VRSI", 0, 2, 5),
        Row("W&R", 0, 2, 5),     Row("ARBR", 0, 2, 0),   Row("CR", 0, 2, 0),     Row("PSY", 2, 2, 0),
        Row("VR", 0, 2, 0),      Row("ASI", -1, -1, 0),  Row("OBV", 0, 2, 0),    Row("PVT", 0, 2, 0),
        Row("SOBV", 0, 2, 0),    Row("WVAD", 0, 2, 0),   Row("AMOUNT", 0, 2, 0), Row("MFI", 0, 2, 5),
        Row("OI", 0, 2, 0),      Row("VOL", 0, 2, 0),    Row("ATR", -1, -1, 0),  Row("AD", 0, 2, 0),
        Row("MI", -1, -1, 0),    Row("MICD", -1, -1, 0), Row("RC", 1, 2, 0),     Row("RCCD", 2, 4, 0),
        Row("SRMI", 2, 4, 0),    Row("ZDZB", 2, 4, 0),   Row("QHLSR", 1, 2, 0),  Row("QSS", 3, 4, 0),
        Row("SHORT", 0, 2, 0),   Row("LONG", 0, 2, 0),   Row("BDDTQ", 2, 3, 0),
    };
    return table;
}

// A case-sensitive linear scan; the result stays valid because the table is static.
const IndicatorInfo* FindIndicatorInfo(const QString& name)
{
    for (const IndicatorInfo& row : IndicatorInfoTable()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

void SetMarketValueTexts(const MarketValueTexts& texts) { g_marketTexts = texts; }

QString& FormatPriceText(QString& out, int mode, float value, int decimals)
{
    switch (mode) {
    case kValuePrice:
        // Negative decimals are raised to 0 before the call.
        out = g_marketTexts.price ? g_marketTexts.price(value, std::max(0, decimals), true) : QString();
        return out;
    case kValueVolume:
        out = g_marketTexts.volume ? g_marketTexts.volume(value) : QString();
        return out;
    case kValueAmount:
        out = g_marketTexts.amount ? g_marketTexts.amount(value) : QString();
        return out;
    default:
        break;
    }
    double v = value;
    if (v > -kZero && v < kZero)
        v = 0.0;
    // Tests the magnitude, so negative values shorten too: -2500000 gives "-2.5M".
    if (std::fabs(v) >= 1000000.0)
        out = Shortened(v, 1000000.0, 'M');
    else if (std::fabs(v) >= 1000.0)
        out = Shortened(v, 1000.0, 'K');
    else
        out = QString::asprintf("%0.*f", std::max(0, mode), v);
    return out;
}
