/*
 * Shows the disclaimer in two forms: CDlgLoginSM asks for consent before the main frame opens, and
 * CDialogMZSM is a modal reader with a single close button. Both pick an HTML page by skin and
 * language, show it in a CExplorer and receive their button clicks as window messages. CDlgLoginSM
 * needs OnInitDialog to create the controls before ApplySkinAndPage gives them texts, pictures and
 * colours. Agreeing stores the choice and opens the main frame; declining clears the login fields
 * and asks the frame to exit.
 */
#include "login/login_disclaimer.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "login/explorer.h"
#include "login/login_dialog.h"
#include "login/login_windows.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kDisclaimerSkinWhite = 1;
constexpr int kDisclaimerCheckBitmapKind = 19;  // the colour table's check box (white skin)
constexpr int kDisclaimerDarkCheckBitmap = 635;

// Reduces the skin number to 1 for white and 0 for anything else, so the other skins share one set
// of pages and pictures.
int DisclaimerSkin() { return GetColorManager()->m_nSkin == kDisclaimerSkinWhite ? 1 : 0; }

int DisclaimerLanguage() { return GetLangPublic()->GetLanguage(); }

void SetDisclaimerIcon(QWidget* window)
{
    const QString icon = LoginPicturePath("main-ico", QStringLiteral("main.ico"));
    if (QFileInfo::exists(icon))
        window->setWindowIcon(QIcon(icon));
}

}  // namespace

// Weights follow the Windows LOGFONT scale: 400 is normal and 700 is bold.
QFont DisclaimerFont(int height, int weight)
{
    return FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), height, weight));
}

// Enabled and disabled captions get the same colour, so the text alone does not show that a button
// is disabled.
void SkinDisclaimerButton(CPngButtonEx* button, int pngId, COLORREF back)
{
    CColorManager* colors = GetColorManager();
    button->m_image.SetImage(pngId, 3, 1, QStringLiteral("png"));
    button->m_crText = colors->GetColor(CLR_BUTTON_TEXT);
    button->m_crDisabledText = colors->GetColor(CLR_BUTTON_TEXT);
    button->m_crBack = back;
    button->update();
}

QImage LoadDisclaimerBackground(int skin)
{
    const QString picture = skin == kDisclaimerSkinWhite
                                ? LoginPicturePath("mzsm-bk-white", QStringLiteral("mianzeshengming-white-bk.bmp"))
                                : LoginPicturePath("mzsm-bk", QStringLiteral("mianzeshengming-bk.bmp"));
    QImage background = paint::LoadImageFile(picture);
    // A failed load is logged and the null image still returned; paintEvent then fills the window
    // with a flat colour.
    if (background.isNull())
        WriteLog(2, "no disclaimer background %s.", qPrintable(picture));
    return background;
}

// --- CDlgLoginSM ---

CDlgLoginSM::CDlgLoginSM() : platform::MessageWindow<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    // Qt no longer clears the window before painting, so paintEvent has to cover the whole
    // rectangle in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDlgLoginSM::~CDlgLoginSM() = default;

// Language 2 is tested first because its page serves both skins. Otherwise language 1 selects the
// "tr" pages: skin 1 with language 1 gives Disclaimer_tr_white.html, skin 0 with language 0 gives
// Disclaimer.html.
QString CDlgLoginSM::PageName(int skin, int language)
{
    if (language == 2)
        return QStringLiteral("Disclaimer_en.html");
    if (skin == kDisclaimerSkinWhite)
        return language == 1 ? QStringLiteral("Disclaimer_tr_white.html") : QStringLiteral("Disclaimer_white.html");
    return language == 1 ? QStringLiteral("Disclaimer_tr.html") : QStringLiteral("Disclaimer.html");
}

void CDlgLoginSM::OnInitDialog()
{
    // The fonts are members because the controls are given pointers to them below; a local font
    // would leave those pointers dangling.
    m_buttonFont = DisclaimerFont(13, 700);
    m_checkFont = DisclaimerFont(12, 400);

    m_pPage = new CExplorer(this, kPageControlId);
    m_pAgree = new CPngButtonEx(this);
    // The controls start with an empty rectangle and get their place from LayoutControls.
    m_pAgree->Create(LoadLangString(33665), QRect(), this, kButtonId, kAgreeMessage);
    m_pAgree->m_pFont = &m_buttonFont;
    m_pDecline = new CPngButtonEx(this);
    m_pDecline->Create(LoadLangString(33666), QRect(), this, kButtonId, kDeclineMessage);
    m_pDecline->m_pFont = &m_buttonFont;
    m_pNoShowAgain = new CMySkinCheckBox(this);
    m_pNoShowAgain->Create(LoadTextRes(46183), QRect(), this, kCheckBoxId, kCheckBoxMessage);
    m_pNoShowAgain->m_pFont = &m_checkFont;
    m_pAgree->setFocus();

    setWindowTitle(LoadLangString(4637));
    SetDisclaimerIcon(this);
    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Qt holds back the resize event of a hidden window until it is shown, so the controls are
    // placed explicitly here.
    LayoutControls();
}

