/*
 * Forwards the application object's calls to the global state, the stores and the library link,
 * and keeps no data of its own. EnableData sets the flag without which CDataInterface turns away
 * quotes, bars, ticks and trends.
 */
#include "data/market_data_app_service.h"

#include "data/config_store_steps.h"
#include "data/kdata_file.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"

void MarketDataAppService::InstallConfigStoreSteps() { ::InstallConfigStoreSteps(); }

void MarketDataAppService::PruneBarCache()
{
    // A cache object local to this call does the pruning. Its directory must be set first, as
    // DeleteOldKData is given no path.
    CKDataFile cache;
    cache.SetDirectory(platform::DataPath(QStringLiteral("KData")));
    cache.DeleteOldKData();
    cache.Clear();
}

void MarketDataAppService::EnableData() { GetState()->m_bDataEnabled = 1; }

int MarketDataAppService::QuoteState() { return GetState()->m_nQuoteState; }

void MarketDataAppService::ResetSessionMarker() { GetState()->m_nSessionMarker = 0; }

void MarketDataAppService::AnnounceWorkspaceShown()
{
    GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged, 0);
    GetData()->MarketData().NotifyCleared();
}

void MarketDataAppService::DestroyData()
{
    // The libraries' threads stop first: a dictionary still arriving would
    // be written into the freed stores.
    ::DeleteDataInterface();
    ::DestroyData();
}

void MarketDataAppService::ClearState()
{
    if (CState* state = GetState())
        state->Clear();
}
