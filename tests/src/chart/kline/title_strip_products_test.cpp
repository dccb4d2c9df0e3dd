// The title strip's product selector over fixture stores and an
// installation whose block list each test writes: the blocks by market
// scope, the products of each block, the menu's order and pages, the product
// button's text and where a chosen product goes.
#include "chart_page_views_fake.h"
#include "title_strip_fixture.h"

#include "app/config/client_config.h"
#include "chart/kline/product_block_lists.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/profile_ini.h"
#include "quote/tools/quote_grid_fixture.h"

#include <QDir>
#include <QFile>

using quote_fixture::Product;

namespace title_strip_test {
namespace {

// Keys of the product blocks, used both as blockid values in the written ini file and as the
// products' market keys. The favourites block has key 255 and is written as that number.
constexpr int kForex = 0x80301, kMetals = 0x80302, kEnergy = 0x80303, kShares = 0x80304, kIndices = 0x80306;

using chart_page_test::RecordingChartView;
using chart_page_test::RecordingPageViews;

// A test goes through a fixed order: Add the products, Commit them, write the block list if the
// default does not fit, then MakeStrip, whose strip reads the stores. Later changes reach the
// strip when a menu is built or BuildProductLists is called.
class ProductSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid() && m_install.isValid());
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(m_install.path() + QLatin1Char('/'));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        // The text table is a singleton. It is dropped after the language root is set, so that the
        // next GetInstance, in SetLanguage, starts from the new root.
        CTextRes::DestroyInstance();
        SetLanguage(0);
        quote_fixture::ResetStores();
        GetConfig()->m_nAccountKind[2] = 1;
        WriteBlocks({255, kForex, kMetals, kEnergy, kShares, kIndices});
    }
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        m_strip.reset();
        m_host.reset();
        GetConfig()->m_nAccountKind[2] = 0;
        quote_fixture::ReleaseStores();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
        // The directories go back first, then the cached ini text is dropped and the configuration
        // is read again, so later tests do not see this test's blocks.
        platform::ClearProfileCache();
        GetClientConfig()->ReloadConfigValues();
    }

    static void SetLanguage(int language)
    {
        GetLangPublic()->SetLanguage(language);
        CTextRes::GetInstance()->SetLangType(language);
    }

    // [BLOCK] with the keys in order, then any further lines.
    void WriteBlocks(const std::vector<int>& keys, const QString& extra = QString())
    {
        QDir().mkpath(m_install.path() + QStringLiteral("/config"));
        QFile file(m_install.path() + QStringLiteral("/config/ziver.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keys are numbered from 1 and written in decimal: kForex as the second key becomes
        // blockid2=525057, with the captions B525057 and Block525057.
        QString text = QStringLiteral("[BLOCK]\n");
        for (size_t i = 0; i < keys.size(); ++i)
            text += QStringLiteral("blockid%1=%2\nblockname%1=B%2\nblocknamew%1=Block%2\n").arg(i + 1).arg(keys[i]);
        file.write((text + extra).toUtf8());
        file.close();
        platform::ClearProfileCache();
        GetClientConfig()->ReloadConfigValues();
    }

    // A product of the market, its simplified name given.
    Product Add(const QString& code, int key, const QString& name, bool traded = true, uint64_t company = ~0ull)
    {
        // The names belong to languages 0, 1 and 2 in this order; the suffixes T and E make a name
        // in the wrong language visible.
        Product p = quote_fixture::MakeProduct(code, static_cast<uint32_t>(key), 2, name, name + QStringLiteral(" T"),
                                               name + QStringLiteral(" E"));
        m_products.push_back({p, traded, company});
        return p;
    }
    // Dictionary, trade store and classifications of every added product.
    void Commit()
    {
        std::vector<SymbolInfo> symbols;
        for (const Entry& e : m_products) {
            symbols.push_back(quote_fixture::Symbol(e.product));
            symbols.back().companyMask = e.company;
        }
        GetData()->Dict().SetSymbols(std::move(symbols));
        // Trade ids run over the traded products alone, while the classification covers untraded
        // ones too. That is how a test gets a product that is known but not tradable.
        uint32_t id = 1;
        for (const Entry& e : m_products) {
            if (e.traded)
                quote_fixture::AddTradeProduct(e.product, id++);
            GetData()->FenLei().SaveOneStock(e.product.key, e.product.code, e.product.codeId);
        }
        Publish();
    }
    // The trade side publishes its products to the market-data side queued.
    static void Publish() { QCoreApplication::processEvents(); }
    static void SetCodeSet(int key, const std::map<int32_t, int>& values)
    {
        // The lock is held until the function returns, covering the lookup of the set and the
        // writes. Codes not named in values keep what they had.
        CMySingleLock lock(&GetData()->Lock());
        MarketCodeSet& set = GetData()->FindMarketCodeSet(static_cast<uint32_t>(key));
        for (const auto& [code, value] : values)
            set[code] = value;
    }

    // View and page views are set before the strip joins the host, and tests read the product
    // lists as soon as this returns, so the stores and the block file have to be complete by then.
    CTitleWnd& MakeStrip(int32_t viewProduct = 0)
    {
        m_view.product = viewProduct;
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(600, 40);
        m_host->CreateLayer(0);
        m_strip = std::make_unique<CTitleWnd>();
        m_strip->SetView(&m_view);
        m_strip->SetPageViews(&m_pages);
        m_host->AddVirtualWnd(m_strip.get(), nullptr, true, paint::Rect(0, 0, 600, CTitleWnd::kStripHeight));
        return *m_strip;
    }
    QString ButtonText() const { return m_strip->Button(CTitleWnd::kIdProduct)->windowTitle(); }

    static std::vector<int> Keys(const ProductBlockLists& blocks)
    {
        std::vector<int> keys;
        for (const auto& [key, list] : blocks.Ordered())
            keys.push_back(key);
        return keys;
    }
    // The ordered list's ids of a block.
    std::vector<int32_t> Ids(int key) const
    {
        std::vector<int32_t> ids;
        for (const auto& [sortKey, entry] : m_strip->ProductBlocks().Ordered().at(key))
            ids.push_back(entry.id);
        return ids;
    }
    static QStringList Captions(const CPopupMenu& menu)
    {
        QStringList out;
        for (int i = 0; i < menu.ItemCount(); ++i)
            out << menu.TextAt(i);
        return out;
    }

    struct Entry {
        Product product;
        bool traded;
        uint64_t company;
    };
    QTemporaryDir m_data;
    QTemporaryDir m_install;
    std::vector<Entry> m_products;
    RecordingStripView m_view;
    RecordingPageViews m_pages;
    std::unique_ptr<CVirtualScreen> m_host;
    std::unique_ptr<CTitleWnd> m_strip;
};

// Apart from 255, which appears in each case, a block needs three things to show: a place in the
// file before the first unusable key, a market the account kind allows, and a tradable product.
TEST_F(ProductSelectorTest, BlockListFollowsTheMarketScope)
{
    Add(QStringLiteral("EUR"), kForex, QStringLiteral("欧元"));
    Add(QStringLiteral("XAU"), kMetals, QStringLiteral("黄金"));
    Add(QStringLiteral("HK5"), kIndices, QStringLiteral("恒指"));
    Add(QStringLiteral("OIL"), kEnergy, QStringLiteral("原油"), false);  // not traded: no tradable product
    Commit();
    // A key that is not a number reads 0 and ends the list.
    WriteBlocks({255, kForex, kMetals, kEnergy, kIndices},
                QStringLiteral("blockid6=gold\nblockid7=%1\nblockid8=-3\n").arg(kShares));
    struct Case {
        int accountKind;
        std::vector<int> keys;
    };
    // Energy is absent throughout since OIL is untraded, and kShares because blockid6 reads 0 and
    // stops the list before blockid7. Kinds 3 and 5 leave just 255.
    const Case cases[] = {
        {1, {255, kForex, kMetals, kIndices}}, {0, {255, kForex, kMetals, kIndices}},
        {2, {255, kForex}},                    {4, {255, kForex, kMetals}},
        {3, {255}},                            {5, {255}},
    };
    for (const Case& c : cases) {
        GetConfig()->m_nAccountKind[2] = c.accountKind;
        ProductBlockLists blocks;
        blocks.FillBlockList(ProductBlockLists::MarketScope());
        EXPECT_EQ(Keys(blocks), c.keys) << "account kind " << c.accountKind;
    }

    // Blocks stay once made; a refill adds the missing ones only.
    WriteBlocks({255, kForex, 0, kMetals});
    GetConfig()->m_nAccountKind[2] = 1;
    ProductBlockLists blocks;
    blocks.FillBlockList(1);
    EXPECT_EQ(Keys(blocks), (std::vector<int>{255, kForex}));
    // The second call uses another scope and still must neither drop forex nor reach metals behind
    // the 0.
    blocks.FillBlockList(3);
    EXPECT_EQ(Keys(blocks), (std::vector<int>{255, kForex}));
}

// Covers which products enter a block and how they are sorted. JPY fails for want of a trade
// product and CHF for its company mask, which leaves two forex products.
TEST_F(ProductSelectorTest, ListsHoldTheTradableProductsInTheirOrder)
{
    const Product eur = Add(QStringLiteral("EUR"), kForex, QStringLiteral("欧元"));
    const Product gbp = Add(QStringLiteral("GBP"), kForex, QStringLiteral("英镑"));
    Add(QStringLiteral("JPY"), kForex, QStringLiteral("日元"), false);             // not in the trade store
    Add(QStringLiteral("CHF"), kForex, QStringLiteral("瑞郎"), true, 0x2);          // another company
    const Product xau = Add(QStringLiteral("XAU"), kMetals, QStringLiteral("黄金"));
    const Product xag = Add(QStringLiteral("XAG"), kMetals, QStringLiteral("白银"));
    const Product xpt = Add(QStringLiteral("XPT"), kMetals, QStringLiteral("铂金"));  // not in the code set
    Add(QStringLiteral("HK5"), kIndices, QStringLiteral("恒指"));                   // no block
    Commit();
    WriteBlocks({255, kForex, kMetals}, QStringLiteral("[CONFIGVALUE]\ncompany-mode=1\n"));
    SetCodeSet(kMetals, {{xau.codeId, 7}, {xag.codeId, 3}});
    // Favourites: a higher value of the favourites' code set comes first;
    // a code the dictionary lacks is left out.
    const QString favourites = LoadTextRes(ProductBlockLists::kFavouritesText);
    for (int32_t code : {gbp.codeId, xau.codeId, CodeIdFromString(QStringLiteral("ZZZ")), eur.codeId})
        GetData()->ZiXuan().AddCode(favourites, code);
    SetCodeSet(255, {{gbp.codeId, 1}, {xau.codeId, 9}, {eur.codeId, 4}});

    MakeStrip();
    // Forex has no code set, so its products follow their code ids. Metals follow the set's
    // values, 3 before 7, with XPT last because it has none. Favourites run the other way: 9, 4,
    // 1.
    EXPECT_EQ(Ids(kForex), (std::vector<int32_t>{std::min(eur.codeId, gbp.codeId), std::max(eur.codeId, gbp.codeId)}));
    EXPECT_EQ(Ids(kMetals), (std::vector<int32_t>{xag.codeId, xau.codeId, xpt.codeId}));
    EXPECT_EQ(Ids(255), (std::vector<int32_t>{xau.codeId, eur.codeId, gbp.codeId}));
    const auto& lookup = m_strip->ProductBlocks().Lookup();
    // The favourite with value 9 is kept under key -10, so ascending keys list the higher value
    // first.
    EXPECT_EQ(lookup.at(255).at(xau.codeId).sortKey, -10);
    EXPECT_EQ(lookup.at(kForex).at(eur.codeId).name, QStringLiteral("欧元"));
    EXPECT_EQ(lookup.at(kForex).size(), 2u);
}

// The file's order, forex, favourites, energy, shares, metals, does not carry over: the menu goes
// by key and then puts energy and the favourites at the end.
TEST_F(ProductSelectorTest, MenuKeepsFavouritesLastWithEnergyAboveThem)
{
    const Product eur = Add(QStringLiteral("EUR"), kForex, QStringLiteral("欧元"));
    const Product oil = Add(QStringLiteral("OIL"), kEnergy, QStringLiteral("原油"));
    Add(QStringLiteral("IBM"), kShares, QStringLiteral("IBM"));
    Add(QStringLiteral("XAU"), kMetals, QStringLiteral("黄金"));
    Commit();
    GetData()->ZiXuan().AddCode(LoadTextRes(ProductBlockLists::kFavouritesText), oil.codeId);
    WriteBlocks({kForex, 255, kEnergy, kShares, kMetals});
    // OIL is the current product and is both an energy product and a favourite, so two menu items
    // have to be checked for it.
    MakeStrip(oil.codeId);

    struct Case {
        int accountKind;
        int language;
        QStringList captions;
    };
    const auto b = [](int key) { return QStringLiteral("B%1").arg(key); };
    const auto w = [](int key) { return QStringLiteral("Block%1").arg(key); };
    const Case cases[] = {
        {1, 0, {b(kForex), b(kMetals), b(kShares), b(kEnergy), b(255)}},
        {1, 2, {w(kForex), w(kMetals), w(kShares), w(kEnergy), w(255)}},
        {2, 0, {b(kForex), b(kShares), b(kEnergy), b(255)}},  // the blocks stay; the menu leaves 0x80302 out
        {3, 0, {b(kForex), b(kEnergy), b(255)}},
    };
    // The strip's blocks were made under account kind 1 and the loop does not rebuild them, so a
    // case's kind and language take effect when the menu is built.
    for (const Case& c : cases) {
        GetConfig()->m_nAccountKind[2] = c.accountKind;
        SetLanguage(c.language);
        const std::unique_ptr<CPopupMenu> menu = m_strip->BuildProductMenu();
        EXPECT_EQ(Captions(*menu), c.captions) << "account kind " << c.accountKind << " language " << c.language;
    }
    // The current product is checked wherever it stands; ids and data are the product's.
    SetLanguage(0);
    GetConfig()->m_nAccountKind[2] = 1;
    const std::unique_ptr<CPopupMenu> menu = m_strip->BuildProductMenu();
    const CPopupMenu* energy = menu->SubMenu(3);
    const CPopupMenu* favourites = menu->SubMenu(4);
    ASSERT_TRUE(energy && favourites);
    EXPECT_TRUE(energy->IsCheckedAt(0));
    EXPECT_TRUE(favourites->IsCheckedAt(0));
    EXPECT_FALSE(menu->SubMenu(0)->IsCheckedAt(0));
    EXPECT_EQ(menu->SubMenu(0)->CommandAt(0), eur.codeId);
    EXPECT_EQ(menu->SubMenu(0)->CommandData(eur.codeId), eur.codeId);

    // Without favourites block 0x80303 alone stays last.
    GetData()->ZiXuan().RemoveCode(LoadTextRes(ProductBlockLists::kFavouritesText), oil.codeId);
    // No rebuild is called here, so the emptied favourites block has to drop out during
    // BuildProductMenu itself.
    EXPECT_EQ(Captions(*m_strip->BuildProductMenu()), (QStringList{b(kForex), b(kMetals), b(kShares), b(kEnergy)}));

    // A tenth block has no caption.
    WriteBlocks({kMetals, kMetals, kMetals, kMetals, kMetals, kMetals, kMetals, kMetals, kMetals, kForex});
    // Nine entries repeat metals and make one block. Forex is tenth in the file but has the lower
    // key, so it comes first, with an empty caption even though blockname10 is written.
    ProductBlockLists tenth;
    tenth.FillBlockList(1);
    tenth.BuildProductLists();
    const std::unique_ptr<CPopupMenu> late = tenth.BuildMenu(1, 0);
    EXPECT_EQ(Captions(*late), (QStringList{QString(), b(kMetals)}));
}

// Pages are nested: the first item of a page opens the next page, and the last page has no such
// item. 100 products give two pages and no empty third; 620 give twelve full pages and one of 20.
TEST_F(ProductSelectorTest, PagedBlockGetsAPageForEveryFiftyProducts)
{
    struct Case {
        int count;
        std::vector<int> pageSizes;  // products per page
    };
    const Case cases[] = {
        {30, {30}}, {50, {50}}, {100, {50, 50}}, {120, {50, 50, 20}},
        {620, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 20}},
    };
    for (const Case& c : cases) {
        ProductBlockLists::OrderedList list;
        for (int i = 0; i < c.count; ++i)
            list.emplace(1000 + i, ProductBlockLists::OrderedEntry{1000 + i, QStringLiteral("P%1").arg(i)});
        const int32_t current = 1000 + c.count - 1;  // on the last page
        const std::unique_ptr<CPopupMenu> first = ProductBlockLists::BuildPagedPopup(list, current);
        std::vector<int> sizes;
        // Runs on across the pages, so a product left out, repeated or out of order at a page
        // boundary fails the comparison.
        int32_t next = 1000;
        int checked = 0;
        for (const CPopupMenu* page = first.get(); page;) {
            const CPopupMenu* more = page->SubMenu(0);
            EXPECT_EQ(page->TextAt(0) == QStringLiteral("更多"), more != nullptr) << c.count;
            int products = 0;
            for (int i = more ? 1 : 0; i < page->ItemCount(); ++i, ++products) {
                EXPECT_EQ(page->CommandAt(i), next++) << c.count;
                checked += page->IsCheckedAt(i) ? 1 : 0;
            }
            sizes.push_back(products);
            page = more;
        }
        EXPECT_EQ(sizes, c.pageSizes) << c.count;
        EXPECT_EQ(checked, 1) << c.count;
        EXPECT_TRUE(first->SubMenu(0) == nullptr || !first->IsCheckedAt(1)) << c.count;
    }
}

