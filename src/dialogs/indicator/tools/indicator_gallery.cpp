// indicator-gallery: the dialogs of the indicator and chart dialogs rendered
// offscreen to DIR/<skin>/<language>/<page>.png from fixtures.
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "ui/tools/gallery_out_dir.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <vector>

void IndicatorGalleryContext::Save(const QImage& image, const QString& page) const
{
    (*save)(image, QDir(dir).filePath(page + QStringLiteral(".png")));
}

QImage FramedDialogPicture(QWidget& dialog)
{
    constexpr int kTitleStrip = 24;
    dialog.adjustSize();
    const QImage body = dialog.grab().toImage();
    QImage picture(body.width(), body.height() + kTitleStrip, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x3C, 0x3F, 0x41));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, body.width() - 16, kTitleStrip), Qt::AlignVCenter | Qt::AlignLeft,
                     dialog.windowTitle());
    painter.drawImage(0, kTitleStrip, body);
    return picture;
}

namespace {

const char* const kSkinNames[] = {"dark", "light"};
const char* const kLangNames[] = {"zh_CN", "zh_TW", "en"};

void Apply(int skin, int lang)
{
    GetColorManager()->m_nSkin = skin;
    GetConfig()->m_nSkin = skin;
    GetUserUsageHabit()->m_nTheme = skin == 1 ? 1 : 0;
    GetConfig()->m_nNameDisplay = lang;
    GetLangPublic()->SetLanguage(lang);
}

// The values of --skin or --lang, or all of them.
std::vector<int> Chosen(const QCommandLineParser& parser, const QCommandLineOption& option,
                        const char* const* names, int count, bool* ok)
{
    std::vector<int> all;
    for (int i = 0; i < count; ++i)
        if (!parser.isSet(option) || parser.value(option) == QLatin1String(names[i]) ||
            parser.value(option) == QString::number(i))
            all.push_back(i);
    *ok = !all.empty();
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Picture folder."), QStringLiteral("DIR"));
    const QCommandLineOption skinOption(QStringLiteral("skin"), QStringLiteral("0 dark or 1 light (both)."),
                                        QStringLiteral("SKIN"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("zh_CN, zh_TW or en (all)."),
                                        QStringLiteral("LANG"));
    parser.addOptions({outOption, skinOption, langOption});
    parser.process(app);
    const char* usage = "indicator-gallery --out DIR [--skin 0|1] [--lang zh_CN|zh_TW|en]";
    const QString out = GalleryOutDir(usage);
    if (out.isEmpty())
        return 2;
    bool skinOk = false;
    bool langOk = false;
    const std::vector<int> skins = Chosen(parser, skinOption, kSkinNames, 2, &skinOk);
    const std::vector<int> langs = Chosen(parser, langOption, kLangNames, 3, &langOk);
    if (!skinOk || !langOk) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GetConfig()->SetCurrentUser(QStringLiteral("gallery"), QString(), 0);

    GalleryPictureSaver save;
    for (int skin : skins) {
        for (int lang : langs) {
            Apply(skin, lang);
            IndicatorGalleryContext context;
            context.dir = QDir(out).filePath(QStringLiteral("%1/%2").arg(kSkinNames[skin], kLangNames[lang]));
            context.skin = skin;
            context.lang = lang;
            context.save = &save;
            QDir().mkpath(context.dir);
            RenderPalettePages(context);
            RenderDrawObjectDialogPages(context);
            RenderChartSettingPages(context);
            RenderFormulaDialogPages(context);
            RenderFormulaSourcePages(context);
        }
    }
    std::printf("indicator-gallery: %d pictures written, %d failed\n", save.written, save.failed);
    return save.failed ? 1 : 0;
}
