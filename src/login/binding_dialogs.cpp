/*
 * Shows the dialogs that bind a real or a demo account with a password and reports the outcome to
 * their opener. An OK click leads to StartBinding, which names the dialog as receiver; the answer
 * returns as a window message that OnWindowMessage gives to OnBindingResult. A failure is shown
 * and the dialog stays open. A success may start a second binding, for the demo account; otherwise
 * ForwardAndAccept posts a switch request and closes the dialog. An opener sets accounts and
 * situation first, then calls OnInitDialog, then exec, as the CRealDemoLogic functions at the end
 * do.
 */
#include "login/binding_dialogs.h"

#include "app/color/color_manager.h"
#include "app/gui/morante_app.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "login/config_centre_answers.h"
#include "login/config_centre_request.h"
#include "login/real_demo_logic.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "trade/hub/account_switch_request.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// The numbers belong to two loaders: those marked as module texts are read with LoadLangString,
// the others with LoadTextRes.
constexpr int kBindTextTitle = 64630;
constexpr int kBindTextOk = 23711;      // module texts, as every skinned dialog's buttons
constexpr int kBindTextCancel = 23714;
constexpr int kBindTextChooseDemo = 64639;
constexpr int kBindTextRealAndDemo = 64642;
constexpr int kBindTextReal = 64696;
constexpr int kBindTextDemo = 64693;
constexpr int kBindTextEmptyPassword = 4156;  // module text
constexpr int kBindTextFailed = 64657;
// The radio pictures in the button's state order: unchecked, checked, and the two locked looks.
constexpr int kAccountButtonPictures[] = {463, 464, 461, 462};
constexpr int kAccountButtonWidth = 130;
constexpr int kAccountRowHeight = 30;
constexpr int kAccountListTop = 50;

// The function-local static is built at the first call and starts empty, which makes StartBinding
// use CRealDemoLogic.
BindingStarter& BindingStarterHook()
{
    static BindingStarter starter;
    return starter;
}

QString BindTextOf(const std::string& s) { return QString::fromStdString(s); }

// Gives null when the message has no payload or one of another type, so callers need a general
// text to fall back on. The record belongs to the message and is not to be kept.
const BindCustomerResult* BindRecordOf(const platform::WindowMessage& m)
{
    return dynamic_cast<const BindCustomerResult*>(m.payload);
}

// The switch request a binding result stands for: a forwarded request as it
// came, the service's record with its own fields.
std::unique_ptr<SwitchLoginRequest> SwitchRequestOf(const platform::WindowMessage& m)
{
    // This case arises when CDlgConfirmPwd reports to CDLgBindDemoAccount, which passes the
    // request on to its own opener. It is copied because the payload stays with the message.
    if (const auto* forwarded = dynamic_cast<const SwitchLoginRequest*>(m.payload))
        return std::make_unique<SwitchLoginRequest>(*forwarded);
    const BindCustomerResult* r = BindRecordOf(m);
    if (!r)
        return nullptr;
    auto request = std::make_unique<SwitchLoginRequest>();
    request->real = r->isReal ? 1 : 0;
    request->account = BindTextOf(r->customerNumber);
    request->password = BindTextOf(r->password);
    request->phone = BindTextOf(r->mobilePhone);
    request->uuid = BindTextOf(r->uuid);
    return request;
}

// Null when no window of the application is active; the dialog then has no owner and OnInitDialog
// does not centre it.
QWidget* BindingDialogParent()
{
    return QApplication::activeWindow();
}

// The scrolling list's body: the account buttons notify their parent, which
// hands the message on to the dialog.
class BindDemoAccountListBody : public platform::MessageWindow<QWidget> {
public:
    explicit BindDemoAccountListBody(QObject* dialog) : m_dialog(dialog) {}

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        return platform::SendWindowMessage(m_dialog, m.message, m.wParam, m.lParam, m.payload);
    }

private:
    // Not owned: the dialog is an ancestor of this widget and deletes it.
    QObject* m_dialog;
};

}  // namespace

// Setting an empty starter puts StartBinding back on CRealDemoLogic.
void SetBindingStarterForTesting(BindingStarter starter)
{
    BindingStarterHook() = std::move(starter);
}

// The result codes at which CDlgConfirmPwd begins with the real account even if m_bBindReal is
// false. When the real account is the one to report, the demo binding follows only for 4103 and
// 4110, so 4102 is handled differently there.
bool BindsRealFirst(int situation)
{
    return situation == 4102 || situation == 4103 || situation == 4110;
}

