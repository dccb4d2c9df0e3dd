/*
 * Paints eight tiles with made-up products and quotes and saves one picture per skin and language,
 * without a dealer. The products must be in the trade store before a tile gets a quote, since
 * ApplyQuote looks there for digits, lot sizes and the trading state. A tile gets two quotes, the
 * first as the base and the second to give the direction. Skin, language and trade mode belong to
 * the whole process, so they are saved, changed for the pictures and put back.
 */
#include "quote/tiles/tools/tile_pictures.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "libs/protocol/trade_records.h"
#include "quote/tiles/trade_cell.h"
#include "quote/tiles/trade_virtual_wnd.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/tools/gallery_picture_saver.h"
#include "trade/store/tools/trade_time_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 4;
constexpr int kGap = CTradeVirtualWnd::kGap;
// One gap before the first tile and one after each, across and down, so four columns and two rows
// fit exactly.
constexpr QSize kTilesHostSize(kGap + kColumns * (CTradeCell::kWidth + kGap), kGap + 2 * (CTradeCell::kHeight + kGap));
constexpr int64_t kPictureTime = 1704283200;  // a Wednesday noon

struct FixtureProduct {
    uint32_t symbolId;
    const char* code;
    int digits;
    // UpdateLotsEnabled takes state 1 alone as tradable, so the product with state 3 gets the
    // other state icon and a disabled lots box.
    uint8_t tradeState;
    double first, second;  // bids of the two quotes: the second sets the direction
};

const FixtureProduct kProducts[] = {
    {9901, "EURUSD", 5, 1, 1.08512, 1.08547},  // rising
    {9902, "USDJPY", 3, 1, 151.372, 151.208},  // falling
    {9903, "XAUUSD", 2, 1, 2034.56, 2034.56},  // flat
    {9904, "USOIL", 2, 3, 78.41, 78.62},       // closed: close only
};

MarketInfo FixtureQuote(const FixtureProduct& p, double bid, uint32_t time)
{
    using namespace quote_record;
    const QString code = QString::fromLatin1(p.code);
    // The ask is the bid plus this step. For EURUSD, 0.00018 over a pip of 10 x 0.00001 shows as a
    // spread of 1.8; for XAUUSD, 0.35 over 10 x 0.01 shows as 3.5.
    const double step = p.digits == 5 ? 0.00018 : p.digits == 3 ? 0.018 : 0.35;
    MarketInfo r;
    r.codeId = CodeIdFromString(code);
    r.code = code;
    r.name = code;
    r.valid = 1;
    r.SetF(kSell, static_cast<float>(bid));
    r.SetF(kBuy, static_cast<float>(bid + step));
    r.SetF(kLast, static_cast<float>(bid));
    // High, low and previous close come from the first bid in both quotes, so they stay put while
    // the price moves. For EURUSD they are about 1.08946, 1.07969 and 1.08403, which puts the high
    // above the reference and the low below it.
    r.SetF(kHigh, static_cast<float>(p.first * 1.004));
    r.SetF(kLow, static_cast<float>(p.first * 0.995));
    r.SetF(kPrevClose, static_cast<float>(p.first * 0.999));
    PutU32(r.numeric.data(), kTime, time);
    return r;
}

void AddFixtureProducts()
{
    CTradeData* store = GetTradeData();
    for (const FixtureProduct& p : kProducts) {
        const QString code = QString::fromLatin1(p.code);
        QMR7_DATA_SYMBOL s;
        s.id = p.symbolId;
        s.Name = code;
        // Tiles find their product by this source text, made from the same code id that the quote
        // carries; a different text would leave the tile without a product.
        s.Source = CodeIdToString(CodeIdFromString(code));
        s.DipName = code;
        s.Enable = 1;
        s.Digits = static_cast<uint8_t>(p.digits);
        s.PipsRatio = 10;
        s.uTradeState = p.tradeState;
        s.minVolume = 0.01;
        s.volumeStep = 0.01;
        s.maxVolume = 50;
        s.lotChoices = {{0.1}, {0.5}, {1.0}};
        GetInterfaceSymbol()->Add(s);
        store->AddProductFromSymbol(&s);
        // The product is looked up again after adding, and its lots and quote id are set on the
        // store's own object.
        if (TradeProduct* product = store->FindProductByCode(code)) {
            store->SetProductQuoteCodeId(product, static_cast<uint32_t>(CodeIdFromString(code)));
            product->defaultLots = 0.1;
        }
        OpenTradingAllWeek(*store, p.symbolId);
    }
}

