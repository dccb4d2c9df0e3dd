#include "data/market_stores.h"

#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"
#include "platform/clock.h"
#include "platform/notice_codes.h"

#include <algorithm>
#include <mutex>

void CState::Clear()
{
    m_nQuoteState = 0;
    m_nHistoryState = 0;
    m_nSessionMarker = 0;
}

CState* GetState()
{
    static CState* state = new CState;
    return state;
}

void CDict::SetSymbols(std::vector<SymbolInfo> symbols)
{
    CMySingleLock lock(&m_lock);
    m_symbols = std::move(symbols);
}

void CDict::SelectNameLanguage(int language)
{
    if (language < 0 || language > 2)
        return;
    CMySingleLock lock(&m_lock);
    for (SymbolInfo& s : m_symbols)
        s.name = s.names[language];
}

void CDict::SearchSymbols(const QString& text, std::map<QString, SymbolInfo>& out) const
{
    if (text.isEmpty())
        return;
    CMySingleLock lock(&m_lock);
    for (const SymbolInfo& s : m_symbols) {
        if (s.name.contains(text, Qt::CaseInsensitive) || s.code.contains(text, Qt::CaseInsensitive) ||
            s.pinyin.contains(text, Qt::CaseInsensitive))
            out.emplace(s.code, s);
    }
}

bool CDict::GetSymbolInfo(int32_t codeId, SymbolInfo& out) const
{
    CMySingleLock lock(&m_lock);
    for (const SymbolInfo& s : m_symbols) {
        if (s.codeId == codeId) {
            out = s;
            return true;
        }
    }
    return false;
}

void CKLineData::SetFormulaCatalogue(std::vector<FormulaRecord> formulas) { m_formulas = std::move(formulas); }

void CKLineData::SearchFormulars(const QString& text, std::map<QString, FormulaRecord>& out) const
{
    for (const FormulaRecord& f : m_formulas) {
        if (out.size() >= 50)
            break;
        if (f.name.contains(text, Qt::CaseInsensitive))
            out.emplace(f.name, f);
    }
}

QString CZiXuan::HeldBlockName() { return QStringLiteral("持有品种"); }
QString CZiXuan::DefaultBlockName() { return QStringLiteral("自选板块"); }

int CZiXuan::AddBlock(const QString& name)
{
    {
        CMySingleLock lock(&m_lock);
        for (const ZiXuanBlock& b : m_blocks)
            if (b.name == name)
                return -3;
        if (m_blocks.size() > 5)
            return -4;
        m_blocks.push_back({name, {}});
    }
    NotifyObservers(platform::notice::BlockListChanged, 0);
    return 0;
}

void CZiXuan::SetBlockCodes(const QString& name, const std::vector<int32_t>& codes)
{
    {
        CMySingleLock lock(&m_lock);
        auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const ZiXuanBlock& b) { return b.name == name; });
        if (it == m_blocks.end())
            return;
        it->codes.clear();
        const bool user = name != HeldBlockName();
        for (int32_t code : codes) {
            if (user && static_cast<int>(it->codes.size()) >= kMaxUserCodes)
                break;
            if (!m_keep || m_keep(code))
                it->codes.push_back(code);
        }
    }
    NotifyObservers(platform::notice::BlockProductsChanged, 0);
}

const ZiXuanBlock* CZiXuan::FindBlock(const QString& name) const
{
    CMySingleLock lock(&m_lock);
    for (const ZiXuanBlock& b : m_blocks)
        if (b.name == name)
            return &b;
    return nullptr;
}

int32_t CZiXuan::GetCodeAt(const QString& name, int position) const
{
    CMySingleLock lock(&m_lock);
    const ZiXuanBlock* b = FindBlock(name);
    if (!b || position < 0 || position >= static_cast<int>(b->codes.size()))
        return 0;
    return b->codes[static_cast<size_t>(position)];
}

bool CZiXuan::HasBlock(const QString& name) const { return FindBlock(name) != nullptr; }