// ---------------------------------------------------------------- common

CBindingDialog::CBindingDialog(QWidget* parent, QObject* forwardTo, bool withPasswordEdit)
    : platform::MessageWindow<QDialog>(parent), m_forwardTo(forwardTo)
{
    m_font = paint::MakeFont(QStringLiteral("宋体"), 12);
    setFont(m_font);
    if (withPasswordEdit) {
        m_pPassword = new CSkinEdit(this);
        m_pPassword->setEchoMode(QLineEdit::Password);
        m_pPassword->setMaxLength(kMaxPasswordLength);
        m_pPassword->setFont(m_font);
        // An error refers to the password that was sent, so it disappears as soon as the user
        // changes the text.
        connect(m_pPassword, &QLineEdit::textChanged, this, [this] { SetErrorText(QString()); });
    }
}

CBindingDialog::~CBindingDialog() = default;

void CBindingDialog::SetPromptText(const QString& prompt)
{
    m_strPrompt = prompt;
    update();
}

// Not part of the constructor, because InitialSize and LayoutExtra are overridden in a derived
// class and a base constructor would not reach the overrides. The accounts must be set before, as
// the demo dialog's height depends on their number.
void CBindingDialog::OnInitDialog()
{
    setWindowTitle(LoadTextRes(kBindTextTitle));
    m_pOk = new CPngButtonEx(this);
    // Created with an empty rectangle; LayoutControls places it. A click comes back to this dialog
    // as kOkMessage, and the other button's as kCancelMessage.
    m_pOk->Create(LoadLangString(kBindTextOk), QRect(), this, kOkButtonId, kOkMessage);
    m_pCancel = new CPngButtonEx(this);
    m_pCancel->Create(LoadLangString(kBindTextCancel), QRect(), this, kCancelButtonId, kCancelMessage);
    ApplyPngButtonSkin(&m_font, m_pOk);
    ApplyPngButtonSkin(&m_font, m_pCancel);
    m_strError.clear();
    const QSize size = InitialSize();
    setFixedSize(size);
    // A hidden widget gets its resize event only when it is shown, so the controls are placed
    // directly here.
    LayoutControls();
    // Centres on the owner: with its centre at (500, 400) and a dialog of 300 by 200, the top left
    // corner goes to (350, 300).
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    if (m_pPassword) {
        // The edit in the skin's colours, not the desktop's.
        CColorManager* colors = GetColorManager();
        QPalette palette = m_pPassword->palette();
        palette.setColor(QPalette::Base, platform::ToQColor(colors->GetColor(CLR_DIALOG_PANEL)));
        palette.setColor(QPalette::Text, platform::ToQColor(colors->GetColor(CLR_DIALOG_TEXT)));
        m_pPassword->setPalette(palette);
        m_pPassword->setFocus();
    }
}

// Trimmed, so a password of nothing but spaces counts as empty and the OK handlers refuse it. A
// dialog without the edit gets an empty string.
QString CBindingDialog::TypedPassword() const
{
    return m_pPassword ? m_pPassword->text().trimmed() : QString();
}

// Passing this makes the dialog the receiver of the kBindRealResult or kBindDemoResult message
// that OnWindowMessage waits for. The condition is false for an empty starter, and the real logic
// then does the work.
void CBindingDialog::StartBinding(const QString& number, const QString& password, bool real)
{
    if (const BindingStarter& starter = BindingStarterHook())
        starter(number, password, real, this);
    else
        CRealDemoLogic::Instance().StartBinding(number, password, real, this);
}

void CBindingDialog::SetErrorText(const QString& text)
{
    if (text == m_strError)
        return;
    m_strError = text;
    // The same area in which paintEvent draws the error: 20 + 270 = 290 and 120 + 26 = 146. The
    // two must change together, or part of an old text stays on the screen.
    update(QRect(20, 120, 270, 26));
}

void CBindingDialog::ShowBindError(const platform::WindowMessage& m)
{
    const BindCustomerResult* r = BindRecordOf(m);
    // The error text first: selecting the password does not change it.
    const QString text = r ? FormatBindError(BindTextOf(r->errorCode), BindTextOf(r->errorMessage)) : LoadTextRes(kBindTextFailed);
    // The rejected password is selected so that typing replaces it. The edit's signals are blocked
    // meanwhile because its textChanged handler clears the error, and the new error is set last.
    if (m_pPassword) {
        const QSignalBlocker quiet(m_pPassword);
        m_pPassword->selectAll();
        m_pPassword->setFocus();
    }
    SetErrorText(text);
}

