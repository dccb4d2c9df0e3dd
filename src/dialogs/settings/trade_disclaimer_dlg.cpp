/*
 * Asks the user to accept the trading disclaimer before going on, in a frameless modal dialog
 * around an HTML page. RunModal is the way in: it returns at once if the stored habit says the
 * user has agreed for good, and otherwise runs the dialog and reports whether it was accepted. The
 * buttons and the check box talk to the dialog through window messages, which OnWindowMessage
 * turns into OnOK or reject. The check box is read only in OnOK, so refusing never changes the
 * stored habit. The skin is fixed at construction, while a language change reloads the page.
 */
#include "dialogs/settings/trade_disclaimer_dlg.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/settings_window_rules.h"
#include "login/explorer.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "platform/paint/images.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMzsmSkinWhite = 1;
constexpr int kMzsmTextCaption = 4637;                       // language module
constexpr int kMzsmTextAgreeModule = 33665, kMzsmTextDisagree = 33666;  // language module
constexpr int kMzsmTextAgree = 60997, kMzsmTextFirstLine = 61000, kMzsmTextSecondLine = 61003, kMzsmTextNoShowAgain = 64105;

}  // namespace

CDlgTradeMZSM::CDlgTradeMZSM(QWidget* parent)
    : platform::MessageWindow<QDialog>(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("tradeDisclaimer"));
    setModal(true);
    // Qt no longer clears the background with this set, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every skin other than white is folded to 0, so a skin of 3 gets the same page and pictures
    // as 0.
    m_nSkin = GetColorManager()->m_nSkin == kMzsmSkinWhite ? kMzsmSkinWhite : 0;
    const bool white = m_nSkin == kMzsmSkinWhite;
    m_background = LoadDisclaimerBackground(m_nSkin);
    m_boldFont = DisclaimerFont(13, 700);
    m_titleFont = DisclaimerFont(14, 700);

    m_pPage = new CExplorer(this, kPageControlId);
    GetDisclaimerPage();

    m_pAgree = new CPngButtonEx(this);
    m_pAgree->Create(LoadLangString(kMzsmTextAgreeModule), QRect(), this, kAgreeId, kAgreeMessage);
    m_pAgree->setWindowTitle(LoadTextRes(kMzsmTextAgree));
    m_pAgree->setObjectName(QStringLiteral("agree"));
    m_pDisagree = new CPngButtonEx(this);
    m_pDisagree->Create(LoadLangString(kMzsmTextDisagree), QRect(), this, kDisagreeId, kDisagreeMessage);
    m_pDisagree->setObjectName(QStringLiteral("disagree"));
    // The buttons keep a pointer to the dialog's font and not a copy, so the font must be a member
    // and not a local.
    for (CPngButtonEx* b : {m_pAgree, m_pDisagree})
        b->m_pFont = &m_boldFont;
    CColorManager* colours = GetColorManager();
    SkinDisclaimerButton(m_pAgree, white ? 640 : 645, colours->GetColor(CLR_NOTICE_BACK));
    SkinDisclaimerButton(m_pDisagree, white ? 641 : 644, colours->GetColor(CLR_NOTICE_BACK));

    m_pNoShowAgain = new CMySkinCheckBox(this);
    m_pNoShowAgain->Create(LoadTextRes(kMzsmTextNoShowAgain), QRect(), this, kCheckBoxId, kCheckBoxMessage);
    m_pNoShowAgain->setObjectName(QStringLiteral("noShowAgain"));
    m_pNoShowAgain->m_pFont = &m_boldFont;
    m_pNoShowAgain->m_checkImages.Create(UncheckedFirstCheckImages(paint::LoadBitmapResource(white ? 636 : 635)), 14, 14,
                                         paint::kKeyMagenta);
    m_pNoShowAgain->m_crText = m_pNoShowAgain->m_crTextColor = colours->GetColor(CLR_DISCLAIMER_TEXT);
    m_pNoShowAgain->m_crBack = m_pNoShowAgain->m_crBackColor = colours->GetColor(CLR_NOTICE_BACK);
    // Gives Enter its meaning from the start: keyPressEvent accepts when this button has the
    // focus.
    m_pAgree->setFocus();

    // Paired with RemoveObserver in the destructor; without that, a language change after closing
    // would reach a destroyed dialog.
    GetLangPublic()->AddObserver(this);
    setWindowTitle(LoadLangString(kMzsmTextCaption));
    resize(kWidth, kHeight);
    // Needed although resizeEvent does the same, because Qt holds back the resize event of a
    // hidden widget until it is shown.
    LayoutControls();
}

CDlgTradeMZSM::~CDlgTradeMZSM() { GetLangPublic()->RemoveObserver(this); }