void CDlgLoginSM::SetTexts()
{
    setWindowTitle(LoadLangString(4637));
    m_pAgree->setWindowTitle(LoadLangString(33665));
    m_pDecline->setWindowTitle(LoadLangString(33666));
    m_pNoShowAgain->setWindowTitle(LoadTextRes(46183));
}

// Call it after OnInitDialog, since the control pointers are used unchecked. Skin and language are
// read anew each time, so a repeated call brings the window up to date after either has changed.
void CDlgLoginSM::ApplySkinAndPage()
{
    // The window outlives a language switch: its texts are those of now.
    SetTexts();
    const int skin = DisclaimerSkin();
    m_background = LoadDisclaimerBackground(skin);

    CColorManager* colors = GetColorManager();
    // The white skin loads its check box picture from a file named by the colour manager, the
    // other skins from a bitmap resource.
    const QImage checks = skin == kDisclaimerSkinWhite
                              ? paint::LoadImageFile(colors->GetSkinBitmapPath(kDisclaimerCheckBitmapKind))
                              : paint::LoadBitmapResource(kDisclaimerDarkCheckBitmap);
    m_pNoShowAgain->m_checkImages.Create(UncheckedFirstCheckImages(checks), 14, 14, paint::kKeyMagenta);
    m_pNoShowAgain->m_crTextColor = colors->GetColor(CLR_DISCLAIMER_TEXT);
    m_pNoShowAgain->m_crBackColor = colors->GetColor(CLR_NOTICE_BACK);
    m_pNoShowAgain->update();

    const COLORREF back = colors->GetColor(CLR_NOTICE_BACK);
    // The picture numbers run in opposite directions: agree and decline are 640 and 641 in the
    // white skin, but 645 and 644 otherwise.
    SkinDisclaimerButton(m_pAgree, skin == kDisclaimerSkinWhite ? 640 : 645, back);
    SkinDisclaimerButton(m_pDecline, skin == kDisclaimerSkinWhite ? 641 : 644, back);

    m_pPage->Navigate(CExplorer::PageUrl(PageName(skin, DisclaimerLanguage())));
    update();
}

bool CDlgLoginSM::IsNoShowAgainChecked() const { return m_pNoShowAgain && m_pNoShowAgain->m_nCheck != 0; }

// Before OnInitDialog has created the check box the request is dropped, not remembered.
void CDlgLoginSM::SetNoShowAgainChecked(bool checked)
{
    if (m_pNoShowAgain)
        SetCheckBoxState(m_pNoShowAgain, checked ? 1 : 0);
}

void CDlgLoginSM::OnAgree()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    // The choice and the time are saved before the main frame is tried, so they stay stored even
    // if it does not open.
    habit->SetDisclaimerNoShowAgain(IsNoShowAgainChecked());
    habit->SaveDisclaimerTime();
    // The window hides only once the main frame is up; on failure it stays, and the user can agree
    // again or decline.
    CMoranteApp* app = GetMoranteApp();
    if (app && app->ShowMainFrame())
        hide();
}

void CDlgLoginSM::OnCancel()
{
    // Peeks at the login dialog, so declining does not create one merely to clear its fields.
    if (CLoginWindows* windows = GetLoginWindows()) {
        if (CDlgLogin* login = windows->PeekLoginDlg())
            login->ResetAccountFields();
    }
    // Hiding first also matters to closeEvent, which ignores a close of a hidden window and so
    // does not run this handler again.
    hide();
    // The frame's close may destroy this window: it runs after this handler.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // The frame is looked up when the queued call runs, because it may have gone since the
            // call was queued.
            IMainFrameService* frame = GetAppServices().mainFrame;
            if (frame && frame->MainWindow())
                frame->RequestExit();
        },
        Qt::QueuedConnection);
}

platform::LRESULT CDlgLoginSM::OnWindowMessage(const platform::WindowMessage& m)
{
    // These are the message numbers handed to the two buttons in OnInitDialog; Enter and Escape
    // reach the same handlers through keyPressEvent.
    if (m.message == kAgreeMessage)
        OnAgree();
    else if (m.message == kDeclineMessage)
        OnCancel();
    return 0;
}

