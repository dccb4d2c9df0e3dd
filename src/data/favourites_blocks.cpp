// The favourites blocks and their blob in the user's store.

#include "data/market_stores.h"
#include "data/trade_side_link.h"

#include "app/config/config.h"
#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"

#include <algorithm>

namespace {

constexpr int kFavouritesNameText = 60066;  // the favourites block's localised name

// A name as blob 100 keeps it: at most 25 UTF-16 units, never half a pair.
QString CutName(const QString& name)
{
    qsizetype n = std::min<qsizetype>(name.size(), CZiXuan::kMaxNameUnits);
    // If unit 25 is the first half of a pair, cutting there would leave invalid UTF-16, so the
    // name ends at 24 units.
    if (n < name.size() && n > 0 && name.at(n - 1).isHighSurrogate())
        --n;
    return name.left(n);
}

// The blocks DeleteBlock and RenameBlock refuse with -5.
bool IsFixedName(const QString& name) { return name == CZiXuan::DefaultBlockName() || name == CZiXuan::HeldBlockName(); }

// Login kind 2 keeps no products of 0x80302 and 0x80306, kind 4 none of 0x80306.
bool PassesLoginKind(int32_t code, int loginKind)
{
    if (loginKind != 2 && loginKind != 4)
        return true;
    SymbolInfo info;
    // A code the dictionary lacks passes, since its market cannot be told; RemoveUnknownCodes is
    // the step that drops such codes.
    if (!GetData()->Dict().GetSymbolInfo(code, info))
        return true;
    const uint32_t key = info.MarketKey();
    return !(key == 0x80306 || (loginKind == 2 && key == 0x80302));
}

}  // namespace

// These texts are keys, not labels: blocks are found by them, and the default one is written to
// the saved blob. Changing either would separate the code from blocks stored under the old name.
QString CZiXuan::HeldBlockName() { return QStringLiteral("持有品种"); }
QString CZiXuan::DefaultBlockName() { return QStringLiteral("自选板块"); }

// May run again while the blocks exist: AddBlock answers -3 for a name already there and leaves
// its codes alone. Resetting m_saved lets the next Clear save.
bool CZiXuan::Init()
{
    AddBlock(DefaultBlockName());
    AddBlock(HeldBlockName());
    CMySingleLock lock(&m_lock);
    m_saved = false;
    return true;
}

// Saves and empties once per Init; m_saved turns further calls away. The save must come before
// RemoveAll because it reads m_blocks. The lock is held while SaveToStore and RemoveAll take it
// again, so m_lock must allow re-entry by the same thread.
void CZiXuan::Clear()
{
    CMySingleLock lock(&m_lock);
    if (m_saved)
        return;
    m_saved = true;
    SaveToStore();
    RemoveAll();
}

// The caller holds m_lock and uses the pointer under it, as it points into m_blocks. The localised
// name of the favourites block leads to the default block.
ZiXuanBlock* CZiXuan::FindBlockLocked(const QString& name)
{
    QString wanted = name;
    // Without the empty check, a missing text would make an empty name match the default block.
    if (const QString localised = LoadTextRes(kFavouritesNameText); !localised.isEmpty() && name == localised)
        wanted = DefaultBlockName();
    for (ZiXuanBlock& b : m_blocks)
        if (b.name == wanted)
            return &b;
    return nullptr;
}

// The lock ends with this call, so the methods here that use the pointer hold m_lock themselves
// around both the lookup and the use. The cast shares one lookup, which changes nothing.
const ZiXuanBlock* CZiXuan::FindBlock(const QString& name) const
{
    CMySingleLock lock(&m_lock);
    return const_cast<CZiXuan*>(this)->FindBlockLocked(name);
}

// Compares stored names exactly and does not translate the localised name, unlike FindBlock.
bool CZiXuan::HasBlock(const QString& name) const
{
    CMySingleLock lock(&m_lock);
    return std::any_of(m_blocks.begin(), m_blocks.end(), [&](const ZiXuanBlock& b) { return b.name == name; });
}

// The name is cut before the duplicate test, so two names that differ only after the cut count as
// the same and give -3. That test precedes the limit: an existing name gives -3 even when no
// further block fits, a new one -4.
int CZiXuan::AddBlock(const QString& name)
{
    const QString cut = CutName(name);
    CMySingleLock lock(&m_lock);
    if (HasBlock(cut))
        return -3;
    if (static_cast<int>(m_blocks.size()) >= kMaxBlocks)
        return -4;
    m_blocks.push_back({cut, {}});
    NotifyObservers(platform::notice::BlockListChanged, 0);
    return 0;
}

