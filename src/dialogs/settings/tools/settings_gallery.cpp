// The settings gallery: the settings pages rendered offscreen from fixtures.
//   trader-gallery --only settings --out DIR [--skin 0|1] [--lang zh_CN|zh_TW|en]
//       writes DIR/<skin>/<language>/<page>.png
//   trader-gallery --only settings --show NAME   opens one page (dark, simplified Chinese)
//   trader-gallery --only settings --dealer DIR [--account A --password P] --out OUT
//       the dealer's pages (dark, English) and their rows on standard output,
//       with the start notice of a programme set to begin in the next minute
#include "dialogs/settings/tools/settings_gallery.h"
#include "app/catalogues/stock_public.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/secrets/secret_store.h"
#include "data/kb_wizard_market_searches.h"
#include "data/market_stores.h"
#include "dialogs/settings/block_manager_dlg.h"
#include "dialogs/settings/block_name_dlg.h"
#include "dialogs/settings/column_chooser_dlg.h"
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/hot_key_dialog.h"
#include "dialogs/settings/keyboard_wizard.h"
#include "dialogs/settings/product_table_dlg.h"
#include "dialogs/settings/proxy_dialog.h"
#include "dialogs/settings/settings_page_view.h"
#include "dialogs/settings/system_settings_dialog.h"
#include "dialogs/settings/tools/page_product_gallery.h"
#include "dialogs/settings/tools/settings_dealer_session.h"
#include "dialogs/settings/tools/settings_gallery_account_pages.h"
#include "dialogs/settings/tools/settings_gallery_live_room_pages.h"
#include "dialogs/settings/tools/settings_gallery_swap_pages.h"
#include "dialogs/settings/trade_disclaimer_dlg.h"
#include "login/tools/explorer_page_wait.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/custom_list_ctrl.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Must run before a page is made, since dialogs such as CDlgSysSetting read their colours, theme
// and texts while they are constructed. It changes shared settings, which stay in force until the
// next call.
void Apply(int skin, int lang)
{
    ApplyGallerySkinAndLanguage(skin, lang);
    GetConfig()->m_nNameDisplay = lang;
    // The stored choices the pages load: this skin, four charts, red rises.
    CUserUsageHabit* habit = GetUserUsageHabit();
    // Passes on the value m_nTheme has after the skin was applied, so this has to follow
    // ApplyGallerySkinAndLanguage.
    habit->SetTheme(habit->m_nTheme);
    habit->SetChartMode(2);
    habit->SetUpDownColorMode(1);
}

std::unique_ptr<QWidget> SystemSettings(int tab)
{
    auto dialog = std::make_unique<CDlgSysSetting>();
    dialog->TabBar()->SetCurSel(tab);
    // The tab bar's notice is a posted message. Delivering it now lets OnTabChange swap the
    // controls; without it a picture of tab 1 could still show the first tab's page.
    QCoreApplication::sendPostedEvents(dialog.get(), platform::WindowMessageEventType());
    return dialog;
}