void CDlgLoginSM::LayoutControls()
{
    // A resize can arrive before OnInitDialog. The page stands for all four controls here, as they
    // are created together.
    if (!m_pPage)
        return;
    const int w = width(), h = height();
    // Margins are 32 at the sides, 65 above and 92 below. With a height of 500 the page spans 65
    // to 408, the check box starts at 412 and the buttons at 435. In a window too small for this
    // the page keeps its previous geometry.
    if (w >= 65 && h - 157 > 0)
        m_pPage->setGeometry(32, 65, w - 64, h - 157);
    m_pAgree->setGeometry(175, h - 65, 130, 28);
    m_pDecline->setGeometry(385, h - 65, 130, 28);
    m_pNoShowAgain->setGeometry(32, h - 88, w - 64, 18);
}

void CDlgLoginSM::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CDlgLoginSM::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull())
        p.drawImage(rect(), m_background);
    else
        p.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_NOTICE_BACK)));
    QFont title;
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.setPen(platform::ToQColor(GetColorManager()->GetColor(CLR_DISCLAIMER_TEXT)));
    // In the band above the page: at the page's own top it would lie under it.
    p.drawText(QRect(40, 28, width() - 80, 24), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               LoadLangString(33664));
}

// The window is frameless and has no title bar to drag, so m_mover is fed the mouse events to move
// it.
void CDlgLoginSM::mousePressEvent(QMouseEvent* event) { m_mover.Press(this, event); }

void CDlgLoginSM::mouseMoveEvent(QMouseEvent* event) { m_mover.Move(this, event); }

void CDlgLoginSM::mouseReleaseEvent(QMouseEvent*) { m_mover.Release(); }

void CDlgLoginSM::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        OnAgree();
    else if (event->key() == Qt::Key_Escape)
        OnCancel();
    else
        QWidget::keyPressEvent(event);
}

void CDlgLoginSM::closeEvent(QCloseEvent* event)
{
    // Hidden with nothing else on the screen would leave the user stranded.
    event->ignore();
    // After OnCancel has hidden the window, a further close must not queue a second exit request.
    if (isVisible())
        OnCancel();
}

// --- CDialogMZSM ---

CDialogMZSM::CDialogMZSM(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    m_buttonFont = DisclaimerFont(13, 700);
    setWindowTitle(LoadLangString(4637));
    SetDisclaimerIcon(this);
    resize(kWidth, kHeight);

    // Skin and language are read once, here; this dialog has no counterpart to ApplySkinAndPage.
    const int skin = DisclaimerSkin();
    m_pPage = new CExplorer(this, kPageControlId);
    m_pPage->setGeometry(0, 0, kPageWidth, kPageHeight);
    m_pPage->Navigate(CExplorer::PageUrl(PageName(skin, DisclaimerLanguage())));

    m_pButton = new CPngButtonEx(this);
    m_pButton->Create(LoadLangString(2061), QRect(), this, kButtonId, kCloseMessage);
    m_pButton->m_pFont = &m_buttonFont;
    SkinDisclaimerButton(m_pButton, skin == kDisclaimerSkinWhite ? 640 : 645,
                         GetColorManager()->GetColor(CLR_DISCLAIMER_BUTTON));
    m_pButton->setFocus();
    // Half the button's width of 100 is taken off the middle to centre it: in a window 600 wide it
    // spans 250 to 350. resizeEvent repeats this formula, so change both together.
    m_pButton->setGeometry(width() / 2 - 50, height() - 35, 100, 25);
    // The band around the button in the button's back colour.
    QPalette band = palette();
    band.setColor(QPalette::Window, platform::ToQColor(GetColorManager()->GetColor(CLR_DISCLAIMER_BUTTON)));
    setPalette(band);
    setAutoFillBackground(true);
}

CDialogMZSM::~CDialogMZSM() = default;

// Language 1 has its own pages; the other languages share the remaining one of each skin.
QString CDialogMZSM::PageName(int skin, int language)
{
    if (skin == kDisclaimerSkinWhite)
        return language == 1 ? QStringLiteral("Disclaimer_meg_tr_white.html") : QStringLiteral("Disclaimer_meg_white.html");
    return language == 1 ? QStringLiteral("Disclaimer_meg_tr.html") : QStringLiteral("Disclaimer_meg.html");
}

platform::LRESULT CDialogMZSM::OnWindowMessage(const platform::WindowMessage& m)
{
    // Accepting ends the exec loop in RunDisclaimerPageDialog.
    if (m.message == kCloseMessage)
        accept();
    return 0;
}

void CDialogMZSM::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_pButton)
        m_pButton->setGeometry(width() / 2 - 50, height() - 35, 100, 25);
}

// Blocks until the dialog is closed. The result is dropped, so it makes no difference to the
// caller how the user closed it.
void RunDisclaimerPageDialog(QWidget* parent)
{
    CDialogMZSM dialog(parent);
    dialog.exec();
}