// Skin 1 with language 2 gives DisclaimerTrade_en_white.html, and skin 0 with language 0 gives
// DisclaimerTrade.html. Languages other than 1 and 2 use the name without a language part.
QString CDlgTradeMZSM::PageName(int skin, int language)
{
    const QString suffix = skin == kMzsmSkinWhite ? QStringLiteral("_white.html") : QStringLiteral(".html");
    if (language == 1)
        return QStringLiteral("DisclaimerTrade_tr") + suffix;
    if (language == 2)
        return QStringLiteral("DisclaimerTrade_en") + suffix;
    return QStringLiteral("DisclaimerTrade") + suffix;
}

void CDlgTradeMZSM::GetDisclaimerPage()
{
    // A missing page leaves the view as it is; the buttons still answer.
    m_pPage->Navigate(CExplorer::PageUrl(PageName(m_nSkin, GetLangPublic()->GetLanguage())));
}

void CDlgTradeMZSM::OnOK()
{
    // Written on each acceptance, ticked or not: agreeing with the box clear stores false, so
    // RunModal asks again next time.
    GetUserUsageHabit()->m_bTradeDisclaimerAgreed = m_pNoShowAgain->m_nCheck != 0;
    accept();
}

platform::LRESULT CDlgTradeMZSM::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kAgreeMessage:
        OnOK();
        return 0;
    case kDisagreeMessage:
        reject();
        return 0;
    // Nothing to do on a click, since OnOK reads the box when the dialog is accepted.
    case kCheckBoxMessage:
        return 1;
    case platform::msg::Notify:
        if (m.wParam == platform::notice::LanguageChanged) {
            GetDisclaimerPage();
            // A repaint is enough for the two painted lines, because paintEvent loads their text
            // each time.
            update();
        }
        return 1;
    default:
        return 0;
    }
}

void CDlgTradeMZSM::LayoutControls()
{
    // A resize can arrive before the constructor has made the controls.
    if (!m_pPage)
        return;
    const int w = width(), h = height();
    // The page keeps 32 pixels free on each side, 85 above and 92 below (177 in all). At a height
    // of 400 it is 223 high and ends at 308, while the buttons run from 335 to 363. In a window
    // too small for that, the page keeps its previous geometry.
    if (w - 64 > 0 && h - 177 > 0)
        m_pPage->setGeometry(32, 85, w - 64, h - 177);
    m_pAgree->setGeometry(295, h - 65, 120, 28);
    m_pDisagree->setGeometry(445, h - 65, 120, 28);
    m_pNoShowAgain->setGeometry(45, h - 65, 240, 28);
}

void CDlgTradeMZSM::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CDlgTradeMZSM::showEvent(QShowEvent* event)
{
    CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}

void CDlgTradeMZSM::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    CColorManager* colours = GetColorManager();
    if (!m_background.isNull())
        p.drawImage(rect(), m_background);
    else
        p.fillRect(rect(), platform::ToQColor(colours->GetColor(CLR_NOTICE_BACK)));
    p.setFont(m_titleFont);
    p.setPen(platform::ToQColor(colours->GetColor(CLR_DISCLAIMER_TEXT)));
    for (const auto& [id, at] : {std::pair{kMzsmTextFirstLine, QPoint(40, 65)}, std::pair{kMzsmTextSecondLine, QPoint(40, 257)}}) {
        const QString text = LoadTextRes(id);
        const QRect extent = p.fontMetrics().boundingRect(text);
        // Drawing into a rectangle aligned to the top makes each point the upper left corner of
        // its text and not the baseline.
        p.drawText(QRect(at, extent.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

// With no title bar to drag, the dialog is moved by its own surface: a press starts the drag,
// moves follow it and the release ends it.
void CDlgTradeMZSM::mousePressEvent(QMouseEvent* event) { m_mover.Press(this, event); }

void CDlgTradeMZSM::mouseMoveEvent(QMouseEvent* event) { m_mover.Move(this, event); }

void CDlgTradeMZSM::mouseReleaseEvent(QMouseEvent*) { m_mover.Release(); }

void CDlgTradeMZSM::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter accepts only from the agree button or with no focus at all. With the focus on another
    // control it goes on to QDialog, so that Enter on the disagree button is not taken as consent.
    if (enter && (!focusWidget() || focusWidget() == m_pAgree)) {
        OnOK();
        return;
    }
    // Escape rejects, as QDialog does; the agreement stays.
    QDialog::keyPressEvent(event);
}

bool TradeDisclaimerDialogImpl::RunModal()
{
    if (GetUserUsageHabit()->m_bTradeDisclaimerAgreed)
        return true;
    // With no active window the main frame becomes the owner, and if that service is missing too,
    // the dialog runs without one.
    QWidget* owner = QApplication::activeWindow();
    if (!owner) {
        if (IMainFrameService* frame = GetAppServices().mainFrame)
            owner = frame->MainWindow();
    }
    CDlgTradeMZSM dialog(owner);
    // Disagree and Escape both end in a rejection, so callers get false for either.
    return dialog.exec() == QDialog::Accepted;
}
