#pragma once
// The shell gallery's page of the mini-mode window: mini.png, the window
// expanded, collapsed and with the figures masked side by side, over a
// sample account with a losing position; the quote grid is empty.
#include "app/config/config.h"
#include "data/market_stores.h"
#include "shell/mini_mode_window.h"
#include "shell/tools/top_strip_pages.h"
#include "trade/store/trade_data.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace mini_mode_pages {

inline void SavePages(const QString& dir, GalleryPictureSaver& save)
{
    const QString userBefore = GetConfig()->m_strUserName;
    GetConfig()->m_strUserName = QStringLiteral("gallery");
    CTradeData* trade = GetTradeData();
    QMR7_ACCOUNT_INFO account;
    account.Balance = 10000;
    account.Margin = 2000;
    account.SetWarningAmount(1000);
    trade->SetCurrentAccount(account);
    trade->m_openProfitTotal = -250.46;
    TradeLoginRecord user;
    user.texts20[0] = QStringLiteral("8801234");
    trade->SetLoginRecord(user);
    QMR7_GROUP_INFO group;
    group.Currency = QStringLiteral("USD");
    trade->SetCurrentGroup(group);
    GetState()->m_nTradeLoginState = 3;
    GetState()->m_nQuoteState = 3;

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

    trade->SetCurrentAccount({});
    trade->m_openProfitTotal = 0;
    trade->SetLoginRecord({});
    GetState()->m_nTradeLoginState = 0;
    GetState()->m_nQuoteState = 0;
    GetConfig()->m_strUserName = userBefore;
}

}  // namespace mini_mode_pages
