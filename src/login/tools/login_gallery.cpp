// Renders the login window in both styles and three languages, and the
// disclaimer windows in both skins and three languages, so a person can look
// at them:
//   trader-gallery --only login --out DIR   writes DIR/<classic|new>/<zh_CN|zh_TW|en>/login-*.png
//                             DIR/<dark|light>/<zh_CN|zh_TW|en>/binding-*.png (the account-binding dialogs)
//                             and DIR/<dark|white>/<zh_CN|zh_TW|en>/disclaimer*.png,
//                             speed-test.png and net-tip-*.png (the speed test, the balloon)
// Pages: no accounts, three remembered accounts with the list open, the
// language menu open (the classic style has the language button), the
// minimise button hovered, a status text, the progress animation running.
// Reads the installation beside the program; the accounts live in a
// throw-away data folder and an in-memory secret store.
#include "login/tools/login_gallery.h"
#include "app/color/color_manager.h"
#include "app/config/user_accounts.h"
#include "app/lang/lang_public.h"
#include "ui/tools/gallery_skin_language.h"
#include "app/secrets/secret_store.h"
#include "libs/controls/new_combo_box.h"
#include "login/explorer.h"
#include "login/login_dialog.h"
#include "login/tools/binding_gallery_pages.h"
#include "login/tools/explorer_page_wait.h"
#include "login/tools/speed_gallery_pages.h"
#include "login/login_disclaimer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "ui/controls/pop_menu_wnd.h"
#include "ui/tools/gallery_out_dir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void WriteAccounts(int count)
{
    const QString path = UserIniPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    platform::ClearProfileCache();
    const char* names[] = {"80012345", "13800138000", "66001234"};
    platform::WriteProfileString("account", "count", QString::number(count), path);
    for (int i = 1; i <= count; ++i) {
        platform::WriteProfileString("account", QStringLiteral("name%1").arg(i), QString::fromLatin1(names[i - 1]), path);
        platform::WriteProfileString("account", QStringLiteral("lasttime%1").arg(i), QString::number(1700000000 - i), path);
        platform::WriteProfileString("account", QStringLiteral("check%1").arg(i), i == 1 ? "1" : "0", path);
    }
    if (count > 0)
        RememberAccountPassword(QString::fromLatin1(names[0]), QStringLiteral("secret-pw"), true);
}