// A dot at position 3 or 6 cuts the name at the first dot, so XAGUSD.pro.x gives XAGUSD; a dot at
// position 0 or 1 leaves it whole. With contract type 2 Brent/Spot shows the part after the slash,
// while Gold/Spot with type 0 stays as it is.
TEST_F(ProductSelectorTest, ProductTextCutsSuffixesAndNamesRollingContracts)
{
    struct Case {
        const char* code;
        int key;  // kShares has no block: the dictionary names the product
        int language;
        const char* name;     // simplified Chinese
        const char* english;
        uint8_t contractType;  // 2 rolling
        const char* shown;
    };
    // English names are the trade products' codes: each its own.
    const Case cases[] = {
        {"XAU", kMetals, 0, "XAU.s", "Gold", 0, "XAU"},
        {"XAG", kMetals, 0, "XAGUSD.pro.x", "Silver", 0, "XAGUSD"},
        {"A1", kMetals, 0, "A.b", "Ab", 0, "A.b"},
        {"A2", kMetals, 0, ".mini", "Mini", 0, ".mini"},
        {"A3", kMetals, 0, "黄金", "Gold 3", 0, "黄金"},
        {"B1", kShares, 0, "恒生", "HSI", 0, "恒生"},
        {"B2", kShares, 2, "布油", "BZ4", 2, "UKOil2412"},
        {"B3", kShares, 2, "布油", "Brent/Spot", 2, "Spot"},
        {"B4", kShares, 2, "黄金", "Gold/Spot", 0, "Gold/Spot"},
    };
    for (const Case& c : cases) {
        // Added as untraded so that Commit makes no trade product; the loop further down makes it
        // with the contract type, which Add does not take. The English name is changed before
        // Commit, which builds the dictionary from m_products.
        Add(QString::fromLatin1(c.code), c.key, QString::fromUtf8(c.name), false);
        m_products.back().product.names[2] = QString::fromUtf8(c.english);
    }
    Commit();
    uint32_t id = 100;
    for (size_t i = 0; i < std::size(cases); ++i)
        quote_fixture::AddTradeProduct(m_products[i].product, id++, 0.1, 10, cases[i].contractType);
    Publish();
    WriteBlocks({kMetals});
    MakeStrip();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SetLanguage(cases[i].language);
        // The lists hold names in the language of their build, so they are rebuilt before the text
        // is asked for.
        m_strip->BuildProductLists();
        m_strip->SetProductText(m_products[i].product.codeId);
        EXPECT_EQ(ButtonText(), QString::fromUtf8(cases[i].shown)) << cases[i].code;
    }
    // An unknown product leaves the text; the previous product follows.
    m_strip->SetProductText(CodeIdFromString(QStringLiteral("NONE")));
    EXPECT_EQ(ButtonText(), QStringLiteral("Gold/Spot"));
    EXPECT_EQ(m_strip->PreviousProductId(), m_products.back().product.codeId);
}

