// settings-gallery: the settings pages rendered offscreen from fixtures.
//   settings-gallery --out DIR [--skin 0|1] [--lang zh_CN|zh_TW|en]
//       writes DIR/<skin>/<language>/<page>.png
//   settings-gallery --show NAME   opens one page (dark, simplified Chinese)
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/system_settings_dialog.h"
#include "dialogs/settings/tools/settings_gallery_account_pages.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "ui/controls/tab_bar.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

void Apply(int skin, int lang)
{
    ApplyGallerySkinAndLanguage(skin, lang);
    GetConfig()->m_nNameDisplay = lang;
    // The stored choices the pages load: this skin, four charts, red rises.
    CUserUsageHabit* habit = GetUserUsageHabit();
    habit->SetTheme(habit->m_nTheme);
    habit->SetChartMode(2);
    habit->SetUpDownColorMode(1);
}

std::unique_ptr<QWidget> SystemSettings(int tab)
{
    auto dialog = std::make_unique<CDlgSysSetting>();
    dialog->TabBar()->SetCurSel(tab);
    QCoreApplication::sendPostedEvents(dialog.get(), platform::WindowMessageEventType());
    return dialog;
}

struct Page {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    bool framed;
};

const std::vector<Page>& Pages()
{
    static const std::vector<Page> pages = {
        {"default-setting", [] { return std::make_unique<CDlgDefaultSetting>(nullptr, 0); }, false},
        {"default-setting-first", [] { return std::make_unique<CDlgDefaultSettingFirst>(); }, false},
        {"system-settings-tab0", [] { return SystemSettings(0); }, true},
        {"system-settings-tab1", [] { return SystemSettings(1); }, true},
        {"account-summary", [] { return AccountSummaryGalleryPage(0); }, false},
        {"account-summary-logged-out", [] { return AccountSummaryGalleryPage(1); }, false},
        {"account-summary-warning", [] { return AccountSummaryGalleryPage(2); }, false},
        {"contract-spec", [] { return ContractSpecGalleryPage(0); }, true},
        {"contract-spec-levels", [] { return ContractSpecGalleryPage(1); }, true},
        {"contract-spec-levels-folded", [] { return ContractSpecGalleryPage(2); }, true},
    };
    return pages;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !(argc > 1 && QByteArray(argv[1]) == "--show"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = GalleryArgument("--out");
    const QString show = GalleryArgument("--show");
    const char* usage = "settings-gallery --out DIR [--skin 0|1] [--lang zh_CN|zh_TW|en] | --show NAME";
    const std::vector<int> skins = GalleryChoice("--skin", kGallerySkinNames, kGallerySkinCount);
    const std::vector<int> langs = GalleryChoice("--lang", kGalleryLangNames, kGalleryLangCount);
    if ((out.isEmpty() && show.isEmpty()) || skins.empty() || langs.empty()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GetConfig()->SetCurrentUser(QStringLiteral("gallery"), QString(), 0);

    if (!show.isEmpty()) {
        Apply(0, 0);
        for (const Page& page : Pages()) {
            if (show != QLatin1String(page.name))
                continue;
            std::unique_ptr<QWidget> widget = page.make();
            widget->show();
            return app.exec();
        }
        std::fprintf(stderr, "no page %s\n", qPrintable(show));
        return 2;
    }

    GalleryPictureSaver save;
    for (int skin : skins) {
        for (int lang : langs) {
            Apply(skin, lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            for (const Page& page : Pages()) {
                std::unique_ptr<QWidget> widget = page.make();
                const QImage picture = page.framed ? FramedDialogPicture(*widget) : widget->grab().toImage();
                save(picture, QDir(dir).filePath(QLatin1String(page.name) + QStringLiteral(".png")));
            }
        }
    }
    std::printf("settings-gallery: %d pictures written, %d failed\n", save.written, save.failed);
    return save.failed ? 1 : 0;
}
