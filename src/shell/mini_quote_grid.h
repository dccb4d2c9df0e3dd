#pragma once
// The mini-mode window's quote grid: one row a favourite product (the
// favourites block the quote store names by library text 60066) with its
// name, sell and buy price coloured by the last move, the spread, and up to
// six optional columns the user switches from the grid's menu. The rows
// shown hold one push subscription each. A click on a price opens the order
// dialog; a click on the name header cycles the product-label mode.
// UI thread only.
#include "data/quote_store.h"
#include "platform/colorref.h"
#include "ui/grid/grid_types.h"

#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CGridCtrl;
class CSkinMenu;
class QWidget;
struct MarketInfoPage;

// The favourites block's name as the quote store finds it.
QString MiniFavouritesBlockName();

// The last price move of up to 100 products, in the order first seen;
// entries are never removed, a product past the hundredth is not kept.
class MiniTickDirections {
public:
    static constexpr size_t kCapacity = 100;
    enum Direction : int { None = 0, Up = 1, Down = 2 };

    // The move from q to p at that many digits: none when q is below the
    // tolerance 10^-(digits+1) or the move is within it.
    void Remember(int32_t code, float p, float q, int digits);
    int Get(int32_t code) const;  // None when absent
    size_t Size() const { return m_entries.size(); }

private:
    std::vector<std::pair<int32_t, int>> m_entries;
};

// Rise colour for Up, fall colour for Down, else 0 (no colour).
COLORREF GetTickDirectionColor(int direction);
// A high or low against the reference price: grey below the tolerance, rise
// or fall beyond it, else black on the white skin and white on the dark one.
COLORREF GetPriceCompareTextColor(int digits, float value, float reference);
// The change ratio of a quote (its place depends on the market category);
// the empty value when the category keeps none.
float MiniChangeRatio(const MarketInfo& m);

class MiniQuoteGrid {
public:
    // Optional columns by header item data, in switch order.
    static constexpr int kColumnHigh = 4003, kColumnLow = 4004, kColumnTime = 4005, kColumnSellRate = 4006,
                         kColumnBuyRate = 4007, kColumnChange = 4008;
    static constexpr int kCommandSpecification = 4002;
    static constexpr int kBaseColumns = 4;
    static constexpr int kCacheSize = 500;
    using Switches = std::array<bool, 6>;  // high, low, time, sell rate, buy rate, change

    explicit MiniQuoteGrid(CGridCtrl* grid);
    ~MiniQuoteGrid();
    MiniQuoteGrid(const MiniQuoteGrid&) = delete;
    MiniQuoteGrid& operator=(const MiniQuoteGrid&) = delete;

    // Once at window creation: header colours and fonts, then the stored
    // column switches when the user's setting.ini exists.
    void InitGridStyle();
    // Rebuilds every row from the favourites and moves the subscriptions to
    // the codes shown. Returns the number of product rows.
    int RefreshCustomProductList();
    // A quote notice: the code's row only, compared with its cached quote.
    void OnQuoteChanged(int32_t code);
    void UpdateProductRow(int row, const MarketInfo& record);
    void SetOptionalColumns(const Switches& switches);
    void RefreshOptionalColumns();
    // After an account switch: the rows of the new account's favourites.
    void NotifySwitchAccount();
    int FindProductRow(int32_t code) const;  // 1 .. rows-1, or -1
    int FindColumnById(int id) const;        // by header item data, or -1

    // Grid notifications.
    void OnGridClick(int row, int col);
    void OnGridRightClick(QWidget* owner, QPoint globalPos);
    // The context menu as it stands now; the caller shows and deletes it.
    std::unique_ptr<CSkinMenu> BuildGridMenu(QWidget* owner) const;
    void OnGridCommand(int id);
    // Handles the grid's WM_NOTIFY; false for other messages.
    bool OnNotify(const GridNotifyRecord& record, QWidget* owner, QPoint globalPos);

    // Gives the shown codes' subscriptions back (the window goes).
    void ReleaseSubscriptions();

    const std::vector<int32_t>& ShownCodes() const { return m_shown; }
    const Switches& CurrentSwitches() const { return m_switches; }
    const MiniTickDirections& Directions() const { return m_directions; }
    const MarketInfo& CachedQuote(int row) const { return m_cache[static_cast<size_t>(row)]; }

private:
    // False (switches untouched) without the user's setting.ini.
    bool LoadSwitches();
    void SaveSwitches() const;
    void WriteRow(int row, const MarketInfo& record, bool fullRefresh, const MarketInfo* previous);
    void WritePriceCell(int row, int col, int32_t code, float p, float q, int digits, bool fullRefresh,
                        bool hasReference);
    void WriteOptionalCell(int row, int col, const MarketInfo& record, int digits);
    void StyleOptionalColumns();

    CGridCtrl* m_grid;
    std::vector<int32_t> m_shown;
    std::vector<MarketInfo> m_cache;
    std::unique_ptr<MarketInfoPage> m_page;
    MiniTickDirections m_directions;
    Switches m_switches{};
    LogFontRecord m_gridFont;
    LogFontRecord m_titleFont;
};