// The message is posted, so the opener handles it later from the event loop and not inside this
// call. It therefore carries its own copy, as the caller's request is gone by then. Without a
// request or a receiver the dialog just closes as accepted.
void CBindingDialog::ForwardAndAccept(uint32_t message, const SwitchLoginRequest* request)
{
    if (request && m_forwardTo)
        platform::PostWindowMessage(m_forwardTo.data(), message, 0, 0, std::make_unique<SwitchLoginRequest>(*request));
    accept();
}

// Both kinds of result go to the same handler, which tells them apart by m.message. Messages not
// known here go to OnOtherMessage, through which the demo dialog gets the clicks on its account
// buttons.
platform::LRESULT CBindingDialog::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage:
        OnOkButton();
        return 1;
    case kCancelMessage:
        reject();
        return 1;
    case realdemo::kBindRealResult:
    case realdemo::kBindDemoResult:
        OnBindingResult(m);
        return 1;
    default:
        return OnOtherMessage(m);
    }
}

void CBindingDialog::paintEvent(QPaintEvent*)
{
    CColorManager* colors = GetColorManager();
    QPainter p(this);
    paint::Dc dc(&p);
    dc.FillSolidRect(paint::Rect(0, 0, width(), height()), colors->GetColor(CLR_DIALOG_BACK));
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(m_font);
    dc.SetTextColor(colors->GetColor(CLR_DIALOG_TEXT));
    DrawWrappedText(&dc, m_strPrompt, paint::Rect(20, 15, width() - 20, 85));
    if (!m_strError.isEmpty()) {
        dc.SetTextColor(RGB(255, 0, 0));
        dc.DrawText(m_strError, paint::Rect(20, 120, 290, 146),
                    paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_NOPREFIX | paint::DT_END_ELLIPSIS);
    }
}

void CBindingDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Can run from resizeEvent before OnInitDialog has made the buttons, hence the null tests. The
// buttons keep to the lower edge: at a height of 220 they start at 175.
void CBindingDialog::LayoutControls()
{
    const int w = width(), h = height();
    if (m_pOk)
        m_pOk->setGeometry(40, h - 45, 95, 28);
    if (m_pCancel)
        m_pCancel->setGeometry(165, h - 45, 95, 28);
    if (m_pPassword)
        m_pPassword->setGeometry(20, 80, w - 40, 30);
    LayoutExtra(w, h);
}

// QDialog's own handler would look for a default button to press on Enter, so Enter does not reach
// it. Escape has the effect of the cancel button.
void CBindingDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();  // neither binds nor closes
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- CDlgConfirmPwd

CDlgConfirmPwd::CDlgConfirmPwd(QWidget* parent, QObject* forwardTo) : CBindingDialog(parent, forwardTo, true) {}

// The account numbers are put into the text at once, so SetRealAccount and SetDemoAccount must be
// called before. An unknown kind leaves the prompt as it was.
void CDlgConfirmPwd::SetPromptKind(int kind)
{
    switch (kind) {
    case 0: SetPromptText(FormatLangText(LoadTextRes(kBindTextRealAndDemo), {m_strReal, m_strDemo})); break;
    case 1: SetPromptText(FormatLangText(LoadTextRes(kBindTextReal), {m_strReal})); break;
    case 2: SetPromptText(FormatLangText(LoadTextRes(kBindTextDemo), {m_strDemo})); break;
    default: break;
    }
}

void CDlgConfirmPwd::OnOkButton()
{
    const QString password = TypedPassword();
    if (password.isEmpty()) {
        SetErrorText(LoadLangString(kBindTextEmptyPassword));
        return;
    }
    SetErrorText(QString());
    // Kept for the demo binding that may follow: the user can change the edit while the first
    // answer is awaited.
    m_strSentPassword = password;
    // The demo account goes first only if m_bBindReal is false and the code is not one of
    // BindsRealFirst. With m_bBindReal false and code 4102 the real account is still bound first.
    if (!m_bBindReal && !BindsRealFirst(m_nSituation))
        StartBinding(m_strDemo, password, false);
    else
        StartBinding(m_strReal, password, true);
}

