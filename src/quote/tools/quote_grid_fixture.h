#pragma once
// Fixture stores for the quote grid's gallery, tests and benchmarks: products
// in the dictionary and the trade store, their quotes filed as the server's
// list pages, and a view holding a grid manager. Nothing here reaches a
// dealer; the stores answer only from what is added.

#include "data/market_stores.h"
#include "data/quote_store.h"
#include "platform/window_message.h"
#include "quote/grid/quote_grid_manager.h"
#include "ui/controls/page_wnd.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace quote_fixture {

constexpr uint32_t kForexKey = 0x080301;  // kind 8
constexpr uint32_t kKind1Key = 0x010101;
constexpr uint32_t kKind2Key = 0x020101;
constexpr uint32_t kKind3Key = 0x030101;
constexpr uint32_t kCryptoKey = 0x080306;
constexpr uint32_t kFixtureTime = 1700000000;  // 2023-11-14 22:13:20 UTC

using Record = std::array<uint8_t, quote_record::kSize>;

struct Product {
    int32_t codeId = 0;
    uint32_t key = 0;
    QString code;
    QString names[3];  // simplified, traditional, English
    int digits = 2;
};

// A product whose code text is its code id's text.
Product MakeProduct(const QString& code, uint32_t key, int digits, const QString& simplified,
                    const QString& traditional, const QString& english);
SymbolInfo Symbol(const Product& p, int language = 0);

// A quote: open, high, low, last, ask and bid at last, the previous close
// apart; volume and amount; time 0 makes a product without a quote.
Record Quote(const Product& p, float prevClose, float last, uint32_t time = kFixtureTime);
void SetValue(Record& r, int position, float value);

// Fresh market-data and trade singletons with a running trade clock.
void ResetStores();
void ReleaseStores();
// The trade store alone, its side link unhooked first: for a caller that
// wants a store of its own in a program whose other parts use this fixture.
void ReleaseTradeStore();
// Dictionary entries for the products (names in the language).
void SetDictionary(const std::vector<Product>& products, int language = 0);
// The product in the trade store, open all week, with its default lots.
void AddTradeProduct(const Product& p, uint32_t symbolId, double defaultLots = 0.1, uint32_t pipsRatio = 10,
                     uint8_t contractType = 0, int64_t endTime = 0);
// The records as the server's page of the list from position 0, sorted by
// the column id (the name column, 8, is what a new grid sorts by).
void FilePage(uint32_t key, const std::vector<Record>& records, int sequence = 0);
// A pushed quote stored as the quote library stores it.
void PushQuote(const Record& r);

// The gallery's stores: a currency list (kind 8) with a product without a
// quote and the lots column, and a favourites block of kinds 1, 2, 3 and 8.
struct GalleryLists {
    std::vector<Product> forex;
    std::vector<Product> mixed;
};
GalleryLists BuildGalleryStores(int language);
// After a first refill: one price raised, one lowered.
void MoveGalleryPrices(const GalleryLists& lists);
QString GalleryBlockName();

// count generated kind-8 products in the currency list ("G" and a number),
// all tradable.
std::vector<Product> BuildLongForexList(int count);

// The view's side of the grid: keeps the messages the manager posts.
class RecordingView : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    std::vector<std::pair<uint32_t, platform::WPARAM>> messages;
};

// A view of the given size holding a quote grid manager with its grid.
class GridView {
public:
    explicit GridView(QSize size);
    ~GridView();
    // Columns, rows for a list of count products and the grid over the view.
    void SetUp(const ColumnList& columns, int count);
    int Refill(const PageTabInfo& tab, bool active);
    RecordingView& View() { return *m_view; }
    CGridManager& Manager() { return m_manager; }

private:
    std::unique_ptr<RecordingView> m_view;
    CGridManager m_manager;
};

}  // namespace quote_fixture