void RemoveFixtureProducts()
{
    for (const FixtureProduct& p : kProducts) {
        GetTradeData()->RemoveProduct(p.symbolId);
        // Trading hours have one row a day, keyed by id times ten plus the day: product 9901 uses
        // 99010 to 99016.
        for (uint32_t day = 0; day < 7; ++day)
            GetTradeData()->DeleteTradeTime(p.symbolId * 10 + day);
    }
}

QImage TilesPicture()
{
    CTradeVirtualWnd host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.m_nTileWidth = CTradeCell::kWidth;
    host.m_nTileHeight = CTradeCell::kHeight;
    host.m_nTileCount = 2 * kColumns;
    // Declared after the host and so destroyed before it: a tile deletes its lots box, a child of
    // the host, while the host still exists.
    std::vector<std::unique_ptr<CTradeCell>> tiles;
    for (int i = 0; i < 2 * kColumns; ++i) {
        tiles.push_back(std::make_unique<CTradeCell>());
        tiles.back()->Create(&host, CTradeCell::kWidth, CTradeCell::kHeight);
        host.m_children.push_back(tiles.back().get());
    }
    host.Create(QRect(QPoint(0, 0), kTilesHostSize), nullptr);
    host.show();
    QCoreApplication::processEvents();
    host.RecalcLayout();
    const int keptMode = GetTradeData()->Settings().tradeMode;
    for (int i = 0; i < 2 * kColumns; ++i) {
        CTradeCell& tile = *tiles[static_cast<size_t>(i)];
        // ApplyTradeSettings copies the mode into the tile, so the setting can differ between rows
        // and be put back afterwards without changing the tiles.
        GetTradeData()->Settings().tradeMode = i < kColumns ? 1 : 0;
        tile.ApplyTradeSettings();
        const FixtureProduct& p = kProducts[i % kColumns];
        tile.ApplyQuote(FixtureQuote(p, p.first, static_cast<uint32_t>(kPictureTime - 60)));
        tile.ApplyQuote(FixtureQuote(p, p.second, static_cast<uint32_t>(kPictureTime)));
        // ApplyQuote sets an image just for a side that moved, so this call gives the flat product
        // its images as well.
        tile.ApplyButtonImages();
        // Must follow ApplyTradeSettings, which leaves the box hidden.
        tile.SetLotsBoxShown(tile.TradeMode() != 0);
    }
    GetTradeData()->Settings().tradeMode = keptMode;
    host.SetSelectedTile(0);
    QCoreApplication::processEvents();
    QImage picture = host.grab().toImage();
    // The host holds plain pointers to the tiles, so the list is emptied before the vector frees
    // them.
    host.m_children.clear();
    return picture;
}

}  // namespace

int WriteTilePictures(const QString& dir)
{
    QDir().mkpath(dir);
    const char* const skins[] = {"dark", "light"};
    const struct {
        int index;
        const char* name;
    } languages[] = {{0, "zh_CN"}, {2, "en"}};
    const int keptSkin = GetColorManager()->m_nSkin;
    const int keptLanguage = GetLangPublic()->GetLanguage();
    // The fixed time is set just when no server time is known, so a clock already running is not
    // disturbed.
    if (GetServerTimeNow() == 0)
        SetTradeServerTime(kPictureTime);
    AddFixtureProducts();
    GalleryPictureSaver save;
    for (int skin = 0; skin < 2; ++skin) {
        for (const auto& language : languages) {
            GetColorManager()->m_nSkin = skin;
            // Both places need the skin: the tile takes its colours by the colour manager and its
            // button images by the configuration.
            GetConfig()->m_nSkin = skin;
            GetLangPublic()->SetLanguage(language.index);
            const QString path =
                QDir(dir).filePath(QStringLiteral("tiles-%1-%2.png").arg(skins[skin], language.name));
            save(TilesPicture(), path);
        }
    }
    RemoveFixtureProducts();
    GetColorManager()->m_nSkin = keptSkin;
    GetConfig()->m_nSkin = keptSkin;
    GetLangPublic()->SetLanguage(keptLanguage);
    return save.failed;
}