// The favourites and column pages: a small dictionary in the configured
// sectors, three blocks, the default column lists.
void FavouritesFixture()
{
    // The language indexes the three names of a row, so it is held within 0 to 2.
    const int lang = std::clamp(GetLangPublic()->GetLanguage(), 0, 2);
    // The names stand in the order of the language numbers: 0 simplified Chinese, 1 traditional
    // Chinese, 2 English.
    struct Row {
        const char* code;
        uint32_t key;
        const char* names[3];
    };
    static const Row rows[] = {
        {"EURUSD", 0x080301, {"欧元美元", "歐元美元", "Euro / US Dollar"}},
        {"GBPUSD", 0x080301, {"英镑美元", "英鎊美元", "Pound / US Dollar"}},
        {"USDJPY", 0x080301, {"美元日元", "美元日圓", "US Dollar / Yen"}},
        {"AUDUSD", 0x080301, {"澳元美元", "澳元美元", "Aussie / US Dollar"}},
        {"USDCHF", 0x080301, {"美元瑞郎", "美元瑞郎", "US Dollar / Franc"}},
        {"USDCAD", 0x080301, {"美元加元", "美元加元", "US Dollar / Loonie"}},
        {"XAUUSD", 0x080302, {"现货黄金", "現貨黃金", "Spot Gold"}},
        {"XAGUSD", 0x080302, {"现货白银", "現貨白銀", "Spot Silver"}},
        {"USOIL", 0x080304, {"美国原油", "美國原油", "US Crude Oil"}},
        {"HK50", 0x080305, {"香港恒生", "香港恆生", "Hong Kong 50"}},
    };
    std::vector<SymbolInfo> symbols;
    CData* data = GetData();
    // The fixture is laid afresh for several pages in each skin and language, so the sector lists
    // are cleared before the rows are saved again.
    data->FenLei().Clear();
    // Numbers follow the row order: EURUSD is 2001, XAUUSD 2007 and HK50 2010. The block lists
    // below name products by these numbers, so a row inserted or moved changes what they hold.
    int32_t id = 2001;
    for (const Row& r : rows) {
        SymbolInfo s;
        s.codeId = id++;
        s.SetMarketKey(r.key);
        s.code = QLatin1String(r.code);
        for (int i = 0; i < 3; ++i)
            s.names[i] = QString::fromUtf8(r.names[i]);
        s.name = s.names[lang];
        s.companyMask = ~0ull;
        // The sector list gets the same id as the dictionary entry, which ties the two together.
        data->FenLei().SaveOneStock(r.key, s.code, s.codeId);
        symbols.push_back(s);
    }
    data->Dict().SetSymbols(symbols);
    data->Dict().SelectNameLanguage(lang);
    CZiXuan& blocks = data->ZiXuan();
    // Earlier blocks are removed first, then Init runs before the default and held blocks are
    // given their codes.
    blocks.RemoveAll();
    blocks.Init();
    blocks.AddBlock(QStringLiteral("Metals"));
    // These are EURUSD, XAUUSD, GBPUSD and USOIL, deliberately not in id order; the held block
    // gets XAUUSD alone, and Metals is given no codes.
    blocks.SetBlockCodes(CZiXuan::DefaultBlockName(), {2001, 2007, 2002, 2009});
    blocks.SetBlockCodes(CZiXuan::HeldBlockName(), {2007});
    GetStockPublic()->Init();
}

std::unique_ptr<QWidget> BlockManager()
{
    FavouritesFixture();
    auto dialog = std::make_unique<CEditBlockStock>();
    // Items count from 0, and topLevelItem gives null for a row that is not there. The fixture
    // must therefore leave at least two chosen rows and three available ones.
    dialog->m_pChosen->topLevelItem(1)->setSelected(true);
    dialog->m_pAvailable->topLevelItem(2)->setSelected(true);
    return dialog;
}

std::unique_ptr<QWidget> BlockName()
{
    FavouritesFixture();
    auto dialog = std::make_unique<CDlgEditBlockName>(nullptr, CDlgEditBlockName::NewBlock);
    // The typed name is the same text in all languages.
    dialog->m_pEdit->setText(QString::fromUtf8("我的板块"));
    return dialog;
}

std::unique_ptr<QWidget> Columns()
{
    FavouritesFixture();
    const int lang = std::clamp(GetLangPublic()->GetLanguage(), 0, 2);
    const char* names[][3] = {{"外汇", "外匯", "Forex"}, {"贵金属", "貴金屬", "Metals"}, {"能源", "能源", "Energy"},
                              {"指数", "指數", "Indices"}, {"自选", "自選", "Favourites"}};
    // Runs parallel to names: entry i of both describes tab i, so 0x080302 goes with Metals and
    // 0xFF with Favourites. A new tab needs an entry in both arrays and a higher bound in the
    // loop.
    const int keys[] = {0x080301, 0x080302, 0x080304, 0x080305, 0xFF};
    std::map<int, PageTabInfo> tabs;
    for (int i = 0; i < 5; ++i)
        tabs[i] = PageTabInfo{QString::fromUtf8(names[i][lang]), 0, keys[i]};
    auto dialog = std::make_unique<CEditColumn>(nullptr, 1);
    dialog->SetColumns(tabs);
    dialog->show();
    // Selects the third chosen column; a list with fewer than three would give a null item here.
    dialog->m_pChosen->item(2)->setSelected(true);
    return dialog;
}

