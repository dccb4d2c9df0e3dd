#pragma once
// The skins and languages the gallery tools render: their names in the
// picture folders, the --skin and --lang choice, the switch between them,
// and a dialog's picture under the title strip the window system would draw.

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "ui/tools/gallery_out_dir.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <iterator>
#include <vector>

inline constexpr const char* kGallerySkinNames[] = {"dark", "light"};
inline constexpr const char* kGalleryLangNames[] = {"zh_CN", "zh_TW", "en"};
inline constexpr int kGallerySkinCount = int(std::size(kGallerySkinNames));
inline constexpr int kGalleryLangCount = int(std::size(kGalleryLangNames));

// DIR/<skin>/<language>.
inline QString GallerySkinLanguageDir(const QString& out, int skin, int lang)
{
    return QDir(out).filePath(QStringLiteral("%1/%2").arg(kGallerySkinNames[skin], kGalleryLangNames[lang]));
}

// The indexes named after `option` ("--skin" or "--lang"; a name or its
// index), all of them when the option is absent; empty for an unknown value.
inline std::vector<int> GalleryChoice(const char* option, const char* const* names, int count)
{
    const QString value = GalleryArgument(option);
    std::vector<int> chosen;
    for (int i = 0; i < count; ++i)
        if (value.isEmpty() || value == QLatin1String(names[i]) || value == QString::number(i))
            chosen.push_back(i);
    return chosen;
}

// The skins and languages a gallery run draws (--skin, --lang).
inline std::vector<int> GallerySkins()
{
    return GalleryChoice("--skin", kGallerySkinNames, kGallerySkinCount);
}
inline std::vector<int> GalleryLanguages()
{
    return GalleryChoice("--lang", kGalleryLangNames, kGalleryLangCount);
}

// The colours, skin, theme and texts of one skin and language.
inline void ApplyGallerySkinAndLanguage(int skin, int lang)
{
    GetColorManager()->m_nSkin = skin;
    GetConfig()->m_nSkin = skin;
    GetUserUsageHabit()->m_nTheme = skin == 1 ? 1 : 0;
    GetLangPublic()->SetLanguage(lang);
}

// A dialog's picture under a plain title strip with its title.
inline QImage FramedDialogPicture(QWidget& dialog)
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
