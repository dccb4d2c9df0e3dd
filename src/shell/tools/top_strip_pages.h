#pragma once
// The shell gallery's pages of the title bar's right end, the exit question
// and the tray menu: top-strip.png (real, demo and guest strips stacked),
// exit-dialog.png and tray-menu.png (real and demo menus side by side).
#include "app/config/config.h"
#include "shell/exit_dialog.h"
#include "shell/main_frame.h"
#include "shell/png_menu.h"
#include "shell/title_bar.h"
#include "shell/top_strip.h"
#include "shell/tray_icon.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace top_strip_pages {

// The strip's guest rule without a login.
class GalleryGuestCalls : public ITopStripCalls {
public:
    bool IsGuestLogin() override { return guest; }
    bool guest = false;
};

inline QImage Stack(const std::vector<QImage>& pictures, bool sideBySide)
{
    constexpr int gap = 6;
    int width = 0, height = 0;
    for (const QImage& p : pictures) {
        width = sideBySide ? width + p.width() + gap : std::max(width, p.width());
        height = sideBySide ? std::max(height, p.height()) : height + p.height() + gap;
    }
    QImage out(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    out.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&out);
    int at = 0;
    for (const QImage& p : pictures) {
        painter.drawImage(sideBySide ? QPoint(at, 0) : QPoint(0, at), p);
        at += (sideBySide ? p.width() : p.height()) + gap;
    }
    return out;
}

inline void SavePages(CMainFrame& frame, const QString& dir, GalleryPictureSaver& save)
{
    const uint8_t demoBefore = GetConfig()->m_bDemo;
    GalleryGuestCalls calls;
    SetTopStripCalls(&calls);
    CTitlBar* bar = frame.TitleBar();
    CTopLogoWnd* strip = bar ? bar->TopStrip() : nullptr;
    if (!strip) {
        ++save.failed;
        SetTopStripCalls(nullptr);
        return;
    }
    std::vector<QImage> strips;
    for (int kind = 0; kind < 3; ++kind) {
        GetConfig()->m_bDemo = kind == 1 ? 1 : 0;
        calls.guest = kind == 2;
        strip->UpdateAccountModeText();
        QCoreApplication::processEvents();
        const QImage whole = bar->grab().toImage();
        const int width = std::min(whole.width(), 520);
        strips.push_back(whole.copy(whole.width() - width, 0, width, whole.height()));
    }
    save(Stack(strips, false), QDir(dir).filePath(QStringLiteral("top-strip.png")));

    CExitMarket question(&frame);
    question.setAttribute(Qt::WA_DontShowOnScreen);
    question.show();
    QCoreApplication::processEvents();
    save(question.grab().toImage(), QDir(dir).filePath(QStringLiteral("exit-dialog.png")));
    question.hide();

    std::vector<QImage> menus;
    for (int demo : {0, 1}) {
        GetConfig()->m_bDemo = uint8_t(demo);
        CPngMenu* menu = frame.Tray() ? frame.Tray()->BuildTrayMenu() : nullptr;
        if (!menu) {
            ++save.failed;
            break;
        }
        menu->setAttribute(Qt::WA_DontShowOnScreen);
        menu->popup(QPoint(0, 0));
        // The first item as the pointer leaves it, the look of a chosen item.
        menu->setActiveAction(menu->actions().value(0));
        QCoreApplication::processEvents();
        menus.push_back(menu->grab().toImage());
        menu->hide();
    }
    save(Stack(menus, true), QDir(dir).filePath(QStringLiteral("tray-menu.png")));

    // The frame's later pages show the strip of the login they had, not the guest's.
    GetConfig()->m_bDemo = demoBefore;
    SetTopStripCalls(nullptr);
    strip->UpdateAccountModeText();
}

}  // namespace top_strip_pages
