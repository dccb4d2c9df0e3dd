#pragma once
// The MACD record the gallery and the editor benchmarks open: its source and
// its three parameters with their limits and defaults. Callers add what they
// show beyond that, then InitPeriodParams() and register it; those that want
// only the source or the parameter rows take the constants.
#include "formula/records/formular_content.h"

#include <QString>

inline constexpr char16_t kMacdFixtureSource[] =
    u"DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\n"
    u"DEA:EMA(DIF,MID);\n"
    u"MACD:(DIF-DEA)*2,COLORSTICK;";

struct MacdFixtureParam {
    const char* name;
    float minimum, maximum, defaultValue;
};
inline constexpr MacdFixtureParam kMacdFixtureParams[] = {
    {"SHORT", 5, 40, 12}, {"LONG", 10, 100, 26}, {"MID", 2, 40, 9}};

inline auto NewMacdFixtureRecord(const QString& name)
{
    auto record = CFormularContent::CreateObject();
    record->name = name;
    record->source = QString::fromUtf16(kMacdFixtureSource);
    record->fixed.paramCount = 3;
    for (int n = 0; n < 3; ++n) {
        const MacdFixtureParam& param = kMacdFixtureParams[n];
        record->paramNames[n] = QLatin1String(param.name);
        record->fixed.paramMin[n] = param.minimum;
        record->fixed.paramMax[n] = param.maximum;
        record->fixed.paramDefault[n] = param.defaultValue;
    }
    return record;
}