void CDlgConfirmPwd::OnBindingResult(const platform::WindowMessage& m)
{
    // A wParam of 0 means that the binding succeeded.
    if (m.wParam != 0) {
        ShowBindError(m);
        return;
    }
    // Decides if the demo account is bound after the real one. With 4103 or 4110 it is in both
    // cases; with 4102 only when the demo account is to be reported.
    const bool chain = m_bReportReal ? (m_nSituation == 4103 || m_nSituation == 4110) : BindsRealFirst(m_nSituation);
    // Only a real result can continue the chain, so the demo result that follows goes on to the
    // report below and does not start another binding.
    if (m.message == realdemo::kBindRealResult && chain) {
        StartBinding(m_strDemo, m_strSentPassword, false);
        return;
    }
    std::unique_ptr<SwitchLoginRequest> request = SwitchRequestOf(m);
    if (request) {
        // The account reported is the one the opener asked for, not the one bound last: after a
        // chain the answer describes the demo account even when m_bReportReal is set. The other
        // fields stay as the answer gave them.
        request->account = m_bReportReal ? m_strReal : m_strDemo;
        request->real = m_bReportReal ? 1 : 0;
    }
    ForwardAndAccept(m.message, request.get());
}

// ---------------------------------------------------------------- CDlgBindRealAccount

CDlgBindRealAccount::CDlgBindRealAccount(QWidget* parent, QObject* forwardTo)
    : CBindingDialog(parent, forwardTo, true)
{}

// Uses m_strReal as it is now, so SetRealAccount comes first.
void CDlgBindRealAccount::SetPrompt()
{
    SetPromptText(FormatLangText(LoadTextRes(kBindTextReal), {m_strReal}));
}

void CDlgBindRealAccount::OnOkButton()
{
    SetErrorText(QString());
    const QString password = TypedPassword();
    if (password.isEmpty()) {
        SetErrorText(LoadLangString(kBindTextEmptyPassword));
        return;
    }
    m_strSentPassword = password;
    StartBinding(m_strReal, password, true);
}

void CDlgBindRealAccount::OnBindingResult(const platform::WindowMessage& m)
{
    if (m.wParam != 0) {
        ShowBindError(m);
        return;
    }
    // For these two codes the real binding is only the first step. The demo result that follows
    // fails the message test and falls through to the report.
    if (m.message == realdemo::kBindRealResult && (m_nSituation == 4103 || m_nSituation == 4110)) {
        StartBinding(m_strDemo, TypedPassword(), false);
        return;
    }
    // What was bound for the opener is the real account, also after the
    // demo binding that followed it.
    std::unique_ptr<SwitchLoginRequest> request = SwitchRequestOf(m);
    if (request) {
        request->real = 1;
        request->account = m_strReal;
        request->password = m_strSentPassword;
    }
    // Sent as the real result even when the last answer was the demo one, to match the account put
    // into the request above.
    ForwardAndAccept(realdemo::kBindRealResult, request.get());
}

// ---------------------------------------------------------------- CDLgBindDemoAccount

CDLgBindDemoAccount::CDLgBindDemoAccount(QWidget* parent, QObject* forwardTo)
    : CBindingDialog(parent, forwardTo, false)
{}

void CDLgBindDemoAccount::SetAccounts(const std::vector<CustomerAccountInfo>& accounts)
{
    // Accounts beyond kMaxAccounts are dropped. The order is kept because a button's index is also
    // the index of its account.
    m_accounts.assign(accounts.begin(), accounts.begin() + std::min<size_t>(accounts.size(), kMaxAccounts));
    CreateAccountButtons();
}

void CDLgBindDemoAccount::SetAccounts(const std::list<CustomerAccountInfo>& accounts)
{
    SetAccounts(std::vector<CustomerAccountInfo>(accounts.begin(), accounts.end()));
}

// Grows only up to kVisibleAccounts rows; beyond that the list scrolls. The 130 are 50 above the
// list and 80 below it, so two rows give 30 * 2 + 130 = 190.
QSize CDLgBindDemoAccount::InitialSize() const
{
    const int rows = std::min(AccountCount(), kVisibleAccounts);
    return {350, kAccountRowHeight * rows + 130};
}

