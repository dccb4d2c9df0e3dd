#pragma once
// CDeepReportData: the observed store of the quote list's tile mode. Its
// observers rebuild the tiles on notice 36, posted by whoever changed what a
// tile shows besides the quote (products, positions, default lots,
// holidays, the first display after login). The list, the texts and the
// map are the tile mode's to use.

#include "platform/observer_base.h"

#include <QString>
#include <QStringList>

#include <list>
#include <map>

class CDeepReportData : public CDataBase {
public:
    CDeepReportData();

    std::list<int32_t> m_items;
    int m_nReserved = 0;
    int m_nColorFlag = 0;  // read by the tiles to choose their colours; 1 after construction
    int m_nMode = 1;
    QStringList m_extraCodes;
    std::map<int32_t, int> m_positions;
};
CDeepReportData* GetDeepReportData();