int CZiXuan::DeleteBlock(const QString& name)
{
    if (IsFixedName(name))
        return -5;
    CMySingleLock lock(&m_lock);
    // Matches stored names only, so the default block's localised name gives -2 unless a block is
    // stored under it.
    const auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const ZiXuanBlock& b) { return b.name == name; });
    if (it == m_blocks.end())
        return -2;
    m_blocks.erase(it);
    NotifyObservers(platform::notice::BlockListChanged, 0);
    return 0;
}

int CZiXuan::RenameBlock(const QString& oldName, const QString& newName)
{
    if (IsFixedName(oldName))
        return -5;
    const QString cut = CutName(newName);
    CMySingleLock lock(&m_lock);
    ZiXuanBlock* block = FindBlockLocked(oldName);
    if (!block)
        return -2;
    if (block->name == DefaultBlockName())
        return -5;  // addressed by its localised name, still the fixed block
    // The block itself is among those tested, so renaming it to its present name also gives -3.
    if (HasBlock(cut))
        return -3;
    block->name = cut;
    NotifyObservers(platform::notice::BlockListChanged, 0);
    return 0;
}

// Replaces the block's codes in the given order, duplicates included. Codes the login kind
// excludes are skipped silently and do not count towards the limit. The held block has no limit.
int CZiXuan::SetBlockCodes(const QString& name, const std::vector<int32_t>& codes)
{
    const int loginKind = GetConfig()->m_nAccountKind[2];
    CMySingleLock lock(&m_lock);
    ZiXuanBlock* block = FindBlockLocked(name);
    if (!block)
        return -2;
    block->codes.clear();
    const bool limited = block->name != HeldBlockName();
    int result = 0;
    for (int32_t code : codes) {
        if (!PassesLoginKind(code, loginKind))
            continue;
        // Comes after the login filter, so -1 means a code that would have been stored did not
        // fit. The codes before it stay in the block and observers are still told.
        if (limited && static_cast<int>(block->codes.size()) >= kMaxUserCodes) {
            result = -1;
            break;
        }
        block->codes.push_back(code);
    }
    NotifyObservers(platform::notice::BlockProductsChanged, 0);
    return result;
}

int CZiXuan::AddCode(const QString& name, int32_t code)
{
    CMySingleLock lock(&m_lock);
    ZiXuanBlock* block = FindBlockLocked(name);
    if (!block)
        return -2;
    // Tested before the limit, so adding a code that a full block already holds succeeds. Nothing
    // changes, so no notice is sent.
    if (code == 0 || std::find(block->codes.begin(), block->codes.end(), code) != block->codes.end())
        return 0;
    if (block->name != HeldBlockName() && static_cast<int>(block->codes.size()) >= kMaxUserCodes)
        return -1;
    block->codes.push_back(code);
    NotifyObservers(platform::notice::BlockProductsChanged, 0);
    return 0;
}

int CZiXuan::RemoveCode(const QString& name, int32_t code)
{
    CMySingleLock lock(&m_lock);
    ZiXuanBlock* block = FindBlockLocked(name);
    if (!block)
        return -2;
    if (block->name == HeldBlockName())
        return -6;
    // Removes every occurrence, as SetBlockCodes may have stored a code twice. An absent code
    // still gives 0 and a notice.
    std::erase(block->codes, code);
    NotifyObservers(platform::notice::BlockProductsChanged, 0);
    return 0;
}

int CZiXuan::ClearBlock(const QString& name)
{
    CMySingleLock lock(&m_lock);
    ZiXuanBlock* block = FindBlockLocked(name);
    if (!block)
        return -2;
    block->codes.clear();
    NotifyObservers(platform::notice::BlockProductsChanged, 0);
    return 0;
}

// Answers 0 in every case; the notice is sent only when the code was found.
int CZiXuan::MoveCode(const QString& name, int32_t code, int index)
{
    CMySingleLock lock(&m_lock);
    ZiXuanBlock* block = FindBlockLocked(name);
    if (!block)
        return 0;
    std::vector<int32_t>& codes = block->codes;
    const auto it = std::find(codes.begin(), codes.end(), code);
    if (it == codes.end())
        return 0;  // a code the block lacks is not added by a move
    codes.erase(it);
    // index counts in the list without the moved code: moving A to 2 in A B C D leaves B C D, then
    // gives B C A D. A negative or too large index puts the code at the end.
    if (index >= 0 && index < static_cast<int>(codes.size()))
        codes.insert(codes.begin() + index, code);
    else
        codes.push_back(code);
    NotifyObservers(platform::notice::BlockProductMoved, 0);
    return 0;
}

