/*
 * Builds a modal dialog with two tabs, shows the stored choices and applies them when OK is
 * pressed. The constructor makes the buttons, check boxes and tab bar, then LoadOptions sets the
 * ticks, then the default-setting page is added. The controls report back as window messages,
 * which OnWindowMessage turns into OnApply, reject or OnTabChange. The ticks stay in the boxes
 * until OnApply reads them. Opening the dialog can already correct the stored autorun flag,
 * because LoadOptions brings it in line with the entries it finds.
 */
#include "dialogs/settings/system_settings_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/desktop/desktop_integration.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "shell/main_frame.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tab_bar.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kTextCaption = 2034;   // language module
constexpr int kTextOk = 23711, kTextCancel = 23714;  // language module
constexpr int kTextDefaultTab = 63511;
constexpr int kTextGeneralTab = 97300;
constexpr int kTextAutorun = 97302;
constexpr int kTextHideToTray = 97303;
// Ours: the desktop-session entry could not be written.
constexpr int kTextAutorunFailed = 60791;

}  // namespace

CDlgSysSetting::CDlgSysSetting(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("systemSettings"));
    setModal(true);
    setWindowTitle(LoadLangString(kTextCaption));
    m_font13 = paint::MakeFont(QStringLiteral("宋体"), 13);
    CColorManager* colours = GetColorManager();
    const bool white = GetUserUsageHabit()->m_nTheme != 0;
    const COLORREF back = colours->GetColor(CLR_DIALOG_BACK);

    m_ok = new CPngButtonEx(this);
    m_ok->Create(LoadLangString(kTextOk), QRect(0, 0, 90, 26), this, kOkId, kOkMessage);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel = new CPngButtonEx(this);
    m_cancel->Create(LoadLangString(kTextCancel), QRect(0, 0, 90, 26), this, kCancelId, kCancelMessage);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    for (CPngButtonEx* b : {m_ok, m_cancel})
        ApplySettingsButtonSkin(&m_font13, b);

    // Loaded once and shared by both boxes; theme 0 takes resource 491, any other theme 53107.
    const QImage checkImages = UncheckedFirstCheckImages(paint::LoadBitmapResource(white ? 53107 : 491));
    m_autorun = new CMySkinCheckBox(this);
    m_autorun->Create(LoadTextRes(kTextAutorun), QRect(40, 85, 140, 28), this, kAutorunId, kAutorunMessage);
    m_autorun->setObjectName(QStringLiteral("autorun"));
    m_tray = new CMySkinCheckBox(this);
    m_tray->Create(LoadTextRes(kTextHideToTray), QRect(40, 133, 350, 28), this, kTrayId,
                   kTrayMessage);
    m_tray->setObjectName(QStringLiteral("tray"));
    for (CMySkinCheckBox* box : {m_autorun, m_tray}) {
        box->m_checkImages.Create(checkImages, 14, 14, paint::kKeyMagenta);
        // The box keeps a pointer to the font, so m_font13 is a member and not a local of the
        // constructor.
        box->m_pFont = &m_font13;
        box->m_crBack = box->m_crBackColor = back;
        box->m_crText = box->m_crTextColor = colours->GetColor(CLR_DIALOG_TEXT);
        // Both boxes belong to the second tab, and the dialog starts on tab 0.
        box->hide();
    }

    m_tabs = new CTabCtlBarEx(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setGeometry(0, 0, 200, 24);
    // Tab changes come back as kTabMessage with the tab index in wParam, which OnWindowMessage
    // hands to OnTabChange.
    m_tabs->m_nNotifyMessage = kTabMessage;
    ApplyDialogTabSkin(m_tabs, colours->GetColor(CLR_DIALOG_FRAME));
    m_tabs->AddTab(LoadTextRes(kTextDefaultTab), false);
    m_tabs->AddTab(LoadTextRes(kTextGeneralTab), false);
    m_tabs->Layout();
    m_tabs->SetCurSel(0);

    LoadOptions();

    m_page = new CDlgDefaultSetting(this, 0);
    m_page->show();
    resize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
}

