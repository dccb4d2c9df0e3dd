/*
 * Keeps the column captions and column lists for the different kinds of product list. A list id is
 * mapped to a kind once, in CatalogueOf, and ListOf builds on that, so captions and widths follow
 * the same split. Init loads the captions and then overwrites all the column lists, so stored
 * lists have to be loaded after it. Lists of the same kind share one column list, and a width
 * changed for one id shows for the others.
 */
#include "app/catalogues/stock_public.h"

#include "app/lang/lang_public.h"

#include <algorithm>
#include <climits>

namespace {
CStockPublic* g_stockPublic = nullptr;

// Caption source: module text (L) or text library text (T).
struct Caption {
    int column;
    bool library;
    int textId;
};

// Holds text ids, not texts, so running LoadColumnCatalogues again fetches the captions afresh.
// Column ids have gaps and serve as map keys, not positions.
const Caption kFull[] = {
    {0, false, 300},    {1, false, 301},     {2, false, 338},    {3, false, 339},    {4, false, 304},
    {5, false, 305},    {6, false, 306},     {7, false, 307},    {8, false, 308},    {9, false, 309},
    {10, false, 310},   {11, false, 311},    {12, false, 312},   {13, false, 327},   {14, true, 64500},
    {15, true, 62509},  {16, true, 62506},   {17, false, 319},   {18, false, 331},   {19, false, 330},
    {21, true, 63306},  {26, false, 326},    {30, true, 40621},  {276, false, 323},  {277, false, 322},
    {278, false, 321},  {279, false, 320},   {280, false, 318},  {281, false, 317},  {532, false, 325},
    {533, false, 324},  {534, false, 50128}, {1044, false, 332}, {1046, false, 337}, {1298, false, 334},
    {1299, false, 335}, {1300, false, 336},  {1536, true, 60748}};

// A column named in these subsets needs a row in kFull; without one, Fill gives it an empty
// caption.
const int kBasic[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 14, 17, 21, 26, 30};
const int kKind1[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 26, 276, 277, 278, 279};
const int kKind2[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 17, 18, 19, 26, 532, 533, 534};

QString Load(bool library, int id) { return library ? LoadTextRes(id) : LoadLangString(id); }

template <size_t N>
void Fill(ColumnMap& map, const ColumnMap& full, const int (&columns)[N], bool bidAskNames)
{
    map.clear();
    for (int c : columns)
        map[c] = full.count(c) ? full.at(c) : QString();
    // Replaces the full catalogue's caption for column 14, so it has to follow the loop, which
    // would overwrite it.
    map[14] = LoadLangString(313);
    if (bidAskNames) {
        map[2] = LoadLangString(302);
        map[3] = LoadLangString(303);
    }
}

// Blob type -> list it fills, and the market key whose list it is.
struct PairBlob {
    int type;
    int32_t marketKey;
    CStockPublic::List list;
};
// Ties a blob type to its market key and list for both loading and saving. LIST_KIND1 and
// LIST_KIND3 have no row and are not stored through it.
const PairBlob kPairBlobs[] = {{108, 0x080302, CStockPublic::LIST_KIND8}, {109, 0x080301, CStockPublic::LIST_KIND4},
                               {110, 0x080304, CStockPublic::LIST_80304}, {111, 0x080305, CStockPublic::LIST_KIND2},
                               {112, 0x080303, CStockPublic::LIST_80303}, {113, 0x0000FF, CStockPublic::LIST_OTHER}};
}  // namespace

CStockPublic* GetStockPublic()
{
    if (!g_stockPublic)
        g_stockPublic = new CStockPublic;
    return g_stockPublic;
}

// The three exact ids come first because their bits 16-23 hold 8, and the switch would send them
// to CAT_KIND8. For example 0x80301 gives CAT_KIND4, while 0x80302 reaches the switch and gives
// CAT_KIND8.
CStockPublic::Catalogue CStockPublic::CatalogueOf(int listId)
{
    if (listId == 0x80301)
        return CAT_KIND4;
    if (listId == 0x80303)
        return CAT_80303;
    if (listId == 0x80304)
        return CAT_80304;
    switch ((listId >> 16) & 0xFF) {
    case 1: return CAT_KIND1;
    case 2: return CAT_KIND2;
    case 3: return CAT_KIND3;
    case 4: return CAT_KIND4;
    case 8: return CAT_KIND8;
    default: return CAT_OTHER;
    }
}

// Catalogue has CAT_FULL in front, so its values are one higher than those of List and cannot be
// cast across.
CStockPublic::List CStockPublic::ListOf(int listId)
{
    switch (CatalogueOf(listId)) {
    case CAT_KIND1: return LIST_KIND1;
    case CAT_KIND2: return LIST_KIND2;
    case CAT_KIND3: return LIST_KIND3;
    case CAT_KIND4: return LIST_KIND4;
    case CAT_80303: return LIST_80303;
    case CAT_80304: return LIST_80304;
    case CAT_KIND8: return LIST_KIND8;
    default: return LIST_OTHER;
    }
}

void CStockPublic::LoadColumnCatalogues()
{
    // Built first, since the subsets below copy their captions from it.
    ColumnMap& full = m_catalogues[CAT_FULL];
    full.clear();
    for (const Caption& c : kFull)
        full[c.column] = Load(c.library, c.textId);
    for (Catalogue c : {CAT_KIND4, CAT_KIND8, CAT_OTHER, CAT_80304})
        Fill(m_catalogues[c], full, kBasic, false);
    // Added after Fill, which clears the map; the same holds for column 1046 below.
    m_catalogues[CAT_80304][1536] = full[1536];
    Fill(m_catalogues[CAT_KIND1], full, kKind1, true);
    Fill(m_catalogues[CAT_KIND2], full, kKind2, true);
    Fill(m_catalogues[CAT_KIND3], full, kKind2, true);
    m_catalogues[CAT_KIND3][1046] = full[1046];
    m_catalogues[CAT_80303].clear();
}

