/*
 * Creates the tile store on first use and never deletes it, so the pointer stays valid until the
 * process ends.
 */
#include "data/deep_report_data.h"

CDeepReportData::CDeepReportData()
{
    m_extraCodes << QStringLiteral("USDX") << QStringLiteral("CLWTI");
    m_nColorFlag = 1;
}

CDeepReportData* GetDeepReportData()
{
    static CDeepReportData* store = new CDeepReportData;
    return store;
}