// The hot-key dialog over the default table, on its list or its help tab
// (the default page view, waited for).
std::unique_ptr<QWidget> HotKeys(int tab)
{
    HotKeyList& keys = GetConfig()->m_hotKeys;
    // The list is the shared one in the configuration, and KeyboardWizard replaces it with a
    // single key. Loading the defaults here brings the full table back for the next skin or
    // language.
    LoadHotKeys(keys, nullptr);
    // The names come through the language loaders, so they have to be loaded after Apply has set
    // the language.
    LoadHotKeyNames(keys, {&LoadLangString, &LoadTextRes});
    auto dialog = std::make_unique<CDlgHotKey>();
    dialog->show();
    dialog->SelectTab(tab);
    // Without a help view there is nothing to wait for. A page that does not load is reported, but
    // the dialog is still returned and its picture taken.
    if (ISettingsPageView* help = dialog->HelpView())
        if (auto* page = dynamic_cast<CExplorer*>(help->Widget()); page && !WaitForExplorerPage(page))
            std::fprintf(stderr, "trader-gallery settings: the help page did not load\n");
    return dialog;
}

// The keyboard wizard with "E" typed over a small dictionary and a hot key.
std::unique_ptr<QWidget> KeyboardWizard()
{
    std::vector<SymbolInfo> symbols;
    const char* const products[][4] = {{"EURUSD", "欧元美元", "歐元美元", "Euro/Dollar"},
                                       {"EURJPY", "欧元日元", "歐元日圓", "Euro/Yen"},
                                       {"GBPUSD", "英镑美元", "英鎊美元", "Pound/Dollar"},
                                       {"XAUUSD", "现货黄金", "現貨黃金", "Spot gold"}};
    // Raised before use, so EURUSD gets 0x100101 and XAUUSD, the fourth, 0x100104.
    int32_t id = 0x100100;
    for (const auto& p : products) {
        SymbolInfo s;
        s.codeId = ++id;
        s.code = QString::fromLatin1(p[0]);
        // Column 0 of a product is its code, so name i stands in column i + 1.
        for (int i = 0; i < 3; ++i)
            s.names[i] = QString::fromUtf8(p[i + 1]);
        s.name = s.names[0];
        s.SetMarketKey(0x080301);
        symbols.push_back(s);
    }
    GetData()->Dict().SetSymbols(std::move(symbols));
    GetData()->Dict().SelectNameLanguage(GetLangPublic()->GetLanguage());
    SetKBWizardProductSearch(&FindWizardProducts);
    // Replaces the formula search with three fixed names. The match is case-sensitive and may be
    // anywhere in the name: E finds all three, MA finds EMA and EXPMA, and EX finds EXPMA alone.
    SetKBWizardFormulaSearch([](const QString& text, std::vector<KBWizardFormula>& out) {
        for (const char* name : {"EMA", "EXPMA", "ENE"})
            if (QString::fromLatin1(name).contains(text))
                out.push_back({QString::fromLatin1(name), QString()});
    });
    HotKeyItem key;
    key.function = 13;
    SetHotKeyText(key, QStringLiteral("E+ENTER"));
    // Replaces the whole shared hot-key list, so this is the one key in the configuration until
    // HotKeys loads the defaults again.
    GetConfig()->m_hotKeys = {key};
    auto popup = std::make_unique<CDLGKeyAngel>();
    // Opened last, when the dictionary, both searches and the hot key are in place for the first
    // typed letter.
    popup->ShowKeyboardWizard(QChar(u'E'));
    return popup;
}

// The trade disclaimer with its page drawn.
std::unique_ptr<QWidget> TradeDisclaimer()
{
    auto dialog = std::make_unique<CDlgTradeMZSM>();
    dialog->show();
    // The dialog is shown before the wait. When nothing is drawn in time the failure is printed
    // and the dialog is returned all the same.
    if (!WaitForExplorerPage(dialog->Page()))
        std::fprintf(stderr, "no page drawn in the trade disclaimer\n");
    return dialog;
}

