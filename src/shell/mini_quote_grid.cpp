/*
 * Keeps a quote grid in step with the user's favourites block. A rebuild reads the block, drops
 * products not allowed for trading, writes a row for each remaining one and moves the
 * subscriptions to those codes; a quote notice rewrites just the row of its code. Both paths end
 * in WriteRow, which colours prices against the quote shown before, so the old quote must be read
 * before m_cache is overwritten. Row r and m_cache[r] describe the same product; row 0 is the
 * header. Item data holds the product code in column 0 and the optional column's id in the header.
 */
#include "shell/mini_quote_grid.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "shell/mini_mode_window.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/grid/grid_ctrl.h"

#include <QAction>
#include <QFileInfo>

#include <cmath>
#include <unordered_map>

namespace {

constexpr int kFavouritesText = 60066;
constexpr uint32_t kAllCodes = 255;
constexpr uint32_t kCellFormat = 0x8024;  // single line, centred vertically, ellipsis at the end
constexpr int kHeaderRowHeight = 24;
const QString kDash = QStringLiteral("---");

// Colours by role, entries of the current skin's colour table.
constexpr int kColorGridBack = CLR_GRID_BACK;
constexpr int kColorEvenRow = CLR_GRID_HEAD_BACK;  // and the header row
constexpr int kColorOddRow = CLR_GRID_ROW_BACK;
constexpr int kColorText = CLR_GRID_TEXT;
constexpr int kColorSelectedBack = CLR_GRID_SELECT_BACK;
constexpr int kColorSelectedText = CLR_GRID_SELECT_TEXT;
constexpr int kColorPriceText = CLR_GRID_MARK;
constexpr int kColorNeutral = CLR_FLAT;
constexpr COLORREF kGrey = 0x7F7F7F;

struct OptionalColumn {
    int id;
    const char* key;  // [MiniGridTitle] of setting.ini
    int text;
    bool module;      // a module text, else a text-library text
};
// The order must match MiniQuoteGrid::Switches and the ids must stay consecutive: the index here
// is the switch index, and OnGridCommand computes it as id - kColumnHigh.
constexpr OptionalColumn kOptional[6] = {
    {MiniQuoteGrid::kColumnHigh, "HighPrice", 64300, false},  {MiniQuoteGrid::kColumnLow, "LowPrice", 64303, false},
    {MiniQuoteGrid::kColumnTime, "Time", 30060, false},       {MiniQuoteGrid::kColumnSellRate, "SaleRate", 314, true},
    {MiniQuoteGrid::kColumnBuyRate, "BuyRate", 315, true},    {MiniQuoteGrid::kColumnChange, "Zhangdie", 64500, false},
};

COLORREF Color(int id) { return GetColorManager()->GetColor(id); }
int UpDownMode() { return GetUserUsageHabit()->m_nUpDownColorMode; }
double Tolerance(int digits) { return std::pow(10.0, -(digits + 1)); }

QString OptionalHeader(const OptionalColumn& c) { return c.module ? LoadLangString(c.text) : LoadTextRes(c.text); }

// Writes to row 0 without checking that it exists, so callers test the row count first. The order
// name, sell, buy, spread is the one WriteRow fills.
void SetBaseHeaders(CGridCtrl* grid)
{
    grid->SetItemText(0, 0, LoadTextRes(40609));
    grid->SetItemText(0, 1, LoadLangString(339));
    grid->SetItemText(0, 2, LoadLangString(338));
    grid->SetItemText(0, 3, LoadTextRes(63306));
}

// Rejects NaN and infinities as well as the quote record's own empty marker; callers turn such a
// value into dashes.
bool Usable(float v) { return std::isfinite(v) && !quote_record::IsEmptyValue(v); }

QString PriceText(float v, int digits) { return Usable(v) ? FormatPriceOrDash(false, v, digits) : kDash; }

// The trade side's symbol record of a quote code, or null.
const QMR7_DATA_SYMBOL* SymbolOf(int32_t code, const TradeProduct** productOut = nullptr)
{
    const TradeProduct* product = FindTradeProductOfQuoteCode(code);
    // Set on every call, to null when the lookup finds nothing, and also when the product exists
    // but has no symbol record. DisplayName relies on that to get the product alone.
    if (productOut)
        *productOut = product;
    return product ? product->symbol : nullptr;
}

// Buy minus sell, counted in steps of the symbol. A missing symbol reads 0.0, while a missing
// price reads as dashes.
QString SpreadText(int digits, const QMR7_DATA_SYMBOL* symbol, float buy, float sell)
{
    if (!symbol)
        return QStringLiteral("0.0");
    if (!Usable(buy) || !Usable(sell))
        return kDash;
    const uint32_t ratio = symbol->GetPipsRatio();
    // PriceDiffInSteps gets the ratio as 8 bits, where 256 would wrap to 0, so larger ratios are
    // divided here. With ratio 1000 and 2 digits a step is 1000 * 0.01 = 10, and a difference of 5
    // gives 0.5.
    const double steps = ratio <= 255 ? PriceDiffInSteps(digits, static_cast<uint8_t>(ratio), buy, sell)
                                      : (static_cast<double>(buy) - sell) / (ratio * std::pow(10.0, -digits));
    return QString::asprintf("%.01f", steps);
}

QString DisplayName(int32_t code, const ProductTradeStatus& status)
{
    const TradeProduct* product = nullptr;
    SymbolOf(code, &product);
    // The trade product's code comes first; the name in the trade status stands in when no product
    // belongs to the quote code.
    const QString tradeCode = product ? product->code : status.tradeName;
    return GetTradeData()->GetProductShowNameByLang(ProductNameLanguage(), tradeCode.toStdString());
}

}  // namespace

