// The panel gallery: the trade panel offscreen with fixture rows (the
// row writers' own, from a fixture trade store) and account figures: docked
// (header strip, summary closed) and with the summary open in both skins,
// floating; today's deals (panel-deals.png) and today's profit with its
// summary (panel-pl-summary-<skin>.png) from a fixture day of deals; the
// account column computed from a fixture account (panel-account-<skin>.png,
// hidden: panel-account-hidden.png), the session's trade notices
// (panel-notices.png) and the panel switched from simplified Chinese to
// English (panel-en.png); the quick-close button in close modes 1 and 2
// (close-mode-1.png, close-mode-2.png) and the row menus of the positions
// and pending orders side by side (menus.png); every page in each skin and
// language under DIR/<skin>/<language>/.
// trader-gallery --only panel --dealer DIR --account A --password P --out DIR: the panel
// logged in to a running dealer; once the lists are there, panel-live.png
// and panel-live-orders.png in each skin and language; exit 1 when the
// positions or the pending-order grid has no row.
#include "tradepanel/tools/panel_gallery.h"
#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_dialog.h"
#include "ui/tools/gallery_menu_picture.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include "data/headless_store_session.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"
#include "platform/notice_codes.h"
#include "tradepanel/trade_panel_views.h"
#include "trade/hub/trade_notice_center.h"


#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace {

using namespace panel_fixture;

constexpr int kDocked = 2, kFloating = 1;

void Apply(int skin, int lang)
{
    GetConfig()->m_nNameDisplay = lang;
    GetColorManager()->m_nSkin = skin;
    GetConfig()->m_nSkin = skin;
    GetLangPublic()->SetLanguage(lang);
    TradingModule().languageIndex = lang;
    TradingModule().languageCode = LanguageCodeForIndex(lang);
}

struct Page {
    const char* name;
    int state;
    bool summary;
    int tab;
    int closeMode = 0;
};

const Page kPages[] = {
    {"docked", kDocked, false, CDlgIndent::kTabPositions},
    {"summary", kDocked, true, CDlgIndent::kTabPositions},
    {"floating", kFloating, false, CDlgIndent::kTabPositions},
    {"orders", kDocked, false, CDlgIndent::kTabOrders},
    {"profit", kDocked, true, CDlgIndent::kTabTodayProfit},
    {"deals", kDocked, false, CDlgIndent::kTabDeals},
    {"close-mode-1", kDocked, false, CDlgIndent::kTabPositions, 1},
    {"close-mode-2", kDocked, false, CDlgIndent::kTabPositions, 2},
};