// The proxy dialog with an HTTP proxy filled in (a store of its own: the
// gallery never touches the desktop's).
std::unique_ptr<QWidget> Proxy()
{
    // Installed before the dialog is made, so it finds this store from the start. It is not put
    // back afterwards and stays for the rest of the run.
    SetSecretStore(std::make_unique<InMemorySecretStore>());
    auto dialog = std::make_unique<CDlgSetWeb>();
    dialog->KindList()->setCurrentIndex(2);
    dialog->AddressEdit()->setText(QStringLiteral("proxy.example.net"));
    dialog->PortEdit()->setText(QStringLiteral("3128"));
    dialog->UserEdit()->setText(QStringLiteral("trader"));
    dialog->PasswordEdit()->setText(QStringLiteral("example"));
    return dialog;
}

// One picture of the gallery. The name serves both as the picture's file name and as the argument
// of --show, so it has to be unique: a duplicate would write over the first picture and could not
// be opened by --show.
struct Page {
    const char* name;
    // Builds a new widget at each call, so the page takes on the skin and language applied just
    // before.
    std::function<std::unique_ptr<QWidget>()> make;
    // True draws the dialog through FramedDialogPicture, false grabs the bare widget.
    bool framed;
};

// The table is built at the first call and then reused; it holds functions, not widgets, so
// nothing is constructed until a page is asked for. The order is the order of rendering, and pages
// share global stores, so a page has to set up the data it needs and not count on the one before
// it.
const std::vector<Page>& Pages()
{
    static const std::vector<Page> pages = {
        {"default-setting", [] { return std::make_unique<CDlgDefaultSetting>(nullptr, 0); }, false},
        {"default-setting-first", [] { return std::make_unique<CDlgDefaultSettingFirst>(); }, false},
        {"system-settings-tab0", [] { return SystemSettings(0); }, true},
        {"system-settings-tab1", [] { return SystemSettings(1); }, true},
        {"page-manager-save", [] { return PageManagerGalleryPage(true); }, true},
        {"page-manager-manage", [] { return PageManagerGalleryPage(false); }, true},
        {"product-table", [] { return ProductTableGalleryPage(CDlgProduct::kModeTable); }, true},
        {"product-chooser", [] { return ProductTableGalleryPage(CDlgProduct::kModeChange); }, true},
        {"block-manager", [] { return BlockManager(); }, true},
        {"block-name", [] { return BlockName(); }, true},
        {"columns", [] { return Columns(); }, true},
        {"hotkeys-list", [] { return HotKeys(CDlgHotKey::kListTab); }, true},
        {"hotkeys-help", [] { return HotKeys(CDlgHotKey::kHelpTab); }, true},
        {"keyboard-wizard", [] { return KeyboardWizard(); }, true},
        {"trade-disclaimer", TradeDisclaimer, false},
        {"proxy", Proxy, true},
        {"account-summary", [] { return AccountSummaryGalleryPage(0); }, false},
        {"account-summary-logged-out", [] { return AccountSummaryGalleryPage(1); }, false},
        {"account-summary-warning", [] { return AccountSummaryGalleryPage(2); }, false},
        {"contract-terms", [] { return ContractTermsGalleryPage(0); }, true},
        {"contract-terms-levels", [] { return ContractTermsGalleryPage(1); }, true},
        {"contract-terms-levels-folded", [] { return ContractTermsGalleryPage(2); }, true},
        {"live-room-collapsed", [] { return LiveRoomGalleryPage(0); }, false},
        {"live-room-expanded", [] { return LiveRoomGalleryPage(1); }, false},
        {"live-room-notice", [] { return LiveRoomGalleryPage(2); }, false},
        {"live-room-notice-collapsed", [] { return LiveRoomGalleryPage(3); }, false},
        {"swap-report", [] { return SwapReportGalleryPage(0); }, false},
        {"swap-report-busy", [] { return SwapReportGalleryPage(1); }, false},
    };
    return pages;
}

}  // namespace

