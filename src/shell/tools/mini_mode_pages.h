#pragma once
// The shell gallery's page of the mini-mode window: mini.png, the window
// expanded, collapsed and with the figures masked side by side, over a
// sample account with a losing position; the quote grid is empty.
// mini-grid.png: the window with three favourites (one risen, one fallen,
// one unmoved) and the change column switched on; mini-chooser.png: the
// product chooser over the forex tab with two products chosen.
#include "app/config/config.h"
#include "data/market_stores.h"
#include "shell/mini_mode_window.h"
#include "shell/mini_product_dialog.h"
#include "shell/tools/mini_grid_fixture.h"
#include "shell/tools/top_strip_pages.h"
#include "trade/store/tools/trade_account_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace mini_mode_pages {

inline void SavePages(const QString& dir, GalleryPictureSaver& save)
{
    const QString userBefore = GetConfig()->m_strUserName;
    GetConfig()->m_strUserName = QStringLiteral("gallery");
    SetTradeAccountFigures(10000, 2000, 1000, -250.46);
    SetTradeLoginUp(QStringLiteral("8801234"));

    CDlgMiniMode window(nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.OnInitDialog();
    window.RefreshAccountInfo();
    window.show();
    const auto grab = [&] {
        QCoreApplication::processEvents();
        return window.grab().toImage();
    };
    std::vector<QImage> pictures;
    pictures.push_back(grab());
    window.ToggleSummaryExpanded();
    pictures.push_back(grab());
    window.ToggleSummaryExpanded();
    window.OnHideFiguresButton();
    pictures.push_back(grab());
    window.OnHideFiguresButton();
    window.hide();
    save(top_strip_pages::Stack(pictures, true), QDir(dir).filePath(QStringLiteral("mini.png")));

    CTradeData* trade = GetTradeData();
    trade->SetCurrentAccount({});
    trade->m_openProfitTotal = 0;
    trade->SetLoginRecord({});
    GetState()->m_nTradeLoginState = 0;
    GetState()->m_nQuoteState = 0;
    GetConfig()->m_strUserName = userBefore;
}

// Three favourites with quotes, once; later calls only move their prices back.
inline std::vector<mini_grid_fixture::Product> GridProducts()
{
    using mini_grid_fixture::Product;
    std::vector<Product> products = {
        {.code = QStringLiteral("XAU"), .name = QStringLiteral("现货黄金"), .english = QStringLiteral("XAUUSD"), .digits = 2,
         .traditional = QStringLiteral("現貨黃金")},
        {.code = QStringLiteral("EUR"), .name = QStringLiteral("欧元美元"), .english = QStringLiteral("EURUSD"), .digits = 5,
         .traditional = QStringLiteral("歐元美元")},
        {.code = QStringLiteral("JPY"), .name = QStringLiteral("美元日元"), .english = QStringLiteral("USDJPY"), .digits = 3,
         .traditional = QStringLiteral("美元日圓")},
        {.code = QStringLiteral("GBP"), .name = QStringLiteral("英镑美元"), .english = QStringLiteral("GBPUSD"), .digits = 5,
         .traditional = QStringLiteral("英鎊美元")},
        {.code = QStringLiteral("OIL"), .name = QStringLiteral("美国原油"), .english = QStringLiteral("USOIL"), .digits = 2,
         .traditional = QStringLiteral("美國原油")},
    };
    if (!GetData()->ZiXuan().HasBlock(CZiXuan::DefaultBlockName()))
        GetData()->ZiXuan().Init();
    // Quotes take the trade side's prices only through the link.
    mini_grid_fixture::EnsureLink();
    if (!GetData()->Dict().HasCode(products[0].Id()))
        mini_grid_fixture::AddProducts(products);
    return products;
}

inline void SaveGridPages(const QString& dir, int lang, GalleryPictureSaver& save)
{
    using mini_grid_fixture::PutQuote;
    const std::vector<mini_grid_fixture::Product> products = GridProducts();
    const int modeBefore = GetConfig()->m_nNameDisplay, typeBefore = GetConfig()->m_nProductType;
    GetConfig()->m_nNameDisplay = lang;
    GetConfig()->m_nProductType = 1;
    const float sell[3] = {2031.45f, 1.08412f, 149.562f}, buy[3] = {2031.85f, 1.08426f, 149.581f};
    for (int i = 0; i < 3; ++i)
        PutQuote(products[size_t(i)], {sell[i], buy[i], sell[i] * 0.995f, sell[i] * 1.004f, sell[i] * 0.99f});
    mini_grid_fixture::SetFavourites({products[0], products[1], products[2]});

    {
        CDlgMiniMode window(nullptr);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.OnInitDialog();
        window.RefreshAccountInfo();
        // Widened (as a user may drag it) so the change column shows.
        window.resize(330, CDlgMiniMode::kHeight);
        window.QuoteGrid()->SetOptionalColumns({false, false, false, false, false, true});
        window.RefreshCustomProductList();
        // Gold rises, the euro falls, the yen stays.
        PutQuote(products[0], {sell[0] + 1.2f, buy[0] + 1.2f, sell[0] * 0.995f, sell[0] * 1.004f, sell[0] * 0.99f});
        PutQuote(products[1], {sell[1] - 0.0003f, buy[1] - 0.0003f, sell[1] * 1.002f, sell[1] * 1.004f,
                               sell[1] * 0.99f});
        for (int i = 0; i < 2; ++i)
            window.OnDataUpdate(platform::notice::QuoteChanged, products[size_t(i)].Id());
        window.show();
        QCoreApplication::processEvents();
        save(window.grab().toImage(), QDir(dir).filePath(QStringLiteral("mini-grid.png")));
        window.hide();
    }
    {
        CDlgMiniProduct chooser(nullptr);
        chooser.setAttribute(Qt::WA_DontShowOnScreen);
        chooser.show();
        QCoreApplication::processEvents();
        if (chooser.AllGrid()->GetRowCount() > 1)
            chooser.AllGrid()->SetFocusCell(1, 0);
        chooser.AllGrid()->SetSelectedRow(1);
        QCoreApplication::processEvents();
        save(chooser.grab().toImage(), QDir(dir).filePath(QStringLiteral("mini-chooser.png")));
        chooser.hide();
    }
    mini_grid_fixture::SetFavourites({});
    GetConfig()->m_nNameDisplay = modeBefore;
    GetConfig()->m_nProductType = typeBefore;
}

}  // namespace mini_mode_pages