// Mouse input where the window system would deliver it: the child under the point.
void MoveMouse(QWidget* dialog, QPoint pos)
{
    QWidget* target = dialog->childAt(pos);
    if (!target)
        target = dialog;
    const QPoint local = target->mapFrom(dialog, pos);
    QEnterEvent enter(local, target->mapToGlobal(local), target->mapToGlobal(local));
    QCoreApplication::sendEvent(target, &enter);
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

void ClickAt(QWidget* dialog, QPoint pos)
{
    MoveMouse(dialog, pos);
    QWidget* target = dialog->childAt(pos) ? dialog->childAt(pos) : dialog;
    const QPoint local = target->mapFrom(dialog, pos);
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void Settle(int ms = 60)
{
    for (int i = 0; i < ms / 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
}

// The dialog with the pop-ups it has open drawn where they show.
QImage Snapshot(CDlgLogin& dialog)
{
    QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<QWidget*> popups;
    if (QWidget* list = dialog.AccountCombo()->view()->window(); list && list->isVisible() && list != &dialog)
        popups.push_back(list);
    if (CPopMenuWnd* menu = dialog.LanguageMenu(); menu && menu->isVisible())
        popups.push_back(menu);
    if (popups.empty())
        return shot;
    // Pop-ups may reach below the window: grow the picture to hold them.
    QRect all(QPoint(0, 0), shot.size());
    for (QWidget* w : popups)
        all |= QRect(w->mapToGlobal(QPoint(0, 0)) - dialog.mapToGlobal(QPoint(0, 0)), w->size());
    QImage out(all.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(-all.topLeft(), shot);
    for (QWidget* w : popups)
        p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - dialog.mapToGlobal(QPoint(0, 0)) - all.topLeft(), w->grab());
    return out;
}

bool SavePicture(const QImage& picture, const QString& path, int& written, int& failed)
{
    if (picture.save(path)) {
        ++written;
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++failed;
    return false;
}

// The disclaimer window after a login and the page dialog, per skin and language.
void WriteDisclaimerPages(const QString& out, int& written, int& failed)
{
    const char* const skinNames[] = {"dark", "white"};
    const char* const langNames[] = {"zh_CN", "zh_TW", "en"};
    // One disclaimer window for every login, as the holder keeps it.
    CDlgLoginSM disclaimer;
    disclaimer.OnInitDialog();
    for (int skin : GallerySkins()) {
        GetColorManager()->m_nSkin = skin;
        for (int lang : GalleryLanguages()) {
            GetLangPublic()->SetLanguage(lang);
            const QString dir = QDir(out).filePath(QStringLiteral("%1/%2").arg(skinNames[skin], langNames[lang]));
            QDir().mkpath(dir);
            disclaimer.ApplySkinAndPage();
            disclaimer.show();
            if (!WaitForExplorerPage(disclaimer.Page())) {
                std::fprintf(stderr, "no page drawn in the disclaimer (%s, %s)\n", skinNames[skin], langNames[lang]);
                ++failed;
            }
            SavePicture(disclaimer.grab().toImage(), QDir(dir).filePath(QStringLiteral("disclaimer.png")), written,
                        failed);
            CDialogMZSM page;
            page.show();
            if (!WaitForExplorerPage(page.Page())) {
                std::fprintf(stderr, "no page drawn in the page dialog (%s, %s)\n", skinNames[skin], langNames[lang]);
                ++failed;
            }
            SavePicture(page.grab().toImage(), QDir(dir).filePath(QStringLiteral("disclaimer-page.png")), written,
                        failed);
        }
    }
    GetColorManager()->m_nSkin = 0;
}

struct Page {
    const char* name;
    int accounts;
    std::function<void(CDlgLogin&)> prepare;
};

}  // namespace

int RunLoginGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only login --out DIR");
    if (out.isEmpty())
        return 2;
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    SetSecretStore(std::make_unique<InMemorySecretStore>());

    const std::vector<Page> pages = {
        {"login-empty", 0, [](CDlgLogin&) {}},
        {"login-accounts", 3, [](CDlgLogin& d) { d.AccountCombo()->showPopup(); }},
        {"login-language", 1,
         [](CDlgLogin& d) { ClickAt(&d, d.Regions()[login_region::Language].ToQRect().center()); }},
        {"login-minimise-hover", 1,
         [](CDlgLogin& d) { MoveMouse(&d, d.Regions()[login_region::Minimise].ToQRect().center()); }},
        {"login-status", 1, [](CDlgLogin& d) { d.SetStatusText(LoadTextRes(64645)); }},
        {"login-busy", 1, [](CDlgLogin& d) {
             d.ShowProgress(true);
             Settle(300);
         }},
    };
    const char* const styleNames[] = {"classic", "new"};
    const char* const langNames[] = {"zh_CN", "zh_TW", "en"};
    int written = 0, failed = 0;
    for (int style = 0; style < 2; ++style) {
        for (int lang : GalleryLanguages()) {
            GetLangPublic()->SetLanguage(lang);
            const QString dir = QDir(out).filePath(QStringLiteral("%1/%2").arg(styleNames[style], langNames[lang]));
            QDir().mkpath(dir);
            for (const Page& page : pages) {
                // The new style has no language button: nothing opens the menu.
                if (style == 1 && QByteArray(page.name) == "login-language")
                    continue;
                WriteAccounts(page.accounts);
                CDlgLogin dialog(style == 0 ? LoginDialogStyle::Classic : LoginDialogStyle::New);
                dialog.OnInitDialog();
                dialog.show();
                Settle();
                page.prepare(dialog);
                Settle();
                const QString path = QDir(dir).filePath(QString::fromLatin1(page.name) + QStringLiteral(".png"));
                SavePicture(Snapshot(dialog), path, written, failed);
                dialog.AccountCombo()->hidePopup();
                if (dialog.LanguageMenu())
                    dialog.LanguageMenu()->hide();
            }
        }
    }
    written += WriteBindingDialogPages(out, &failed);
    WriteDisclaimerPages(out, written, failed);
    written += WriteSpeedTestPages(out, &failed);
    std::printf("%d pictures in %s\n", written, qPrintable(out));
    return failed == 0 ? 0 : 1;
}