// Chooses one of three runs: a dealer first, then a single shown page, then the pictures. When
// --dealer is given, --show has no effect. Returns 2 for wrong usage or an unknown page, and 1
// when a picture could not be saved.
int RunSettingsGallery()
{
    const QString out = GalleryArgument("--out");
    const QString show = GalleryArgument("--show");
    const char* usage = "trader-gallery --only settings --out DIR [--skin 0|1] [--lang zh_CN|zh_TW|en] | --show NAME | "
                        "--dealer DIR [--account A --password P] --out DIR";
    const std::vector<int> skins = GalleryChoice("--skin", kGallerySkinNames, kGallerySkinCount);
    const std::vector<int> langs = GalleryChoice("--lang", kGalleryLangNames, kGalleryLangCount);
    // One of --out, --show and --dealer is required. An empty skin or language list ends the run
    // here even for a dealer or a shown page, although those two use fixed choices.
    if ((out.isEmpty() && show.isEmpty() && GalleryArgument("--dealer").isEmpty()) || skins.empty() ||
        langs.empty()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    // The folder is deleted when this object goes, so it is held here at function level until the
    // run is over.
    QTemporaryDir data;
    // QTemporaryDir gives its path without a closing slash, so one is added. The folder is set
    // before the user is chosen, so the gallery's user is set up with the temporary folder in
    // place.
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GetConfig()->SetCurrentUser(QStringLiteral("gallery"), QString(), 0);

    // Each renderer of the dealer's pages runs over the one session.
    if (SettingsDealerOptions dealer; ParseSettingsDealerOptions(dealer)) {
        // Skin 0 and language 2, dark and English, whatever --skin and --lang say.
        Apply(0, 2);
        // The account and contract terms pages need the logged-in trade store.
        const SettingsDealerRenderer accountPages = [](SettingsDealerSession& session, const QString& outDir) {
            // Without a login the page is passed over with 0, which counts as success, so a run on
            // market data alone goes on to the next renderer.
            return session.LoggedIn() ? RenderDealerAccountPages(outDir) : 0;
        };
        // The live room's start notice needs the logged-in hub's schedule.
        const SettingsDealerRenderer liveRoom = [&dealer](SettingsDealerSession& session, const QString& outDir) {
            return session.LoggedIn() ? RenderDealerLiveRoomNotice(dealer.dealerDir, outDir) : 0;
        };
        const SettingsDealerRenderer swapReport = [dir = dealer.dealerDir](SettingsDealerSession& session,
                                                                           const QString& outDir) {
            return session.LoggedIn() ? RenderDealerSwapReport(dir, outDir) : 0;
        };
        // Run in this order, and the first non-zero code stops the rest. The product table comes
        // first and is the one that works without a login.
        return RunSettingsDealerPages(dealer, {RenderProductTableDealerPages, accountPages, liveRoom, swapReport});
    }

    if (!show.isEmpty()) {
        Apply(0, 0);
        for (const Page& page : Pages()) {
            if (show != QLatin1String(page.name))
                continue;
            std::unique_ptr<QWidget> widget = page.make();
            widget->show();
            // The widget is owned by this block and lives until the event loop ends; the loop's
            // code becomes the result, and no picture is written.
            return QApplication::exec();
        }
        std::fprintf(stderr, "no page %s\n", qPrintable(show));
        return 2;
    }

    GalleryPictureSaver save;
    // The number of pictures is skins times languages times pages: 2 skins, 3 languages and the 28
    // pages give 168.
    for (int skin : skins) {
        for (int lang : langs) {
            // Skin and language are shared state, so they are set before the pages of this folder
            // are built.
            Apply(skin, lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            for (const Page& page : Pages()) {
                // The widget is destroyed at the end of each round, before the next page changes
                // the shared stores it was built on.
                std::unique_ptr<QWidget> widget = page.make();
                // The picture is taken before the widget goes; for the page proxy, which is
                // framed, it ends up as proxy.png in the folder of this skin and language.
                const QImage picture = page.framed ? FramedDialogPicture(*widget) : widget->grab().toImage();
                save(picture, QDir(dir).filePath(QLatin1String(page.name) + QStringLiteral(".png")));
            }
        }
    }
    std::printf("trader-gallery settings: %d pictures written, %d failed\n", save.written, save.failed);
    // The saver counts failures and the loops run on, so one unwritable picture does not hold back
    // the others but still makes the result 1.
    return save.failed ? 1 : 0;
}