// The positions' and the pending orders' row menus, side by side.
QImage RowMenus()
{
    const QImage menus[] = {GalleryMenuPicture(*CDlgIndent::PositionRowMenu()),
                            GalleryMenuPicture(*CDlgIndent::OrderRowMenu())};
    QImage out(menus[0].width() + menus[1].width() + 24, std::max(menus[0].height(), menus[1].height()) + 16,
               QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(8, 8, menus[0]);
    p.drawImage(16 + menus[0].width(), 8, menus[1]);
    return out;
}

// The deals tab has no call of its own: a click on it, as a trader selects it.
void ClickTab(CDlgIndent& panel, int tab)
{
    const QPointF at = panel.TabRect(tab).ToQRect().center();
    QMouseEvent move(QEvent::MouseMove, at, panel.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &release);
}

QImage Render(const Page& page)
{
    GetTradeData()->Settings().closeMode = page.closeMode;
    FixedLayoutWindow layout(page.state);
    CDlgIndent panel;
    panel.SetLayoutWindow(&layout);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.OnInitDialog();
    if (panel.IsSummaryShown() != page.summary)
        panel.OnToggleSummary(0, 0);
    panel.resize(1130, 320);
    panel.show();
    TradeRows rows;
    rows.Write(panel, 12, 8, 10);
    SetAccountFigures(panel);
    if (page.tab == CDlgIndent::kTabOrders)
        panel.ShowOrdersTab();
    else if (page.tab == CDlgIndent::kTabTodayProfit)
        panel.ShowTodayProfitTab();
    else if (page.tab == CDlgIndent::kTabDeals)
        ClickTab(panel, page.tab);
    panel.UpdateTabCaptions();
    // The summary scrolled to its end: its totals row is what a trader reads first.
    if (page.summary) {
        CtrlDll::CGridCtrl2* grid = panel.Grid(page.tab == CDlgIndent::kTabTodayProfit ? CDlgIndent::kGridSummaryProfit
                                                                                      : CDlgIndent::kGridSummaryPositions);
        if (grid && grid->GetRowCount() > 1)
            grid->EnsureVisible(grid->GetRowCount() - 1, 0);
    }
    QCoreApplication::processEvents();
    QImage image = panel.grab().toImage();
    panel.hide();
    GetTradeData()->Settings().closeMode = 0;
    return image;
}

// The session's notices, oldest first: a fill, a pending order, a stop-loss
// change and a failed request, in both text pairs.
std::deque<TradeNoticeItem> FixtureNotices()
{
    const char* const texts[][6] = {
        {"成交", "买入 现货黄金 0.10手 成交价 2033.52", "成交", "買入 現貨黃金 0.10手 成交價 2033.52", "Deal",
         "Buy Spot Gold 0.10 lots at 2033.52"},
        {"挂单", "卖出限价 欧元美元 0.20手 价格 1.08912", "掛單", "賣出限價 歐元美元 0.20手 價格 1.08912",
         "Pending order", "Sell limit EURUSD 0.20 lots price 1.08912"},
        {"止损止盈", "现货白银 止损 22.880 止盈 23.540", "止損止盈", "現貨白銀 止損 22.880 止盈 23.540", "S/L and T/P",
         "Spot Silver S/L 22.880 T/P 23.540"},
        {"失败", "下单失败：保证金不足(134)", "失敗", "下單失敗：保證金不足(134)", "Failed",
         "Order failed: not enough margin(134)"},
    };
    std::deque<TradeNoticeItem> out;
    for (int i = 0; i < 12; ++i) {
        const auto& t = texts[i % 4];
        TradeNoticeItem n;
        n.time = 1797300000 + 617 * i;
        n.title = QString::fromUtf8(t[0]);
        n.text = QString::fromUtf8(t[1]);
        n.titleTraditional = QString::fromUtf8(t[2]);
        n.textTraditional = QString::fromUtf8(t[3]);
        n.titleEnglish = QString::fromUtf8(t[4]);
        n.textEnglish = QString::fromUtf8(t[5]);
        out.push_back(n);
    }
    return out;
}

// The account column from the store's figures (a position at a loss), the
// values shown or hidden; the notices tab; or the panel written in
// simplified Chinese and then switched to `switchTo`.
enum class LifePage { Account, AccountHidden, Notices, LanguageSwitch };

QImage RenderLife(LifePage page, int switchTo = 2)
{
    FixedLayoutWindow layout(kDocked);
    CDlgIndent panel;
    ShowPanel(panel, &layout);
    TradeRows rows;
    TradePanelViews views(&panel, GetTradeData());
    rows.Write(panel, 12, 8, 10, &views);
    std::deque<TradeNoticeItem> notices = FixtureNotices();
    panel.SetNoticeHistory([&notices] { return &notices; });
    for (const TradeNoticeItem& n : notices)
        views.OnTradeNotice(n);
    SetStoreAccount(100000, 2043.12, 1021.56, -370.5);
    const QString section = QStringLiteral("IndentInfo"), key = QStringLiteral("AccountHide");
    GetUserUsageHabit()->WriteInt(section, key, 0);
    if (page == LifePage::AccountHidden)
        panel.OnToggleAccountHide(0, 0);
    panel.UpdateAccountInfo();
    if (page == LifePage::Notices)
        panel.ShowNoticesTab();
    if (page == LifePage::LanguageSwitch) {
        const int before = GetLangPublic()->GetLanguage();
        Apply(GetConfig()->m_nSkin, switchTo);
        panel.ReloadTexts();
        QCoreApplication::processEvents();
        QImage image = panel.grab().toImage();
        Apply(GetConfig()->m_nSkin, before);
        ClearStoreAccount();
        return image;
    }
    QCoreApplication::processEvents();
    QImage image = panel.grab().toImage();
    GetUserUsageHabit()->WriteInt(section, key, 0);
    ClearStoreAccount();
    return image;
}

// The panel fed by the hub of a session logged in to a running dealer.
int RunLive(const QString& dealerDir, const QString& account, const QString& password, const QString& out)
{
    headless::StoreSession quotes;
    QString error;
    if (!quotes.Open(dealerDir, error)) {
        std::fprintf(stderr, "trader-gallery panel: %s\n", qPrintable(error));
        return 2;
    }
    FixedLayoutWindow layout(kDocked);
    CDlgIndent panel;
    ShowPanel(panel, &layout);
    TradePanelViews views(&panel, GetTradeData());
    ToolTradeSession session;
    if (!session.Open(dealerDir, account, password, error)) {
        std::fprintf(stderr, "trader-gallery panel: %s\n", qPrintable(error));
        return 2;
    }
    CPelmoraDlg* hub = session.Hub();
    hub->AddTradeViews(&views);
    // The hub writes the lists once the market data's dictionary is there
    // too; it came before the hub watched, so the hub is told now.
    hub->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    headless::StoreSession::RunUntil([] { return false; }, 1500);  // quotes for the rows
    // The account figures as the hub refreshes them, with the session's
    // trade login standing for the login window's; the market data's guest
    // login is the tool's, not the trader's.
    GetState()->m_nTradeLoginState = 3;
    GetState()->m_bGuestLogin = 0;
    GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 0);
    panel.UpdateAccountInfo();
    if (panel.IsSummaryShown())
        panel.OnToggleSummary(0, 0);
    const CTradeData& td = *GetTradeData();

    CtrlDll::CGridCtrl2* positions = panel.Grid(CDlgIndent::kGridPositions);
    CtrlDll::CGridCtrl2* orders = panel.Grid(CDlgIndent::kGridOrders);
    std::printf("trader-gallery panel: %d position rows, %d pending-order rows\n", positions->GetRowCount() - 1,
                orders->GetRowCount() - 1);
    GalleryPictureSaver save;
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            Apply(skin, lang);
            RewriteLivePanel(panel, views, td);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            panel.ShowPositionsTab();
            panel.UpdateTabCaptions();
            QCoreApplication::processEvents();
            const QImage image = panel.grab().toImage();
            save(image, QDir(dir).filePath(QStringLiteral("panel-live.png")));
            if (skin == 0 && lang == 0)
                save(image, QDir(out).filePath(QStringLiteral("panel-live.png")));
            panel.ShowOrdersTab();
            QCoreApplication::processEvents();
            save(panel.grab().toImage(), QDir(dir).filePath(QStringLiteral("panel-live-orders.png")));
        }
    }
    hub->RemoveTradeViews(&views);
    session.Close();
    quotes.Unbind();
    if (positions->GetRowCount() <= 1 || orders->GetRowCount() <= 1) {
        std::fprintf(stderr, "trader-gallery panel: the positions or the pending-order grid has no row\n");
        return 1;
    }
    return save.failed ? 1 : 0;
}

}  // namespace

int RunPanelGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only panel --out DIR [--dealer DIR --account A --password P]");
    if (out.isEmpty())
        return 2;
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    // A user of its own: the hidden figures are that user's setting.
    GetConfig()->SetCurrentUser(QStringLiteral("gallery"), QString(), 0);
    LoadTradeDialogResources();
    if (const QString dealer = GalleryArgument("--dealer"); !dealer.isEmpty()) {
        const QString account = GalleryArgument("--account");
        const QString password = GalleryArgument("--password");
        if (account.isEmpty() || password.isEmpty()) {
            std::fprintf(stderr, "trader-gallery panel: --dealer needs --account and --password\n");
            return 2;
        }
        QDir().mkpath(out);
        return RunLive(dealer, account, password, out);
    }

    GalleryPictureSaver save;
    QDir().mkpath(out);
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            Apply(skin, lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            for (const Page& page : kPages) {
                const QImage image = Render(page);
                const QString name = QString::fromLatin1(page.name);
                save(image, QDir(dir).filePath(name + QStringLiteral(".png")));
                const QString skinName = QString::fromLatin1(kGallerySkinNames[skin]);
                if (lang == 0 && (name == QLatin1String("docked") || name == QLatin1String("summary")))
                    save(image, QDir(out).filePath(QStringLiteral("panel-%1-%2.png").arg(name, skinName)));
                if (lang == 0 && skin == 0 && name == QLatin1String("deals"))
                    save(image, QDir(out).filePath(QStringLiteral("panel-deals.png")));
                if (lang == 0 && name == QLatin1String("profit"))
                    save(image, QDir(out).filePath(QStringLiteral("panel-pl-summary-%1.png").arg(skinName)));
                if (lang == 0 && skin == 0 && name == QLatin1String("floating"))
                    save(image, QDir(out).filePath(QStringLiteral("panel-floating.png")));
            }
            const QString skinName = QString::fromLatin1(kGallerySkinNames[skin]);
            const QImage account = RenderLife(LifePage::Account);
            save(account, QDir(dir).filePath(QStringLiteral("account.png")));
            const QImage hidden = RenderLife(LifePage::AccountHidden);
            save(hidden, QDir(dir).filePath(QStringLiteral("account-hidden.png")));
            const QImage notices = RenderLife(LifePage::Notices);
            save(notices, QDir(dir).filePath(QStringLiteral("notices.png")));
            save(RowMenus(), QDir(dir).filePath(QStringLiteral("menus.png")));
            if (lang == 0) {
                save(account, QDir(out).filePath(QStringLiteral("panel-account-%1.png").arg(skinName)));
                if (skin == 0) {
                    save(hidden, QDir(out).filePath(QStringLiteral("panel-account-hidden.png")));
                    save(notices, QDir(out).filePath(QStringLiteral("panel-notices.png")));
                    save(RenderLife(LifePage::LanguageSwitch, 2), QDir(out).filePath(QStringLiteral("panel-en.png")));
                }
            }
        }
    }
    std::printf("trader-gallery panel: %d pictures written, %d failed\n", save.written, save.failed);
    return save.failed ? 1 : 0;
}