bool CZiXuan::HasCode(const QString& name, int32_t code) const
{
    CMySingleLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlock(name);
    return block && std::find(block->codes.begin(), block->codes.end(), code) != block->codes.end();
}

int CZiXuan::GetCount(const QString& name) const
{
    CMySingleLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlock(name);
    return block ? static_cast<int>(block->codes.size()) : 0;
}

int32_t CZiXuan::GetCodeAt(const QString& name, int position) const
{
    CMySingleLock lock(&m_lock);
    const ZiXuanBlock* b = FindBlock(name);
    if (!b || position < 0 || position >= static_cast<int>(b->codes.size()))
        return 0;
    return b->codes[static_cast<size_t>(position)];
}

// Appends to out without clearing it, so several blocks can be gathered into one list.
int CZiXuan::GetBlockCodes(const QString& name, std::vector<int32_t>& out) const
{
    CMySingleLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlock(name);
    if (!block)
        return -2;
    out.insert(out.end(), block->codes.begin(), block->codes.end());
    return 0;
}

// Steps round the block's ends. A missing or empty block gives the code back; a code the block
// lacks gives the first one, whichever the direction.
int32_t CZiXuan::StepCode(const QString& name, int32_t code, int step) const
{
    CMySingleLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlock(name);
    if (!block || block->codes.empty())
        return code;
    const std::vector<int32_t>& codes = block->codes;
    const auto it = std::find(codes.begin(), codes.end(), code);
    if (it == codes.end())
        return codes.front();
    const auto n = static_cast<std::ptrdiff_t>(codes.size());
    // n is added because % keeps the sign of a negative number: from position 0 of 5, step -1
    // gives (0 - 1 + 5) % 5 = 4.
    return codes[static_cast<size_t>(((it - codes.begin()) + step + n) % n)];
}

int32_t CZiXuan::GetNextCode(const QString& name, int32_t code) const { return StepCode(name, code, 1); }
int32_t CZiXuan::GetPrevCode(const QString& name, int32_t code) const { return StepCode(name, code, -1); }

int CZiXuan::GetTradableCount(const QString& name) const
{
    std::vector<int32_t> codes;
    // Works on a copy, so the trade side is asked after GetBlockCodes has released its lock. A
    // missing block leaves the copy empty and counts 0.
    GetBlockCodes(name, codes);
    return static_cast<int>(
        std::count_if(codes.begin(), codes.end(), [](int32_t c) { return QueryCodeTradeStatus(c).allowed; }));
}

std::vector<QString> CZiXuan::GetBlockNames() const
{
    CMySingleLock lock(&m_lock);
    std::vector<QString> names;
    for (const ZiXuanBlock& b : m_blocks)
        names.push_back(b.name);
    return names;
}

// Needs a filled dictionary: with an empty one every block, the held one included, would lose all
// its codes. Sends no notice.
void CZiXuan::RemoveUnknownCodes()
{
    CDict& dict = GetData()->Dict();
    CMySingleLock lock(&m_lock);
    for (ZiXuanBlock& b : m_blocks)
        std::erase_if(b.codes, [&](int32_t c) { return !dict.HasCode(c); });
}

// Drops the fixed blocks too, without a notice; Init puts them back empty.
void CZiXuan::RemoveAll()
{
    CMySingleLock lock(&m_lock);
    m_blocks.clear();
}

// Copies the blocks under the lock and encodes from the copy. The held block is left out. With no
// blocks nothing is written, so a store already emptied does not overwrite the saved blob.
bool CZiXuan::SaveToStore()
{
    std::vector<FavouriteBlock> blocks;
    {
        CMySingleLock lock(&m_lock);
        for (const ZiXuanBlock& b : m_blocks)
            if (b.name != HeldBlockName())
                blocks.push_back({b.name, b.codes});
    }
    IConfigStore* store = GetConfigStore();
    if (blocks.empty() || !store)
        return false;
    return WriteUserBlob(*store, DB_CONFIG_FAVOURITES, EncodeFavourites(blocks)) != 0;
}