// A chosen product goes to the strip's own view in any case. When that view is linked it also goes
// to the other linked chart views, and to the hub if there is one.
TEST_F(ProductSelectorTest, ChoiceGoesToTheLinkedChartViewsOnly)
{
    const Product eur = Add(QStringLiteral("EUR"), kForex, QStringLiteral("欧元"));
    Add(QStringLiteral("GBP"), kForex, QStringLiteral("英镑"));
    Commit();
    RecordingChartView own, linked, loose;
    own.m_bLinked = linked.m_bLinked = 1;
    // The strip learns its own window from the view. own is linked and in the list of views, so it
    // must be recognised and skipped, or it would get the product twice.
    m_view.window = &own;
    m_pages.views = {&own, &linked, &loose};
    MakeStrip();

    struct Case {
        bool viewLinked;
        bool hub;
        int choice;
        std::vector<int32_t> toLinked;
        std::vector<int32_t> synced;
        QStringList viewCalls;
    };
    const QString select = QStringLiteral("select %1 0").arg(eur.codeId);
    // The second case has no hub, so nothing is synced. In the third the strip's view is not
    // linked, so the linked view gets nothing although its own flag is set.
    const Case cases[] = {
        {true, true, eur.codeId, {eur.codeId}, {eur.codeId}, {select}},
        {true, false, eur.codeId, {eur.codeId}, {}, {select}},
        {false, true, eur.codeId, {}, {}, {select}},
        {true, true, 0, {}, {}, {}},  // dismissed
    };
    for (const Case& c : cases) {
        m_view.linked = c.viewLinked;
        m_pages.hub = c.hub;
        m_view.calls.clear();
        m_pages.synced.clear();
        own.selected.clear();
        linked.selected.clear();
        loose.selected.clear();
        CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu&) { return c.choice; });
        m_strip->ShowProductMenu(false);
        EXPECT_EQ(m_view.calls, c.viewCalls);
        EXPECT_EQ(linked.selected, c.toLinked);
        EXPECT_TRUE(own.selected.empty());
        EXPECT_TRUE(loose.selected.empty());
        EXPECT_EQ(m_pages.synced, c.synced);
    }
    // The last case was dismissed, so these values also show that a dismissal keeps the earlier
    // choice.
    EXPECT_EQ(m_strip->CurrentProductId(), eur.codeId);
    EXPECT_EQ(ButtonText(), QStringLiteral("欧元"));
}

}  // namespace
}  // namespace title_strip_test
