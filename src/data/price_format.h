#pragma once
// Prices, volumes and amounts as display texts, price arithmetic on scaled
// integers at a product's number of decimals, and packed code ids.

#include <QString>

#include <cstdint>

// The missing-value float: all 32 bits set. Recognised by bit pattern.
extern const float g_fMissingValue;
bool IsMissingValue(float value);

QString FormatPriceOrZero(double value, int digits);
QString FormatPriceOrDash(bool keepZeros, double value, int digits);
QString FormatPrice(float value, int digits, bool keepZeros);
QString FormatVolume(float value);
QString FormatAmount(float value);
// A volume from the wire as a whole count: truncated, held at the int32
// range when it is larger (any server may send any float), 0 for NaN and
// the missing value.
int32_t VolumeToInt32(float value);

double RoundPrice(int digits, double value);
double RoundByText(int digits, double value);

double MultiplyPrices(int digits, double x, double y);
double MultiplyByHundredths(int64_t count, double x);
double SubtractPrice(int digits, double x, double y);
double AddPrices(int digits, double x, double y);
double DividePrice(int digits, double x, double y);

int DiffInPoints(int digits, double a, double b);
double PriceDiffTimesPower(int digits, double a, double b);
double ScaleByPowerOfTen(int digits, double a);
double PriceDiffInSteps(int digits, uint8_t stepMultiplier, double a, double b);
int IntLog10(int64_t k);

int32_t CodeIdFromString(const QString& code);
QString CodeIdToString(int32_t codeId);

QString GetNameAfterSlash(const QString& text);
std::string GetNameAfterSlashA(const std::string& text);  // GBK bytes

// 10^-digits x ratio: the size of one price point.
double GetPointSize(int digits, int ratio);
// The value with that many decimals (C locale).
QString FormatDouble(int decimals, double value);
