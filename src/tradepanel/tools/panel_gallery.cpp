// panel-gallery --out DIR: the trade panel offscreen with fixture rows and
// account figures: docked (header strip, summary closed) and with the
// summary open in both skins, floating, and docked in English; every page
// (also the pending orders and today's profit with its summary) in each skin
// and language under DIR/<skin>/<language>/.
#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_dialog.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace panel_fixture;

const char* const kSkinNames[] = {"dark", "light"};
const char* const kLangNames[] = {"zh_CN", "zh_TW", "en"};
constexpr int kDocked = 2, kFloating = 1;

void Apply(int skin, int lang)
{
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
};

const Page kPages[] = {
    {"docked", kDocked, false, CDlgIndent::kTabPositions},
    {"summary", kDocked, true, CDlgIndent::kTabPositions},
    {"floating", kFloating, false, CDlgIndent::kTabPositions},
    {"orders", kDocked, false, CDlgIndent::kTabOrders},
    {"profit", kDocked, true, CDlgIndent::kTabTodayProfit},
};

QImage Render(const Page& page)
{
    FixedLayoutWindow layout(page.state);
    CDlgIndent panel;
    panel.SetLayoutWindow(&layout);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.OnInitDialog();
    if (panel.IsSummaryShown() != page.summary)
        panel.OnToggleSummary(0, 0);
    panel.resize(1130, 320);
    panel.show();
    AddPositionRows(panel, 12);
    AddSummaryRows(panel);
    SetAccountFigures(panel);
    if (page.tab == CDlgIndent::kTabOrders)
        panel.ShowOrdersTab();
    else if (page.tab == CDlgIndent::kTabTodayProfit)
        panel.ShowTodayProfitTab();
    panel.UpdateTabCaptions();
    QCoreApplication::processEvents();
    QImage image = panel.grab().toImage();
    panel.hide();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = GalleryOutDir("panel-gallery --out DIR");
    if (out.isEmpty())
        return 2;
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    LoadTradeDialogResources();

    GalleryPictureSaver save;
    QDir().mkpath(out);
    for (int skin = 0; skin < 2; ++skin) {
        for (int lang = 0; lang < 3; ++lang) {
            Apply(skin, lang);
            const QString dir = QDir(out).filePath(QStringLiteral("%1/%2").arg(kSkinNames[skin], kLangNames[lang]));
            QDir().mkpath(dir);
            for (const Page& page : kPages) {
                const QImage image = Render(page);
                const QString name = QString::fromLatin1(page.name);
                save(image, QDir(dir).filePath(name + QStringLiteral(".png")));
                const QString skinName = QString::fromLatin1(kSkinNames[skin]);
                if (lang == 0 && (name == QLatin1String("docked") || name == QLatin1String("summary")))
                    save(image, QDir(out).filePath(QStringLiteral("panel-%1-%2.png").arg(name, skinName)));
                if (lang == 0 && skin == 0 && name == QLatin1String("floating"))
                    save(image, QDir(out).filePath(QStringLiteral("panel-floating.png")));
                if (lang == 2 && skin == 0 && name == QLatin1String("docked"))
                    save(image, QDir(out).filePath(QStringLiteral("panel-en.png")));
            }
        }
    }
    std::printf("panel-gallery: %d pictures written, %d failed\n", save.written, save.failed);
    return save.failed ? 1 : 0;
}