std::vector<QString> CZiXuan::GetBlockNames() const
{
    CMySingleLock lock(&m_lock);
    std::vector<QString> names;
    for (const ZiXuanBlock& b : m_blocks)
        names.push_back(b.name);
    return names;
}

void CZiXuan::RemoveAll()
{
    CMySingleLock lock(&m_lock);
    m_blocks.clear();
}

bool CZiXuan::SaveToStore()
{
    IConfigStore* store = GetConfigStore();
    if (!store)
        return false;
    std::vector<FavouriteBlock> blocks;
    {
        CMySingleLock lock(&m_lock);
        for (const ZiXuanBlock& b : m_blocks)
            if (b.name != HeldBlockName())
                blocks.push_back({b.name, b.codes});
    }
    return WriteUserBlob(*store, DB_CONFIG_FAVOURITES, EncodeFavourites(blocks)) != 0;
}

namespace {
CData* g_data = nullptr;
CDeepReportData* g_deep = nullptr;
std::mutex g_clockMutex;
int64_t g_serverTime = 0;
uint32_t g_serverTick = 0;
}  // namespace

CData::CData() = default;
CData::~CData() = default;

void CData::SetMarketList(std::vector<int32_t> keys) { m_markets = std::move(keys); }

int32_t CData::GetMarketKey(int index) const
{
    return index >= 0 && index < GetMarketCount() ? m_markets[static_cast<size_t>(index)] : 0;
}

CData* GetData()
{
    if (!g_data)
        g_data = new CData;
    return g_data;
}

void DestroyData()
{
    delete g_data;
    g_data = nullptr;
}

CDeepReportData* GetDeepReportData()
{
    if (!g_deep)
        g_deep = new CDeepReportData;
    return g_deep;
}

void CDataInterface::OnServerTime(int64_t serverTime) { SetServerTime(serverTime); }

void SetServerTime(int64_t serverTime)
{
    std::lock_guard lock(g_clockMutex);
    g_serverTime = serverTime;
    g_serverTick = platform::TickCount();
}

int64_t GetServerTimeNow()
{
    std::lock_guard lock(g_clockMutex);
    if (g_serverTime == 0)
        return 0;
    return g_serverTime + platform::TickElapsed(g_serverTick, platform::TickCount()) / 1000;
}

bool GetBlockProducts(const QString& blockName, std::vector<SymbolInfo>& out)
{
    CData* data = GetData();
    CZiXuan& zixuan = data->ZiXuan();
    int count = 0;
    zixuan.Lock().Lock(INFINITE_WAIT);
    if (const ZiXuanBlock* block = zixuan.FindBlock(blockName))
        count = static_cast<int>(block->codes.size());
    zixuan.Lock().Unlock();
    for (int i = 0; i < count; ++i) {
        SymbolInfo info;
        if (data->Dict().GetSymbolInfo(zixuan.GetCodeAt(blockName, i), info))
            out.push_back(std::move(info));
    }
    return true;
}

int LoadFavouriteBlocks(CZiXuan& zixuan, int accountKind)
{
    for (const QString& name : {CZiXuan::DefaultBlockName(), CZiXuan::HeldBlockName()})
        if (!zixuan.HasBlock(name))
            zixuan.AddBlock(name);
    if (accountKind == 3 || accountKind == 5)
        return 0;
    IConfigStore* store = GetConfigStore();
    Bytes bytes;
    if (!store || !ReadUserBlob(*store, DB_CONFIG_FAVOURITES, bytes))
        return 0;
    std::vector<FavouriteBlock> blocks;
    if (!DecodeFavourites(bytes, blocks)) {
        LogBadBlob(DB_CONFIG_FAVOURITES, "block or code count beyond the stored bytes");
        return 0;
    }
    for (const FavouriteBlock& b : blocks) {
        if (!zixuan.HasBlock(b.name))
            zixuan.AddBlock(b.name);
        if (!b.codes.empty() && b.name != CZiXuan::HeldBlockName())
            zixuan.SetBlockCodes(b.name, b.codes);
    }
    return 1;
}
