// The account-binding dialogs for the login gallery: in the dark and the
// light skin and three languages, as DIR/<dark|light>/<language>/binding-*.png.
// Pages: the password confirmation of a real and a demo account, the real
// account with a failed binding's red line, the choice of three demo
// accounts with one chosen, and twelve accounts in the scrolling list.
#include "login/tools/binding_gallery_pages.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "ui/tools/gallery_skin_language.h"
#include "login/binding_dialogs.h"
#include "login/config_centre_answers.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Makes count made-up accounts with only the account number set; the other fields keep their
// defaults. The numbers run up from 100, so a count of 3 gives 51000100, 51000101 and 51000102.
// The count must not be negative, because the cast to size_t would turn it into a huge size.
std::vector<CustomerAccountInfo> GalleryAccounts(int count)
{
    std::vector<CustomerAccountInfo> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        list[static_cast<size_t>(i)].account = QStringLiteral("51000%1").arg(100 + i);
    return list;
}

// One picture: name becomes the file name, and make builds a fresh dialog on each call, so a
// dialog is created only after the skin and language of its folder are set.
struct BindingPage {
    const char* name;
    std::function<std::unique_ptr<CBindingDialog>()> make;
};

}  // namespace

int WriteBindingDialogPages(const QString& out, int* failed)
{
    const std::vector<BindingPage> pages = {
        {"binding-confirm",
         [] {
             auto d = std::make_unique<CDlgConfirmPwd>(nullptr);
             d->SetRealAccount(QStringLiteral("61000007"));
             d->SetDemoAccount(QStringLiteral("51000009"));
             d->SetPromptKind(0);
             d->OnInitDialog();
             d->PasswordEdit()->setText(QStringLiteral("secret"));
             return d;
         }},
        {"binding-real-error",
         [] {
             auto d = std::make_unique<CDlgBindRealAccount>(nullptr);
             d->SetRealAccount(QStringLiteral("61000007"));
             d->SetPrompt();
             d->OnInitDialog();
             d->PasswordEdit()->setText(QStringLiteral("wrong"));
             // What a refused binding leaves under the password.
             auto refused = std::make_unique<BindCustomerResult>();
             refused->errorCode = "RA0001";
             // The dialog gets a bare pointer while refused keeps ownership: the result is freed
             // when this lambda returns, so nothing may hold on to it after the send.
             platform::SendWindowMessage(d.get(), realdemo::kBindRealResult, static_cast<platform::WPARAM>(-5), 0,
                                         refused.get());
             return d;
         }},
        {"binding-demo",
         [] {
             auto d = std::make_unique<CDLgBindDemoAccount>(nullptr);
             d->SetAccounts(GalleryAccounts(3));
             d->OnInitDialog();
             d->OnSelectAccount(1);
             return d;
         }},
        {"binding-demo-many",
         [] {
             auto d = std::make_unique<CDLgBindDemoAccount>(nullptr);
             d->SetAccounts(GalleryAccounts(12));
             d->OnInitDialog();
             d->OnSelectAccount(0);
             return d;
         }},
    };
    // Both name tables are indexed by the skin and language values themselves, so their order must
    // match those numbers: skin 1 with language 2 writes to light/en.
    const char* const skinNames[] = {"dark", "light"};
    const char* const langNames[] = {"zh_CN", "zh_TW", "en"};
    int written = 0;
    for (int skin : GallerySkins()) {
        // The skin is held in three places, and all are set before a dialog is made. None is put
        // back at the end, so the caller carries on with the last skin and language.
        GetColorManager()->m_nSkin = skin;
        GetConfig()->m_nSkin = skin;
        GetUserUsageHabit()->m_nTheme = skin;
        for (int lang : GalleryLanguages()) {
            GetLangPublic()->SetLanguage(lang);
            const QString dir = QDir(out).filePath(QStringLiteral("%1/%2").arg(skinNames[skin], langNames[lang]));
            QDir().mkpath(dir);
            for (const BindingPage& page : pages) {
                std::unique_ptr<CBindingDialog> dialog = page.make();
                dialog->show();
                // Lets the events queued by show() run before the picture is taken.
                QCoreApplication::processEvents();
                const QString path = QDir(dir).filePath(QString::fromLatin1(page.name) + QStringLiteral(".png"));
                // The result of mkpath is not checked, so a folder that could not be made shows up
                // here, as one failure for each page.
                if (dialog->grab().toImage().save(path)) {
                    ++written;
                } else {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    // Adds to the caller's count without resetting it; failed must not be null.
                    ++*failed;
                }
            }
        }
    }
    return written;
}