void CStockPublic::Init()
{
    LoadColumnCatalogues();
    const ColumnList basic = {{8, 110}, {3, 65}, {2, 65}, {21, 45}};
    for (List l : {LIST_KIND4, LIST_KIND8, LIST_80303, LIST_OTHER, LIST_80304})
        m_lists[l] = basic;
    m_lists[LIST_KIND2] = {{8, 110}, {2, 65}, {3, 65}, {21, 45}};
    m_lists[LIST_KIND1] = {{8, 110}, {2, 65}, {3, 65}, {17, 65}};
    // Uses the columns of the CAT_KIND3 catalogue except 533, so each one has a caption.
    m_lists[LIST_KIND3] = {{0, 80},  {8, 205}, {1046, 65}, {1, 65},  {6, 65},   {2, 65},   {3, 65},
                           {19, 65}, {18, 65}, {7, 65},    {4, 65},  {14, 65},  {17, 65},  {9, 65},
                           {10, 65}, {11, 65}, {534, 65},  {532, 65}, {5, 150}, {26, 65}};
}

// Ends in delete this: the object must come from new, and pointers or references taken from it are
// dead afterwards. The next GetStockPublic creates an empty object that needs Init again.
void CStockPublic::Clear()
{
    for (ColumnMap& m : m_catalogues)
        m.clear();
    if (g_stockPublic == this)
        g_stockPublic = nullptr;
    delete this;
}

const ColumnMap& CStockPublic::GetColumnMap(int listId) const { return m_catalogues[CatalogueOf(listId)]; }

QString CStockPublic::GetColumnName(int listId, int columnId) const
{
    const ColumnMap& map = GetColumnMap(listId);
    const auto it = map.find(columnId);
    return it == map.end() ? QString() : it->second;
}

// Searches the full catalogue, not the captions Fill replaces. There is no early exit, so among
// equal captions the highest column id wins; -1 means no match.
int CStockPublic::GetColumnIdByName(const QString& caption) const
{
    int found = -1;
    for (const auto& [column, text] : m_catalogues[CAT_FULL])
        if (text == caption)
            found = column;
    return found;
}

// Changes the first entry with this column id; a column not in the list is ignored.
void CStockPublic::SetColumnWidth(int columnId, int width, int listId)
{
    for (CataloguePair& p : m_lists[ListOf(listId)]) {
        if (p.column == columnId) {
            p.width = width;
            return;
        }
    }
}

ColumnList& CStockPublic::GetColumnList(int listId) { return m_lists[ListOf(listId)]; }

void CStockPublic::SetListColumns(int listId, const ColumnList& list) { m_lists[ListOf(listId)] = list; }

int CStockPublic::DefaultColumnWidth(int columnId)
{
    switch (columnId) {
    case 8: return 110;
    case 2: case 3: case 10: case 11: case 14: case 15: case 16: return 65;
    case 21: return 45;
    case 5: return 140;
    default: return 0;
    }
}

bool CStockPublic::FitColumns(ColumnList& list, int width)
{
    const int64_t m = static_cast<int64_t>(list.size());
    if (m == 0 || width == 0)
        return false;
    // Stored lists may hold any widths: sums in 64 bits, results clamped.
    int64_t sum = 0, defaults = 0;
    for (const CataloguePair& p : list) {
        sum += p.width;
        defaults += DefaultColumnWidth(p.column);
    }
    const auto clampWidth = [](int64_t w) {
        return static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
    };
    // Widths 300, 65, 65, 45 for columns 8, 3, 2, 21 sum to 475 against defaults of 285. At width
    // 400 the extra is 115 / 4 = 28, giving 138, 93, 93, 73. Requiring sum above defaults keeps a
    // list already at its defaults from being reset again.
    if (sum >= width && sum > defaults) {
        const int64_t extra = width > defaults ? (width - defaults) / m : 0;
        for (CataloguePair& p : list)
            p.width = clampWidth(DefaultColumnWidth(p.column) + extra);
        return true;
    }
    // Division drops the remainder, so up to m - 1 pixels stay free. Growing 285 to 287 over four
    // columns adds 0 and still returns true.
    if (width > sum) {
        const int64_t extra = (width - sum) / m;
        for (CataloguePair& p : list)
            p.width = clampWidth(p.width + extra);
        return true;
    }
    return false;
}

void CStockPublic::LoadCataloguePairs(IConfigStore& store, int type)
{
    for (const PairBlob& b : kPairBlobs) {
        if (b.type != type)
            continue;
        Bytes bytes;
        // Returning here leaves the list as it was, normally Init's defaults.
        if (!ReadUserBlob(store, type, bytes) || bytes.size() < 8)
            return;
        m_lists[b.list] = DecodeCataloguePairs(bytes);
    }
}

void CStockPublic::SaveCataloguePairs(IConfigStore& store, const std::vector<int32_t>& marketKeys) const
{
    for (int32_t key : marketKeys) {
        for (const PairBlob& b : kPairBlobs) {
            // Compares the low 24 bits, so 0x1080302 also matches 0x080302 and writes blob 108.
            // Keys without a row write nothing.
            if ((key & 0xFFFFFF) == b.marketKey)
                WriteUserBlob(store, b.type, EncodeCataloguePairs(m_lists[b.list]));
        }
    }
}
