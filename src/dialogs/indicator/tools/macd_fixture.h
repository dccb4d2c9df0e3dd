#pragma once
// The MACD record the gallery and the editor benchmark open: its source and
// its three parameters with their limits and defaults. Callers add what they
// show beyond that, then InitPeriodParams() and register it.
#include "formula/records/formular_content.h"

#include <QString>

inline auto NewMacdFixtureRecord(const QString& name)
{
    auto record = CFormularContent::CreateObject();
    record->name = name;
    record->source = QStringLiteral("DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\nDEA:EMA(DIF,MID);\n"
                                    "MACD:(DIF-DEA)*2,COLORSTICK;");
    const char* names[] = {"SHORT", "LONG", "MID"};
    const float limits[][3] = {{5, 40, 12}, {10, 100, 26}, {2, 40, 9}};
    record->fixed.paramCount = 3;
    for (int n = 0; n < 3; ++n) {
        record->paramNames[n] = QLatin1String(names[n]);
        record->fixed.paramMin[n] = limits[n][0];
        record->fixed.paramMax[n] = limits[n][1];
        record->fixed.paramDefault[n] = limits[n][2];
    }
    return record;
}