void CDLgBindDemoAccount::CreateAccountButtons()
{
    // May run again for a new set of accounts. The buttons go before the list: they can be
    // children of its body, and deleting the list first would destroy them and leave this loop
    // with dangling pointers. The body is deleted along with the list, so its pointer is only
    // reset.
    for (CMySkinRadioButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    delete m_pList;
    m_pList = nullptr;
    m_pListBody = nullptr;
    SetPromptText(LoadTextRes(kBindTextChooseDemo));
    if (m_accounts.empty())
        return;

    const COLORREF back = GetColorManager()->GetColor(CLR_DIALOG_BACK);
    QWidget* holder = this;
    // Only a set that does not fit gets a scroll area; its body then becomes the parent of the
    // buttons in place of the dialog.
    if (AccountCount() > kVisibleAccounts) {
        m_pList = new QScrollArea(this);
        m_pList->setFrameShape(QFrame::NoFrame);
        m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pListBody = new BindDemoAccountListBody(this);
        m_pListBody->setAutoFillBackground(true);
        QPalette palette = m_pListBody->palette();
        palette.setColor(QPalette::Window, platform::ToQColor(back));
        m_pListBody->setPalette(palette);
        m_pList->viewport()->setPalette(palette);
        // The scroll area takes ownership of the body here.
        m_pList->setWidget(m_pListBody);
        holder = m_pListBody;
    }
    QImage pictures[4];
    for (int s = 0; s < 4; ++s)
        pictures[s] = paint::LoadPngResource(kAccountButtonPictures[s]);
    const COLORREF text = GetColorManager()->GetColor(CLR_DIALOG_TEXT);
    for (int i = 0; i < AccountCount(); ++i) {
        auto* button = new CMySkinRadioButton(holder);
        // Button i sends kFirstAccountMessage + i, from which OnOtherMessage gets the index back
        // by subtraction. The empty position is replaced in LayoutExtra.
        button->Create(m_accounts[static_cast<size_t>(i)].account, QRect(0, 0, kAccountButtonWidth, kAccountRowHeight),
                       holder, kFirstAccountId + i, kFirstAccountMessage + static_cast<uint32_t>(i));
        for (int s = 0; s < 4; ++s)
            button->m_stateImages[static_cast<size_t>(s)] = pictures[s];
        button->m_crBack = back;
        button->m_crText = text;
        button->m_crDisabledText = RGB(255, 255, 255);
        // A pointer and not a copy, so the font must live as long as the button does.
        button->m_pFont = &DialogFont();
        m_buttons.push_back(button);
    }
    // Before OnInitDialog there is no OK button yet, and that function does the layout itself.
    // Later calls must place the new buttons here.
    if (OkButton())
        LayoutControls();
}

void CDLgBindDemoAccount::LayoutExtra(int width, int height)
{
    (void)height;
    // With a list, positions are relative to its body: rows start at 0 and the scroll bar's width
    // is taken off before centring. With a width of 350 and a bar of 16, x is (350 - 16 - 130) / 2
    // = 102. Without a list it is (350 - 130) / 2 = 110 and rows start at kAccountListTop.
    if (m_pList) {
        const int listWidth = width;
        const int bar = m_pList->verticalScrollBar()->sizeHint().width();
        m_pList->setGeometry(0, kAccountListTop, listWidth, kAccountRowHeight * kVisibleAccounts);
        m_pListBody->resize(listWidth - bar, kAccountRowHeight * AccountCount());
        for (size_t i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->move((listWidth - bar - kAccountButtonWidth) / 2, kAccountRowHeight * static_cast<int>(i));
        return;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->move((width - kAccountButtonWidth) / 2, kAccountListTop + kAccountRowHeight * static_cast<int>(i));
}

CMySkinRadioButton* CDLgBindDemoAccount::AccountButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<size_t>(index)] : nullptr;
}

// Relies on m_buttons and m_accounts having the same order. Empty when nothing is checked, which
// OnOkButton takes as nothing to do.
QString CDLgBindDemoAccount::ChosenAccount() const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->IsChecked())
            return m_accounts[i].account;
    return {};
}

// Keeps at most one account checked, by hand: the chosen button is set and the others are cleared.
// An index outside the list changes nothing.
void CDLgBindDemoAccount::OnSelectAccount(int index)
{
    CMySkinRadioButton* chosen = AccountButton(index);
    if (!chosen)
        return;
    chosen->SetCheck(true);
    for (CMySkinRadioButton* b : m_buttons)
        if (b != chosen)
            b->SetCheck(false);  // its hover look stays
}

