#pragma once
// The shell gallery's pages of full-screen mode: full-screen.png (the frame
// in full-screen mode with the floating tool bar slid in, real account over
// demo account, a title and a button hot on the real one) and
// full-screen-hint.png (the hint before the mode).
#include "app/config/config.h"
#include "platform/notice_codes.h"
#include "shell/floating_toolbar.h"
#include "shell/full_screen_hint.h"
#include "shell/main_frame.h"
#include "shell/tools/top_strip_pages.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

namespace full_screen_pages {

// The frame with the bar painted where it stands, as translucent as it is.
inline QImage FramePicture(CMainFrame& frame, CFloatingToolbar& bar)
{
    QImage out = frame.grab().toImage();
    QPainter p(&out);
    p.setOpacity(CFloatingToolbar::kAlpha / 255.0);
    p.drawImage(bar.pos() - frame.pos(), bar.grab().toImage());
    return out;
}

inline void SavePages(CMainFrame& frame, const QString& dir, GalleryPictureSaver& save)
{
    CFloatingToolbar* bar = frame.FloatingToolbar();
    if (!bar) {
        ++save.failed;
        return;
    }
    const uint8_t demoBefore = GetConfig()->m_bDemo;
    const auto rebuild = [bar] {
        // The account kind is taken from the second dictionary notice on.
        for (int i = 0; i < 2; ++i)
            platform::SendWindowMessage(bar, platform::msg::Notify, platform::notice::DictionaryRebuilding, 0);
    };
    bar->setAttribute(Qt::WA_DontShowOnScreen);
    frame.SetFullScreenHintRunner([](QWidget*) { return 1; });
    frame.OnFullScreen();
    std::vector<QImage> pictures;
    for (int demo : {0, 1}) {
        GetConfig()->m_bDemo = uint8_t(demo);
        rebuild();
        // Slid in at the top edge.
        bar->StartSlideWithSpeed(0);
        bar->SlideStep();
        bar->move(bar->x(), bar->y() - bar->TopOnScreen());
        if (demo == 0) {
            for (QPoint at : {QPoint(150, 15), QPoint(bar->Slots()[5].left + 4, 30)}) {
                QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
                QCoreApplication::sendEvent(bar, &move);
                QCoreApplication::processEvents();
                bar->StartSlideWithSpeed(0);
                bar->SlideStep();
                bar->move(bar->x(), bar->y() - bar->TopOnScreen());
                if (at.y() == 15)
                    pictures.push_back(bar->grab().toImage());
            }
        }
        QCoreApplication::processEvents();
        pictures.push_back(FramePicture(frame, *bar));
    }
    save(top_strip_pages::Stack(pictures, false), QDir(dir).filePath(QStringLiteral("full-screen.png")));
    frame.OnFullScreen();
    frame.SetFullScreenHintRunner({});
    GetConfig()->m_bDemo = demoBefore;
    rebuild();

    CFullScreenTishi hint(&frame);
    hint.setAttribute(Qt::WA_DontShowOnScreen);
    hint.show();
    QCoreApplication::processEvents();
    save(hint.grab().toImage(), QDir(dir).filePath(QStringLiteral("full-screen-hint.png")));
    hint.hide();
}

}  // namespace full_screen_pages