QString MiniFavouritesBlockName()
{
    // An empty library text would name no block, so the store's default block name replaces it.
    const QString localised = LoadTextRes(kFavouritesText);
    return localised.isEmpty() ? CZiXuan::DefaultBlockName() : localised;
}

void MiniTickDirections::Remember(int32_t code, float p, float q, int digits)
{
    const double t = Tolerance(digits);
    int direction = None;
    // A q below the tolerance is taken as no earlier price and leaves None. With 4 digits the
    // tolerance is 0.00001, so 1.2345 to 1.2347 differs by 0.0002 and gives Up.
    if (q >= t) {
        const double d = static_cast<double>(p) - q;
        direction = d > t ? Up : (d < -t ? Down : None);
    }
    // A known code is overwritten in place, with None too, so a list that is already full still
    // follows the codes it holds.
    for (auto& entry : m_entries) {
        if (entry.first == code) {
            entry.second = direction;
            return;
        }
    }
    if (m_entries.size() < kCapacity)
        m_entries.emplace_back(code, direction);
}

int MiniTickDirections::Get(int32_t code) const
{
    for (const auto& entry : m_entries)
        if (entry.first == code)
            return entry.second;
    return None;
}

COLORREF GetTickDirectionColor(int direction)
{
    if (direction == MiniTickDirections::Up)
        return GetColorManager()->GetUpColor(UpDownMode());
    if (direction == MiniTickDirections::Down)
        return GetColorManager()->GetDownColor(UpDownMode());
    return 0;
}