platform::LRESULT CDLgBindDemoAccount::OnOtherMessage(const platform::WindowMessage& m)
{
    // The upper bound follows the current number of accounts: with three of them, the first
    // message and the two after it are taken. Others return 0 as not handled.
    if (m.message >= kFirstAccountMessage && m.message < kFirstAccountMessage + static_cast<uint32_t>(AccountCount())) {
        OnSelectAccount(static_cast<int>(m.message - kFirstAccountMessage));
        return 1;
    }
    return 0;
}

void CDLgBindDemoAccount::OnOkButton()
{
    const QString chosen = ChosenAccount();
    if (chosen.isEmpty())
        return;
    // This dialog, not its opener, is the receiver of the confirmation's report. The result of
    // exec is not needed, since a success arrives as a posted message in OnBindingResult, which
    // then closes this dialog too.
    CDlgConfirmPwd confirm(this, this);
    confirm.SetSituation(m_nSituation);
    confirm.SetRealAccount(m_strReal);
    confirm.SetDemoAccount(chosen);
    confirm.SetBindReal(BindsRealFirst(m_nSituation));
    // The demo account is the one to report, whichever is bound first.
    confirm.SetReportReal(false);
    confirm.SetPromptKind(2);
    confirm.OnInitDialog();
    confirm.exec();
}

void CDLgBindDemoAccount::OnBindingResult(const platform::WindowMessage& m)
{
    if (m.wParam != 0) {
        const BindCustomerResult* r = BindRecordOf(m);
        ShowMessageBox(r ? BindTextOf(r->errorMessage) + BindTextOf(r->errorCode) : LoadTextRes(kBindTextFailed), 0, this);
        return;
    }
    // The confirmation opened above ends with a demo result: for the codes of BindsRealFirst the
    // demo binding follows the real one, and for others it is the only one. A successful result of
    // another kind leaves the dialog open.
    if (m.message == realdemo::kBindDemoResult) {
        const std::unique_ptr<SwitchLoginRequest> request = SwitchRequestOf(m);
        ForwardAndAccept(realdemo::kBindDemoResult, request.get());
    }
}

// ---------------------------------------------------------------- the hub's entries

int CRealDemoLogic::RunConfirmPassword(const ConfirmPasswordRequest& request)
{
    CDlgConfirmPwd dialog(BindingDialogParent(), request.forwardTo.data());
    dialog.SetRealAccount(request.realAccount);
    dialog.SetDemoAccount(request.demoAccount);
    dialog.SetSituation(request.resultCode);
    // Direction 0 is the switch to the real account; it decides both which account is bound first
    // and which one is reported.
    const bool toReal = request.direction == 0;
    dialog.SetBindReal(toReal);
    dialog.SetReportReal(toReal);
    // The request brings its finished prompt, so SetPromptKind is not used here.
    dialog.SetPromptText(request.prompt);
    dialog.OnInitDialog();
    WriteLog(1, "[realdemo] confirm password: direction=%d, code=%d", request.direction, request.resultCode);
    // exec blocks until the dialog is closed, and 1 stands for accepted. The switch request itself
    // goes to forwardTo as a message.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void CRealDemoLogic::RunBindDemoAccount(const std::vector<CustomerAccountInfo>& entries, const QString& loginAccount,
                                        int resultCode, QObject* forwardTo)
{
    CDLgBindDemoAccount dialog(BindingDialogParent(), forwardTo);
    dialog.SetSituation(resultCode);
    dialog.SetRealAccount(loginAccount);
    // Must come before OnInitDialog, which takes the dialog's height from the number of accounts.
    dialog.SetAccounts(entries);
    dialog.OnInitDialog();
    dialog.exec();
}

void CRealDemoLogic::RunBindRealAccount(const QString& account, const QString& password,
                                        const CustomerAccountInfo& firstEntry, const QString& loginAccount,
                                        int resultCode, QObject* forwardTo)
{
    // The dialog asks for the real account's own password: the hub's is not used.
    (void)password, (void)firstEntry;
    CDlgBindRealAccount dialog(BindingDialogParent(), forwardTo);
    dialog.SetSituation(resultCode);
    dialog.SetRealAccount(account);
    // The login account is the demo side here; it is used only if the result code asks for a
    // second binding.
    dialog.SetDemoAccount(loginAccount);
    dialog.SetPrompt();
    dialog.OnInitDialog();
    dialog.exec();
}