CDlgSysSetting::~CDlgSysSetting() = default;

// Needs both check boxes to exist. If the ini says on but neither a shortcut nor an autorun value
// is found, the ini is set to off and the box is left unticked.
void CDlgSysSetting::LoadOptions()
{
    const bool found = FindStartupShortcut() || HasAutorunValue(CConfig::GetAutorunName());
    // The ini follows the real state.
    if (CConfig::GetAutorun() != found)
        CConfig::SetAutorun(found);
    SetCheckBoxState(m_autorun, found ? 1 : 0);
    SetCheckBoxState(m_tray, CConfig::GetTrayMode() ? 1 : 0);
}

// Tab 1 is the general tab; any other index shows the default-setting page. Just the visibility
// changes, so choices made on one tab survive a look at the other.
void CDlgSysSetting::OnTabChange(int tab)
{
    const bool general = tab == 1;
    m_page->setVisible(!general);
    m_autorun->setVisible(general);
    m_tray->setVisible(general);
}

bool CDlgSysSetting::ApplyAutorun(bool on)
{
    const QString name = CConfig::GetAutorunName();
    if (on)
        return EnableAutorun(name);
    // LoadOptions takes either entry as on, so both have to go; with one left behind, the box
    // would be ticked again at the next opening.
    DeleteAutorunValue(name);
    DeleteStartupShortcut(name);
    return true;
}

void CDlgSysSetting::OnApply()
{
    // The page applies its settings before the frame is refreshed, so the colours and layout are
    // renewed after the new choices are in place.
    m_page->ApplySettings();
    if (IMainFrameService* frame = GetAppServices().mainFrame; frame && frame->MainWindow()) {
        frame->ApplyColorScheme();
        // A main window of another type still gets the colour scheme but no page layout.
        if (auto* main = dynamic_cast<CMainFrame*>(frame->MainWindow()))
            main->ApplyDefaultPageLayout();
    }
    bool autorun = m_autorun->m_nCheck != 0;
    if (!ApplyAutorun(autorun)) {
        // Record the real state, not the wish, and say so.
        autorun = false;
        SetCheckBoxState(m_autorun, 0);
        ShowMessageBox(LoadTextRes(kTextAutorunFailed), 0, this);
    }
    // Stored after ApplyAutorun, so the flag holds the outcome: a wish for on that could not be
    // written is saved as off. The tray choice is saved and the dialog closes in that case too.
    CConfig::SetAutorun(autorun);
    CConfig::SetTrayMode(m_tray->m_nCheck != 0);
    accept();
}

// The check boxes' own messages end in the default branch, as OnApply reads m_nCheck directly when
// it needs the ticks.
platform::LRESULT CDlgSysSetting::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage:
        OnApply();
        break;
    case kCancelMessage:
        reject();
        break;
    case kTabMessage:
        OnTabChange(static_cast<int>(m.wParam));
        break;
    default:
        break;
    }
    return 0;
}

void CDlgSysSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}

// At 410 by 350 the page starts at y 46 and is 254 high, so it ends at 300, and the buttons stand
// at y 315. OK spans x 95 to 185 and Cancel 225 to 315, which leaves a gap of 40 around the
// middle.
void CDlgSysSetting::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    m_tabs->setGeometry(0, 0, w, 45);
    // The page is the last control made, so it may still be null here; the tab bar and buttons are
    // used without a check and must exist before a resize arrives.
    if (m_page)
        m_page->setGeometry(0, 46, w, h - 96);
    m_ok->setGeometry(w / 2 - 110, h - 35, 90, 26);
    m_cancel->setGeometry(w / 2 + 20, h - 35, 90, 26);
}

// QDialog would close on Escape and press a default button on Enter, so a swallowed key must not
// reach it.
void CDlgSysSetting::keyPressEvent(QKeyEvent* event)
{
    if (!SwallowCloseKey(event))
        QDialog::keyPressEvent(event);
}

void CDlgSysSetting::showEvent(QShowEvent* event)
{
    CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}