COLORREF GetPriceCompareTextColor(int digits, float value, float reference)
{
    // With 2 digits a value of 10.05 against 10.00 differs by 0.05, more than 0.001, and takes the
    // rise colour. A NaN value fails both comparisons and ends at the plain text colour of the
    // skin.
    const double t = Tolerance(digits);
    if (reference < t)
        return kGrey;
    const double d = static_cast<double>(value) - reference;
    if (d > t)
        return GetColorManager()->GetUpColor(UpDownMode());
    if (d < -t)
        return GetColorManager()->GetDownColor(UpDownMode());
    return GetConfig()->m_nSkin == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

float MiniChangeRatio(const MarketInfo& m)
{
    // Other categories get the empty value, which Usable rejects, so the change cell shows dashes
    // rather than a number from an unrelated field.
    switch (m.Category()) {
    case 1:
    case 3: return m.F(76);
    case 2: return m.F(84);
    case 4:
    case 8: return m.F(64);
    default: return quote_record::EmptyValue();
    }
}

// The cache gets its full size at once so that a grid row number can index it directly; slot 0
// matches the header and holds no product.
MiniQuoteGrid::MiniQuoteGrid(CGridCtrl* grid)
    : m_grid(grid), m_cache(kCacheSize), m_page(std::make_unique<MarketInfoPage>())
{
    m_gridFont = MakeLogFont(QStringLiteral("宋体"), 12, 400);
    m_titleFont = MakeLogFont(QStringLiteral("宋体"), 12, 700);
}

MiniQuoteGrid::~MiniQuoteGrid() = default;

void MiniQuoteGrid::ReleaseSubscriptions()
{
    // With no codes held there is nothing to give back and nothing to send, which also makes a
    // second call harmless.
    if (m_shown.empty())
        return;
    GetDataInterface()->Subscriptions().RemoveCodes(false, 0, m_shown);
    m_shown.clear();
    GetDataInterface()->SendPushCodes(true);
}

bool MiniQuoteGrid::LoadSwitches()
{
    // Only a user who has settings keeps switches.
    const QString path = CUserUsageHabit::SettingPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // Loaded into a local first, so a failed read cannot leave m_switches half changed.
    Switches s{};
    if (!GetUserUsageHabit()->LoadMiniGridColumns(s[0], s[1], s[2], s[3], s[4], s[5]))
        return false;
    m_switches = s;
    return true;
}

void MiniQuoteGrid::SaveSwitches() const
{
    const Switches& s = m_switches;
    GetUserUsageHabit()->SaveMiniGridColumns(s[0], s[1], s[2], s[3], s[4], s[5]);
}

void MiniQuoteGrid::InitGridStyle()
{
    if (!m_grid)
        return;
    for (int r = 0; r < m_grid->GetRowCount(); ++r) {
        m_grid->SetItemBkColour(r, -1, Color(kColorOddRow));
        m_grid->SetItemFgColour(r, -1, Color(kColorText));
        m_grid->SetItemSelectedFgColour(r, -1, Color(kColorSelectedText));
        m_grid->SetRowHeight(r, kHeaderRowHeight);
    }
    if (m_grid->GetRowCount() > 0) {
        m_grid->SetItemFont(0, -1, &m_titleFont);
        SetBaseHeaders(m_grid);
    }
    // Without stored switches the grid keeps its base columns, as m_switches starts with every
    // column off.
    if (LoadSwitches())
        SetOptionalColumns(m_switches);
}

int MiniQuoteGrid::FindProductRow(int32_t code) const
{
    if (!m_grid)
        return -1;
    // Starts below the header. If a code occurs twice, the first row wins.
    for (int r = 1; r < m_grid->GetRowCount(); ++r)
        if (static_cast<int32_t>(m_grid->GetItemData(r, 0)) == code)
            return r;
    return -1;
}

int MiniQuoteGrid::FindColumnById(int id) const
{
    if (!m_grid || m_grid->GetRowCount() < 1)
        return -1;
    // Optional columns are appended in the order they are switched on, so their position varies
    // and the header's item data is what identifies them.
    for (int c = kBaseColumns; c < m_grid->GetColumnCount(); ++c)
        if (m_grid->GetItemData(0, c) == id)
            return c;
    return -1;
}

// Works in a fixed order: fetch the favourites, remember the old prices, clear rows and
// subscriptions, write the new rows, then subscribe to what was really shown.
int MiniQuoteGrid::RefreshCustomProductList()
{
    if (!m_grid)
        return 0;
    CData* data = GetData();
    const int n = data->MarketData().GetZiXuanMarkets(MiniFavouritesBlockName(), kAllCodes, 0, 1, 0, *m_page,
                                                      nullptr, false);

    // The quotes the rows showed, by code: the reference of the new colours.
    std::unordered_map<int32_t, std::pair<float, float>> before;
    // Must run before the rows are deleted and the cached codes are zeroed below, because both the
    // row count and codeId decide what is remembered.
    for (int r = 1; r < m_grid->GetRowCount() && r < kCacheSize; ++r) {
        const MarketInfo& old = m_cache[static_cast<size_t>(r)];
        if (old.codeId != 0)
            before.emplace(old.codeId, std::make_pair(old.F(quote_record::kSell), old.F(quote_record::kBuy)));
    }

    m_grid->SetRedraw(false);
    m_grid->DeleteNonFixedRows();
    m_grid->m_crGridBkColour = m_grid->m_crWindowColour = Color(kColorGridBack);
    if (m_grid->GetRowCount() > 0) {
        m_grid->SetItemBkColour(0, -1, Color(kColorEvenRow));
        m_grid->SetItemFgColour(0, -1, Color(kColorText));
        SetBaseHeaders(m_grid);
    }
    WriteLog(1, "CDlgMiniMode::RefreshCustomProductList 自选num=%d\n", n);

    CSubscribeManager& subscriptions = GetDataInterface()->Subscriptions();
    // The old codes are released while m_shown still lists them. The push list is sent once, after
    // the new codes are added at the end, so a product that stays never drops out of a sent list
    // in between.
    subscriptions.RemoveCodes(false, 0, m_shown);
    m_shown.clear();
    // Code 0 marks a free slot, which the price snapshot above skips on the next rebuild.
    for (MarketInfo& cached : m_cache)
        cached.codeId = 0;

    CTradeData* trade = GetTradeData();
    // The count reported by the store is also capped by the page's capacity, which bounds the
    // items array.
    for (int i = 0; i < n && i < MarketInfoPage::kCapacity; ++i) {
        const MarketInfo& record = m_page->items[static_cast<size_t>(i)];
        if (record.codeId == 0)
            continue;
        ProductTradeStatus status;
        trade->GetTradeStatus(record.codeId, &status);
        // A skipped product leaves no gap, so the row comes from InsertRow and not from i: if the
        // second of three favourites is not allowed, the third lands on row 2.
        if (!status.allowed)
            continue;
        const int row = m_grid->InsertRow(QString(), -1);
        // The row indexes m_cache below, so it has to lie between 1 and kCacheSize - 1.
        if (row < 1 || row >= kCacheSize)
            break;
        m_shown.push_back(record.codeId);
        m_grid->SetItemData(row, 0, record.codeId);
        m_cache[static_cast<size_t>(row)] = record;
        m_grid->SetItemFont(row, -1, &m_gridFont);
        m_grid->SetItemBkColour(row, -1, Color(kColorOddRow));
        m_grid->SetItemFgColour(row, -1, Color(kColorText));
        for (int c = 0; c < kBaseColumns; ++c) {
            m_grid->SetItemSelectedFgColour(row, c, Color(kColorSelectedText));
            m_grid->SetItemFormat(row, c, kCellFormat);
        }
        // Row banding goes on before WriteRow, which then puts the move colours over it in the two
        // price cells.
        m_grid->SetItemBkColour(row, -1, Color(row % 2 == 0 ? kColorEvenRow : kColorOddRow));
        m_grid->SetItemSelectedBkColour(row, -1, Color(kColorSelectedBack));
        const auto it = before.find(record.codeId);
        // Carries just the two prices, the fields WriteRow reads from a previous quote. A product
        // that had no row before passes null instead and gets no comparison.
        MarketInfo previous;
        if (it != before.end()) {
            previous.SetF(quote_record::kSell, it->second.first);
            previous.SetF(quote_record::kBuy, it->second.second);
        }
        WriteRow(row, record, true, it != before.end() ? &previous : nullptr);
    }

    m_grid->AutoSizeColumns(0, 20);
    m_grid->SetRedraw(true);
    m_grid->update();
    // Takes one reference for each code now shown, the counterpart of the RemoveCodes call at the
    // next rebuild or in ReleaseSubscriptions.
    subscriptions.ChangeRefCount(1, false, 0, m_shown);
    GetDataInterface()->SendPushCodes(true);
    return static_cast<int>(m_shown.size());
}

// Here p is the new price and q the one shown before. A fresh comparison colour wins; otherwise
// the cell falls back to the direction remembered for the code.
void MiniQuoteGrid::WritePriceCell(int row, int col, int32_t code, float p, float q, int digits, bool fullRefresh,
                                   bool hasReference)
{
    COLORREF back = 0;
    const COLORREF c = hasReference && Usable(p) && Usable(q)
                           ? GetConfig()->GetPriceCompareColor(static_cast<float>(digits), p, q)
                           : 0;
    if (c != 0) {
        // The direction is kept per code and not per column. WriteRow handles buy after sell, so
        // when both get a colour the buy side's move is the one that stays.
        m_directions.Remember(code, p, q, digits);
        back = c;
    } else {
        back = GetTickDirectionColor(m_directions.Get(code));
        // A rebuilt row has no earlier move colour to keep, so it gets grey; in a single-row
        // update a zero colour leaves the cell's background as it is.
        if (fullRefresh && back == 0)
            back = kGrey;
    }
    m_grid->SetItemText(row, col, PriceText(p, digits));
    if (back != 0)
        m_grid->SetItemBkColour(row, col, back);
    m_grid->SetItemFgColour(row, col, Color(kColorPriceText));
    m_grid->SetItemEnableCoverBk(row, col, false);
}

void MiniQuoteGrid::WriteRow(int row, const MarketInfo& record, bool fullRefresh, const MarketInfo* previous)
{
    ProductTradeStatus status;
    GetTradeData()->GetTradeStatus(record.codeId, &status);
    const int digits = status.digits;
    m_grid->SetItemText(row, 0, DisplayName(record.codeId, status));

    const float sell = record.F(quote_record::kSell), buy = record.F(quote_record::kBuy);
    const bool hasReference = previous != nullptr;
    // The 0.0 is a filler: hasReference is false in that case and stops it from being compared as
    // a price.
    const float oldSell = previous ? previous->F(quote_record::kSell) : 0.0f;
    const float oldBuy = previous ? previous->F(quote_record::kBuy) : 0.0f;
    WritePriceCell(row, 1, record.codeId, sell, oldSell, digits, fullRefresh, hasReference);
    WritePriceCell(row, 2, record.codeId, buy, oldBuy, digits, fullRefresh, hasReference);
    // During a rebuild drawing is switched off and the whole grid is updated at the end, so cells
    // are redrawn one by one just for single-row updates.
    if (!fullRefresh) {
        m_grid->RedrawCell(row, 1);
        m_grid->RedrawCell(row, 2);
    }
    m_grid->SetItemText(row, 3, SpreadText(digits, SymbolOf(record.codeId), buy, sell));
    m_grid->SetItemFgColour(row, 3, Color(kColorText));
    // The rebuild sets the cell format for the base columns alone, so the optional ones get theirs
    // here.
    for (int c = kBaseColumns; c < m_grid->GetColumnCount(); ++c) {
        m_grid->SetItemFormat(row, c, kCellFormat);
        WriteOptionalCell(row, c, record, digits);
    }
}

void MiniQuoteGrid::WriteOptionalCell(int row, int col, const MarketInfo& m, int digits)
{
    const int id = static_cast<int>(m_grid->GetItemData(0, col));
    QString text;
    switch (id) {
    case kColumnHigh:
    case kColumnLow: {
        const float v = m.F(id == kColumnHigh ? quote_record::kHigh : quote_record::kLow);
        m_grid->SetItemFgColour(row, col, GetPriceCompareTextColor(digits, v, m.F(quote_record::kPrevClose)));
        text = PriceText(v, digits);
        break;
    }
    case kColumnTime: {
        TimeInfo t;
        const uint32_t time = m.U32(quote_record::kTime);
        // A zero time is not converted and prints the initial fields of TimeInfo. Only the clock
        // parts are padded: 5 March 2024, 9:07:01 reads 2024-3-5 09:07:01.
        if (time != 0)
            GetDisplayTimeFields(time, t);
        m_grid->SetItemFgColour(row, col, Color(kColorText));
        text = QString::asprintf("%d-%d-%d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
        break;
    }
    case kColumnSellRate:
    case kColumnBuyRate: {
        const QMR7_DATA_SYMBOL* symbol = SymbolOf(m.codeId);
        const double rate = symbol ? (id == kColumnSellRate ? symbol->sellInterest : symbol->buyInterest) : 0;
        // The interest rate is printed as it stands, without the factor 100 that the change ratio
        // below needs.
        text = symbol && std::isfinite(rate) ? QString::asprintf("%.2f%%", rate) : kDash;
        break;
    }
    case kColumnChange: {
        const float ratio = MiniChangeRatio(m);
        // The record holds a fraction: 0.0125 is shown as 1.25%.
        text = Usable(ratio) ? QString::asprintf("%.2f%%", static_cast<double>(ratio) * 100.0) : kDash;
        // The colour follows the rounded text, not the raw ratio, so it agrees with what the user
        // reads: 0.00004 prints as 0.00%, has no digit but 0, and takes the neutral colour.
        if (m.U32(quote_record::kLeading) != 0 && text != kDash) {
            COLORREF colour;
            if (text.startsWith(QLatin1Char('-')))
                colour = GetColorManager()->GetDownColor(UpDownMode());
            else if (std::all_of(text.begin(), text.end(), [](QChar ch) { return !ch.isDigit() || ch == u'0'; }))
                colour = Color(kColorNeutral);
            else
                colour = GetColorManager()->GetUpColor(UpDownMode());
            m_grid->SetItemFgColour(row, col, colour);
        }
        break;
    }
    // An unknown header id returns before the text is written, so that cell stays untouched.
    default:
        return;
    }
    m_grid->SetItemText(row, col, text);
}

void MiniQuoteGrid::OnQuoteChanged(int32_t code)
{
    const int row = FindProductRow(code);
    if (row <= 0)
        return;
    MarketInfo record;
    if (!GetData()->MarketData().GetOneMarket(code, record, nullptr, false))
        return;
    // The row is written before the cache is updated. The other way round, UpdateProductRow would
    // find the new quote as the previous one and see no move.
    UpdateProductRow(row, record);
    if (row < kCacheSize)
        m_cache[static_cast<size_t>(row)] = record;
}

void MiniQuoteGrid::UpdateProductRow(int row, const MarketInfo& record)
{
    if (!m_grid || row <= 0 || row >= m_grid->GetRowCount() || row >= kCacheSize)
        return;
    // The quote this code showed last.
    const MarketInfo* previous = nullptr;
    // Looks the old quote up by code and leaves it null when none is cached. The pointer refers
    // into m_cache, so the slot must not change until WriteRow returns; storing the record is left
    // to the caller.
    for (int i = 1; i < m_grid->GetRowCount() && i < kCacheSize; ++i) {
        if (m_cache[static_cast<size_t>(i)].codeId == record.codeId) {
            previous = &m_cache[static_cast<size_t>(i)];
            break;
        }
    }
    WriteRow(row, record, false, previous);
    m_grid->RedrawRow(row);
}

void MiniQuoteGrid::StyleOptionalColumns()
{
    for (int c = kBaseColumns; c < m_grid->GetColumnCount(); ++c) {
        for (int r = 0; r < m_grid->GetRowCount(); ++r) {
            m_grid->SetItemFgColour(r, c, Color(kColorText));
            // Same banding as in a rebuild: odd rows take one colour, even rows and the header the
            // other.
            m_grid->SetItemBkColour(r, c, Color(r % 2 == 1 ? kColorOddRow : kColorEvenRow));
            m_grid->SetItemSelectedBkColour(r, c, Color(kColorSelectedBack));
        }
    }
    if (m_grid->GetRowCount() > 0)
        m_grid->SetItemFont(0, -1, &m_titleFont);
}

// Compares the wanted switches with the columns present and adds or deletes just the difference,
// so repeating the same switches changes no column. The switches are kept even when there is no
// grid.
void MiniQuoteGrid::SetOptionalColumns(const Switches& switches)
{
    m_switches = switches;
    if (!m_grid)
        return;
    m_grid->SetRedraw(false);
    bool changeAdded = false;
    for (size_t i = 0; i < std::size(kOptional); ++i) {
        const OptionalColumn& column = kOptional[i];
        const int at = FindColumnById(column.id);
        if (switches[i] && at < 0) {
            const int col = m_grid->GetColumnCount();
            if (!m_grid->SetColumnCount(col + 1))
                continue;
            if (m_grid->GetRowCount() > 0) {
                m_grid->SetItemText(0, col, OptionalHeader(column));
                // FindColumnById and WriteOptionalCell recognise the column by this id; without it
                // the cells would stay empty.
                m_grid->SetItemData(0, col, column.id);
            }
            changeAdded = changeAdded || column.id == kColumnChange;
        } else if (!switches[i] && at >= 0) {
            m_grid->DeleteColumn(at);
        }
    }
    m_grid->AutoSizeColumns(0, 20);
    StyleOptionalColumns();
    // Rows are rewritten here when the change column is new; cells of other added columns are
    // filled the next time WriteRow handles their row.
    if (changeAdded)
        RefreshOptionalColumns();
    // Sized again because the refresh may have put longer texts into the columns.
    m_grid->AutoSizeColumns(0, 20);
    m_grid->SetRedraw(true);
}

void MiniQuoteGrid::RefreshOptionalColumns()
{
    for (int r = 1; m_grid && r < m_grid->GetRowCount(); ++r) {
        const int32_t code = static_cast<int32_t>(m_grid->GetItemData(r, 0));
        MarketInfo record;
        // Goes through UpdateProductRow, so the base cells are rewritten along with the optional
        // ones. A row whose quote is not in the store is left as it is.
        if (GetData()->MarketData().GetOneMarket(code, record, nullptr, false))
            UpdateProductRow(r, record);
    }
}

void MiniQuoteGrid::NotifySwitchAccount()
{
    std::vector<int32_t> codes;
    // These codes serve the log line alone; the rebuild below reads the block again by itself.
    GetData()->ZiXuan().GetBlockCodes(MiniFavouritesBlockName(), codes);
    WriteLog(1, "MiniMode: notifyswitchaccount count=%d", static_cast<int>(codes.size()));
    RefreshCustomProductList();
}

void MiniQuoteGrid::OnGridClick(int row, int col)
{
    IMiniModeCalls* calls = GetMiniModeCalls();
    if (row == 0 && col == 0) {
        GetConfig()->ToggleNameDisplay();
        if (calls->HubExists())
            calls->RefreshTradeViews();
        return;
    }
    // Columns 1 and 2 are the sell and buy prices; clicks elsewhere in a product row do nothing.
    if (row < 1 || (col != 1 && col != 2) || !m_grid || row >= m_grid->GetRowCount())
        return;
    const int32_t code = static_cast<int32_t>(m_grid->GetItemData(row, 0));
    MarketInfo record;
    // The order dialog opens only for a product that has a quote in the store, and is told 1 for
    // the sell column and 0 for the buy column.
    if (code != 0 && GetData()->MarketData().GetOneMarket(code, record, nullptr, false))
        calls->OpenOrderDialog(code, col == 1 ? 1 : 0);
}

std::unique_ptr<CSkinMenu> MiniQuoteGrid::BuildGridMenu(QWidget* owner) const
{
    auto menu = std::make_unique<CSkinMenu>(owner);
    QAction* spec = menu->addAction(LoadTextRes(7510));
    spec->setData(kCommandSpecification);
    // Stays disabled unless a product row has the focus. If the dictionary does not know the code,
    // the entry is enabled.
    bool enabled = false;
    if (m_grid) {
        const int row = m_grid->GetFocusCell().row;
        if (row >= 1 && row < m_grid->GetRowCount()) {
            SymbolInfo info;
            const int32_t code = static_cast<int32_t>(m_grid->GetItemData(row, 0));
            // Kind 3 products have no contract terms page.
            enabled = !(GetData()->Dict().GetSymbolInfo(code, info) && info.market[0] == 3);
        }
    }
    spec->setEnabled(enabled);
    for (size_t i = 0; i < std::size(kOptional); ++i) {
        QAction* action = menu->addAction(OptionalHeader(kOptional[i]));
        action->setData(kOptional[i].id);
        action->setCheckable(true);
        action->setChecked(m_switches[i]);
    }
    return menu;
}

void MiniQuoteGrid::OnGridRightClick(QWidget* owner, QPoint globalPos)
{
    std::unique_ptr<CSkinMenu> menu = BuildGridMenu(owner);
    // The chosen action belongs to the menu, so the menu has to live until its data has been read.
    // A dismissed menu returns null.
    if (QAction* chosen = menu->exec(globalPos))
        OnGridCommand(chosen->data().toInt());
}

void MiniQuoteGrid::OnGridCommand(int id)
{
    if (id < kCommandSpecification || id > kColumnChange)
        return;
    // Reads the stored switches first, so the toggle applies to the saved state. When that fails
    // the toggle works on the switches in memory and nothing is saved.
    const bool loaded = LoadSwitches();
    if (id == kCommandSpecification) {
        const int row = m_grid ? m_grid->GetFocusCell().row : -1;
        if (row >= 1 && row < m_grid->GetRowCount())
            GetMiniModeCalls()->ShowProductSpecification(static_cast<int32_t>(m_grid->GetItemData(row, 0)));
    } else {
        Switches next = m_switches;
        // The ids are consecutive: the time column, 4005 - 4003, is switch 2.
        next[static_cast<size_t>(id - kColumnHigh)] = !next[static_cast<size_t>(id - kColumnHigh)];
        SetOptionalColumns(next);
    }
    if (loaded)
        SaveSwitches();
}

bool MiniQuoteGrid::OnNotify(const GridNotifyRecord& record, QWidget* owner, QPoint globalPos)
{
    if (record.hdr.code == gridmsg::NmClick) {
        OnGridClick(record.iRow, record.iColumn);
        return true;
    }
    if (record.hdr.code == gridmsg::NmRClick) {
        OnGridRightClick(owner, globalPos);
        return true;
    }
    return false;
}
