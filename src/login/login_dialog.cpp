/*
 * Runs the frameless login window in two looks, classic and new. OnInitDialog creates the
 * children, places them by the region table, fills the account list and starts the update check.
 * After that, Qt signals, the event filter and posted messages drive the handlers, which keep
 * m_strAccount, m_strPassword and m_bRemember in step with the widgets. Layout, hit testing and
 * repainting share m_regions, so it must be rebuilt before children are placed. Enter, the login
 * button and the guest link all end in OnLoginClick, and ShowProgress locks the inputs while an
 * attempt runs.
 */
#include "login/login_dialog.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/controls/new_combo_box.h"
#include "login/network_settings_dialog.h"
#include "login/real_demo_logic.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "platform/paint/fonts.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/pop_menu_wnd.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/controls/skin_image.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
using platform::WM_USER;

// Classic-style exit button, beside the login button.
const QRect kClassicExitRect(444, 215, 62, 32);
// Sizes used when the background picture is missing.
const QSize kClassicSize(516, 320);
const QSize kNewStyleSize(654, 400);

QString ImageFile(const QString& name) { return platform::InstallPath(QStringLiteral("img/") + name); }
QString SkinBitmap(int id) { return platform::InstallPath(QStringLiteral("res/img/skin/%1.png").arg(id)); }

// Typed or pasted text with a control character is refused whole.
QValidator* NoControlCharacters(QObject* parent)
{
    // The star also admits the empty text, so a field can still be cleared.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x00-\\x1f\\x7f]*")), parent);
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
}  // namespace

// Read from the configuration on every call. An empty result means there is no guest account, so
// callers must test for that before comparing names.
QString GuestAccountNumber()
{
    return GetClientConfig()->ReadString(QStringLiteral("guest"), QStringLiteral("account")).trimmed();
}

// Not trimmed, unlike the account number, as blanks can belong to a password.
QString GuestPassword() { return GetClientConfig()->ReadString(QStringLiteral("guest"), QStringLiteral("password")); }

// The flag lives in two places, and both are set here so they agree. The application object may be
// missing; the state object is used without a test.
void SetGuestLogin(bool on)
{
    if (CMoranteApp* app = GetMoranteApp())
        app->m_bGuestLogin = on ? 1 : 0;
    GetState()->m_bGuestLogin = on ? 1 : 0;
}

// Newest first, and the stable sort keeps the stored order of equal times: 5, 9, 9 becomes 9, 9, 5
// with the two nines in their old order. Times are compared as unsigned, so a negative one counts
// as very large and comes first.
void SortAccountsByLastTime(std::vector<AccountRecord>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const AccountRecord& a, const AccountRecord& b) {
        return static_cast<uint64_t>(a.lastTime) > static_cast<uint64_t>(b.lastTime);
    });
}

QString LoginPicturePath(const char* picKey, const QString& defaultFile)
{
    const QString value = GetClientConfig()->ReadString(QStringLiteral("PIC"), QString::fromLatin1(picKey)).trimmed();
    // Only a bare file name is taken from the configuration. "skins/a.png" holds a separator, so
    // the default file is used instead.
    const bool refused = value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')) ||
                         value.contains(QStringLiteral(".."));
    return ImageFile(value.isEmpty() || refused ? defaultFile : value);
}

CDlgLogin::CDlgLogin(LoginDialogStyle style)
    : platform::MessageWindow<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    // Must be settled before LoadPictures, which loads a different set for each look. The
    // configuration is asked only when the caller left the choice to it.
    m_bNewStyle = style == LoginDialogStyle::New ||
                  (style == LoginDialogStyle::FromConfig && GetClientConfig()->IsNewLoginBackground());
    m_bOnlySimplified = GetClientConfig()->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("onlychsimple"), 0) != 0;
    m_nLangIndex = m_bOnlySimplified ? 0 : GetLangPublic()->GetLanguage();
    // The index also picks one of three flags, so a value outside 0 to 2 falls back to 0.
    if (m_nLangIndex < 0 || m_nLangIndex > 2)
        m_nLangIndex = 0;
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    LoadPictures();
    m_fontTitle28 = paint::MakeFont(QStringLiteral("微软雅黑"), 28, 700);
    m_fontArial22 = paint::MakeFont(QStringLiteral("Arial"), 22, 700);
    m_fontSong14 = paint::MakeFont(QStringLiteral("宋体"), 14);
    m_fontSong13 = paint::MakeFont(QStringLiteral("宋体"), 13);
    m_fontSong12 = paint::MakeFont(QStringLiteral("宋体"), 12);
    m_fontYaHei13 = paint::MakeFont(QStringLiteral("微软雅黑"), 13);
    m_fontYaHei14 = paint::MakeFont(QStringLiteral("微软雅黑"), 14);
}

CDlgLogin::~CDlgLogin()
{
    if (CLangPublic* lang = PeekLangPublic())
        lang->RemoveObserver(this);
    // Members are destroyed only after this body, so the progress object can still name its window
    // here. If no window was ever created, the delete of null does nothing.
    if (m_pProgress) {
        m_pProgress->Release();
        delete m_pProgress->Window();
    }
}

// A file that cannot be loaded leaves a null QImage, which later code tests with isNull(). The
// classic pictures can be renamed in the PIC section; those of the new look have fixed names.
void CDlgLogin::LoadPictures()
{
    const auto load = [](const QString& path) { return QImage(path); };
    if (m_bNewStyle) {
        m_background = load(ImageFile(QStringLiteral("new_login_bk.png")));
        m_labelAccount = load(ImageFile(QStringLiteral("lable-account.png")));
        m_labelPassword = load(ImageFile(QStringLiteral("lable-pwd.png")));
        m_checkbox = load(ImageFile(QStringLiteral("checkbox.png")));
        m_passwordBack = load(ImageFile(QStringLiteral("pwd-edit-bk.png")));
        m_passwordBackDisabled = load(ImageFile(QStringLiteral("pwd-edit-bk-disable.png")));
        m_comboBack = load(ImageFile(QStringLiteral("cmb-bk.png")));
        m_comboBackDisabled = load(ImageFile(QStringLiteral("cmb-bk-disable.png")));
    } else {
        m_background = load(LoginPicturePath("login-bk", QStringLiteral("login_bk.png")));
        m_minimise = load(LoginPicturePath("login-min", QStringLiteral("login_min.png")));
        m_close = load(LoginPicturePath("login-close", QStringLiteral("login_close.png")));
        m_network = load(LoginPicturePath("login-net", QStringLiteral("login_net.png")));
        m_exitStrip = load(LoginPicturePath("login-btn", QStringLiteral("login_btn.png")));
        m_langButton = load(ImageFile(QStringLiteral("login-lang.png")));
    }
    // The array index is the language index, while the picture numbers run the other way.
    // SkinBitmap writes them in decimal, so language 0 uses 261.png and language 2 uses 259.png.
    m_flags[0] = load(SkinBitmap(0x105));
    m_flags[1] = load(SkinBitmap(0x104));
    m_flags[2] = load(SkinBitmap(0x103));
    m_linkIcon = load(SkinBitmap(0x1F9));
    m_comboClassicBack = load(SkinBitmap(117));
    m_passwordCue = load(ImageFile(QStringLiteral("cue-pwd.png")));
}

void CDlgLogin::OnInitDialog()
{
    m_nSelectedAccount = -1;
    IMainFrameService* frame = GetAppServices().mainFrame;
    m_bLoginEnable = frame && frame->LoginEnable();
    const QString icon = LoginPicturePath("main-ico", QStringLiteral("main.ico"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    // The picture decides the window size. Without it the new look is 654 by 400 and the classic
    // one 516 by 320.
    const QSize size = !m_background.isNull() ? m_background.size() : m_bNewStyle ? kNewStyleSize : kClassicSize;
    setFixedSize(size);
    if (m_bNewStyle) {
        GetClientConfig()->GetRegRealText(m_regRealFirst, m_regRealSecond);
        GetClientConfig()->GetRegPwdText(m_regPwdFirst, m_regPwdSecond);
    }
    // Centres by half the size: a 516 by 320 window starts 258 left of and 160 above the middle of
    // the free screen area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    GetLangPublic()->AddObserver(this);
    // Connection states (18, 39), refused market-data logins (22) and the dictionary (27).
    GetData()->AddObserver(this);
    GetData()->Dict().AddObserver(this);
    GetState()->AddObserver(this);
    setWindowTitle(GetClientConfig()->GetText(3));

    CreateChildren();
    CConfig* config = GetConfig();
    // Must precede the reads below, which take the remember flag and last account from what it
    // loads.
    config->LoadUserListInfo();
    if (config->GetRememberReal()) {
        // Holds only while no account is listed; otherwise LoadAccountCombo below replaces it with
        // the newest listed one.
        m_strAccount = config->GetLastRealAccount();
        m_pRemember->setChecked(true);
    } else {
        m_strAccount.clear();
        m_pRemember->setChecked(false);
    }
    LoadPhoneHint();
    // Regions need the final window size and the loaded pictures, and the children need the
    // regions, hence this order.
    LayoutRegions();
    LayoutChildren();
    CreateLanguageMenu();
    // Comes after the children exist, as it fills the account box, the password and the tick.
    LoadAccountCombo();
    m_pProgress = std::make_unique<CGifImage>();
    // Only the picture is loaded here; its window is created by the first ShowProgress(true).
    m_pProgress->LoadImage(platform::InstallPath(m_bNewStyle ? QStringLiteral("linking2.gif") : QStringLiteral("linking.gif")));
    CRealDemoLogic::Instance().SetPhoneLoginDelivery(&PostPhoneLoginResult);
    StartUpdateCheck();
}

void CDlgLogin::CreateChildren()
{
    // Whether a network dialog is registered is fixed for this window.
    m_bNetworkButton = NetworkSettingsDialog() != nullptr;
    m_pAccount = new CNewComboBox(this);
    m_pAccount->setObjectName(QStringLiteral("account"));
    m_pAccount->lineEdit()->setMaxLength(kMaxInputLength);
    m_pAccount->lineEdit()->setValidator(NoControlCharacters(m_pAccount));
    // Posted instead of called, so the item is removed after the combo's own callback has
    // returned. The index is checked again on arrival, because the list may have changed by then.
    m_pAccount->SetDeleteItemCallback([](QWidget* owner, int index, CNewComboBox* combo) {
        if (owner && index >= 0 && index < combo->count())
            platform::PostWindowMessage(owner, kDeleteAccountMessage, static_cast<platform::WPARAM>(index), 0);
    });
    // activated is sent for a user's choice but not for setCurrentIndex, so code that moves the
    // selection must call OnAccountChanged itself.
    QObject::connect(m_pAccount, &QComboBox::activated, this, [this](int) { OnAccountChanged(); });
    // textEdited is sent for typing but not for setEditText. Filling in a remembered name from
    // code therefore does not wipe its password.
    QObject::connect(m_pAccount->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_strAccount = text;
        OnAccountEdited();
    });

    m_pPassword = new CSkinEdit(this);
    m_pPassword->setObjectName(QStringLiteral("password"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setMaxLength(kMaxInputLength);
    m_pPassword->setValidator(NoControlCharacters(m_pPassword));
    // textChanged, unlike textEdited, also follows setText and clear, so m_strPassword tracks
    // changes made by code as well.
    QObject::connect(m_pPassword, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_strPassword = text;
        if (m_bNewStyle) {
            // The cue picture shows only while the edit is empty.
            QPalette palette = m_pPassword->palette();
            palette.setBrush(QPalette::Base, text.isEmpty() && !m_passwordCue.isNull() ? QBrush(m_passwordCue)
                                                                                      : QBrush(Qt::transparent));
            m_pPassword->setPalette(palette);
        }
    });

    m_pRemember = new QCheckBox(LoadTextRes(62000), this);
    m_pRemember->setObjectName(QStringLiteral("remember"));
    m_pRemember->setFont(m_fontSong12);
    // clicked is not sent by setChecked, so loading an account's tick does not write to the
    // configuration.
    QObject::connect(m_pRemember, &QCheckBox::clicked, this, [this](bool) { OnRememberClicked(); });

    m_pLoginButton = new CPngButton2(this);
    m_pLoginButton->SetImage(ImageFile(m_bNewStyle ? QStringLiteral("login-btn2.png") : QStringLiteral("login-btn.png")), 4);
    // The empty rectangle is only a start; LayoutChildren gives the button its place.
    m_pLoginButton->Create(LoadLangString(33645) + QStringLiteral("  "), QRect(), this, kLoginButtonId,
                           kLoginClickMessage);
    if (m_bNewStyle) {
        m_pLoginButton->m_crText = RGB(255, 255, 255);
        m_pLoginButton->m_font = m_fontTitle28;
    } else {
        // Colours here have red in the lowest byte: 0x172F37 is red 0x37, green 0x2F and blue
        // 0x17.
        m_pLoginButton->m_crText = 0x172F37;
        m_pLoginButton->m_font = m_fontSong14;
    }

    m_pExitButton = new CSkinButtonEx(this);
    // The button gets the address of the member, not of a temporary. In the new look the strip is
    // not loaded, so this is skipped and the button is hidden further down.
    if (!m_exitStrip.isNull())
        m_pExitButton->SetBitmap(&m_exitStrip, true);
    m_pExitButton->m_nLeftCap = 8;
    m_pExitButton->m_nRightCap = 8;
    m_pExitButton->m_crText = 0x172F37;
    m_pExitButton->m_crBack = RGB(255, 255, 255);
    m_pExitButton->m_font = m_fontSong12;
    // Placed once at a fixed spot; LayoutChildren does not move it.
    m_pExitButton->Create(LoadLangString(33646), kClassicExitRect, this);

    if (m_bNewStyle) {
        // The new style closes and minimises through its drawn regions; the
        // two picture buttons only show the state.
        m_pRemember->hide();
        m_pExitButton->hide();
        m_pMinButton = new CPngButton2(this);
        m_pMinButton->SetImage(ImageFile(QStringLiteral("btn-min.png")), 3);
        m_pMinButton->Create(QString(), QRect(), this, kMinButtonId, kMinButtonMessage);
        m_pCloseButton = new CPngButton2(this);
        m_pCloseButton->SetImage(ImageFile(QStringLiteral("btn-close.png")), 3);
        m_pCloseButton->Create(QString(), QRect(), this, kCloseButtonId, kCloseButtonMessage);
        // The same flag is passed to the layout functions, so the button and its region exist
        // together.
        if (m_bNetworkButton) {
            m_pNetworkButton = new CPngButton2(this);
            m_pNetworkButton->SetImage(ImageFile(QStringLiteral("btn-net.png")), 3);
            m_pNetworkButton->Create(QString(), QRect(), this, kNetworkButtonId, kNetworkButtonMessage);
        }
        m_pPassword->setFrame(false);
        m_pPassword->setFont(m_fontArial22);
        m_pAccount->setFont(m_fontArial22);
        m_pAccount->lineEdit()->setFont(m_fontArial22);
        m_pAccount->SetFaceTransparent(true);
        m_pAccount->SetCustomArrowPng(ImageFile(QStringLiteral("cmb_arrow.png")));
        m_pAccount->SetItemClosePng(ImageFile(QStringLiteral("cmb_close.png")));
        QPalette edit = m_pPassword->palette();
        edit.setColor(QPalette::Text, platform::ToQColor(0x774D3E));
        // Set by hand, because the edit starts empty and textChanged has not been sent yet.
        edit.setBrush(QPalette::Base, m_passwordCue.isNull() ? QBrush(Qt::transparent) : QBrush(m_passwordCue));
        m_pPassword->setPalette(edit);
        QPalette combo = m_pAccount->palette();
        combo.setColor(QPalette::Text, platform::ToQColor(0x774D3E));
        m_pAccount->setPalette(combo);
        m_pAccount->lineEdit()->setPalette(combo);
    } else {
        m_pAccount->SetBmp(m_comboClassicBack);
        m_pAccount->setFont(m_fontSong13);
        m_pAccount->lineEdit()->setFont(m_fontSong13);
        m_pPassword->setFont(m_fontSong13);
        m_pAccount->SetItemClosePng(ImageFile(QStringLiteral("cmb_close.png")));
        m_pPassword->setFrame(true);
        QPalette edit = m_pPassword->palette();
        edit.setColor(QPalette::Text, platform::ToQColor(0x172F37));
        edit.setColor(QPalette::Base, Qt::white);
        m_pPassword->setPalette(edit);
        QPalette box = m_pRemember->palette();
        box.setColor(QPalette::WindowText, platform::ToQColor(0x172F37));
        m_pRemember->setPalette(box);
    }

    // The children are watched too, so Enter and mouse events over them reach the dialog's
    // handlers. Buttons that this look does not have are null and are skipped by WatchInput.
    for (QWidget* w : std::initializer_list<QWidget*>{this, m_pAccount, m_pAccount->lineEdit(), m_pPassword, m_pRemember,
                                                     m_pLoginButton, m_pExitButton, m_pMinButton, m_pCloseButton,
                                                     m_pNetworkButton})
        WatchInput(w);
}

void CDlgLogin::WatchInput(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    // Without tracking, Qt reports moves only while a mouse button is held, and the hover pictures
    // would not follow the pointer.
    widget->setMouseTracking(true);
}

void CDlgLogin::LayoutChildren()
{
    namespace R = login_region;
    // Covers a resize that comes before CreateChildren. The account box stands for the password,
    // tick and login button, which are made in the same call; the picture buttons and the menu are
    // tested one by one.
    if (!m_pAccount)
        return;
    m_pAccount->setGeometry(m_regions[R::AccountCombo].ToQRect());
    m_pPassword->setGeometry(m_regions[R::PasswordEdit].ToQRect());
    m_pRemember->setGeometry(m_regions[R::Remember].ToQRect());
    m_pLoginButton->setGeometry(m_regions[R::LoginButton].ToQRect());
    if (m_pMinButton)
        m_pMinButton->setGeometry(m_regions[R::Minimise].ToQRect());
    if (m_pCloseButton)
        m_pCloseButton->setGeometry(m_regions[R::Close].ToQRect());
    if (m_pNetworkButton)
        m_pNetworkButton->setGeometry(m_regions[R::Network].ToQRect());
    // The anchor is in screen coordinates, so it goes stale when the window moves;
    // ToggleLanguageMenu computes it again before showing the menu.
    if (m_pLangMenu)
        m_pLangMenu->m_rcAnchor = QRect(mapToGlobal(m_regions[R::Language].ToQRect().topLeft()),
                                        m_regions[R::Language].ToQRect().size());
}

// Regions first, because LayoutChildren only copies them to the widgets.
void CDlgLogin::resizeEvent(QResizeEvent*)
{
    LayoutRegions();
    LayoutChildren();
    update();
}

void CDlgLogin::LayoutRegions()
{
    if (m_bNewStyle) {
        m_regions = LayoutNewStyle(width(), m_bNetworkButton);
        return;
    }
    m_regions = LayoutClassic(width(), m_bNetworkButton);
    // English captions outgrow the links' regions laid out for Chinese.
    const QFontMetrics metrics(m_fontSong12);
    // Room for the link icon and a gap of 3 pixels: an icon 16 wide adds 19 to each caption's
    // width, a missing one adds nothing.
    const int icon = m_linkIcon.isNull() ? 0 : m_linkIcon.width() + 3;
    std::array<int, 3> needed{};
    const int texts[] = {60739, 60736, 60742};  // first, guest, second
    for (size_t k = 0; k < needed.size(); ++k)
        needed[k] = icon + metrics.horizontalAdvance(LoadTextRes(texts[k]));
    // Works on the regions just laid out, so it must stay after LayoutClassic.
    FitClassicLinks(m_regions, width(), needed);
}

void CDlgLogin::CreateLanguageMenu()
{
    m_pLangMenu = std::make_unique<CPopMenuWnd>();
    m_pLangMenu->m_crBack = 0xFFFFFF;
    m_pLangMenu->m_crHot = 0xEDEDED;
    m_pLangMenu->m_crText = 0x555555;
    m_pLangMenu->m_crFrame = 0xC7CC8C;
    m_pLangMenu->m_nItemHeight = 26;
    m_pLangMenu->m_nWidth = 75;
    // The menu is given addresses of this dialog's font and, below, its flags, so those members
    // must not go away while it is in use.
    m_pLangMenu->m_pFont = &m_fontSong12;
    m_pLangMenu->m_pOwner = this;
    m_pLangMenu->m_nNotifyMessage = kLanguageChosenMessage;
    m_pLangMenu->AddItem(LanguageName(0), true, &m_flags[0]);
    // The menu has one or two items. Language 2 has a name and a flag but gets no item here.
    if (!m_bOnlySimplified)
        m_pLangMenu->AddItem(LanguageName(1), true, &m_flags[1]);
    // Run again because only now is there a menu to receive its anchor.
    LayoutChildren();
}

QString CDlgLogin::LanguageName(int index) const
{
    switch (index) {
    case 1:
        return LoadTextRes(94005);
    case 2:
        return LoadTextRes(94006);
    default:
        return LoadTextRes(94004);
    }
}

// ---------------- remembered accounts ----------------

void CDlgLogin::LoadAccountCombo()
{
    GetConfig()->LoadAccountList(m_accounts);
    // Sorting before the loop puts the newest account at index 0, which is selected below. Of two
    // records with one name, the newer is listed.
    SortAccountsByLastTime(m_accounts);
    m_pAccount->clear();
    const QString guest = GuestAccountNumber();
    QStringList listed;
    for (const AccountRecord& r : m_accounts) {
        // A hand-edited file may name an account twice: it is listed once.
        if ((!guest.isEmpty() && r.name == guest) || listed.contains(r.name))
            continue;
        listed << r.name;
        m_pAccount->addItem(r.name);
    }
    // With nothing listed, m_strAccount keeps the value OnInitDialog gave it.
    if (m_pAccount->count() == 0) {
        m_pAccount->setCurrentIndex(-1);
        m_pAccount->setFocus();
        return;
    }
    m_pAccount->setCurrentIndex(0);
    m_strAccount = m_pAccount->itemText(0);
    m_pAccount->setEditText(m_strAccount);
    // Called directly, since setCurrentIndex does not send activated; it fills in the password and
    // the tick.
    OnAccountChanged();
}

// A null record, or one whose check is off, empties the password and removes the tick, so nothing
// of the account shown before remains. The stored encrypt value goes into the edit as it stands.
void CDlgLogin::TakeAccountRecord(const AccountRecord* record)
{
    const bool remember = record && record->check;
    m_strPassword = remember ? record->encrypt : QString();
    m_pPassword->setText(m_strPassword);
    m_bRemember = remember;
    m_pRemember->setChecked(remember);
}

void CDlgLogin::OnAccountChanged()
{
    // Cleared before the index is tested, so an invalid selection also leaves no password behind.
    m_pPassword->clear();
    m_strPassword.clear();
    m_pRemember->setChecked(false);
    m_bRemember = false;
    m_nSelectedAccount = m_pAccount->currentIndex();
    if (m_nSelectedAccount < 0 || m_nSelectedAccount >= m_pAccount->count()) {
        update();
        return;
    }
    m_strAccount = m_pAccount->itemText(m_nSelectedAccount);
    TakeRememberedRecordOf(m_strAccount);
    update();
}

void CDlgLogin::TakeRememberedRecordOf(const QString& name)
{
    // Takes the first record of that name, which is the newest because m_accounts is kept sorted
    // by time.
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(),
                                 [&](const AccountRecord& r) { return r.name == name; });
    TakeAccountRecord(it == m_accounts.end() ? nullptr : &*it);
}

// Any typing in the account box drops the password, so one remembered for the old name is not sent
// with the new one.
void CDlgLogin::OnAccountEdited()
{
    m_strPassword.clear();
    m_pPassword->clear();
}

void CDlgLogin::OnDeleteAccount(int index)
{
    // The index was posted earlier and may no longer fit the list.
    if (index < 0 || index >= m_pAccount->count())
        return;
    const QString name = m_pAccount->itemText(index);
    const QString question = FormatLangText(LoadTextRes(94001), {name});
    constexpr uint32_t kYesNoWarning = 0x04 | 0x30;
    if (ShowMessageBoxWithCaption(question, LoadTextRes(94002), kYesNoWarning) != 1)
        return;
    // The stored record goes first; if that fails, the list on the screen stays as it was.
    if (!DeleteAccount(name))
        return;
    m_pAccount->DeleteOneItem(index);
    if (m_pAccount->count() > 0) {
        // Selects the item that moved into the gap, or the new last one. With three items,
        // deleting index 2 selects 1, while deleting index 0 leaves 0 selected.
        m_pAccount->setCurrentIndex(std::min(index, m_pAccount->count() - 1));
    } else {
        m_pAccount->setCurrentIndex(-1);
        m_pAccount->setEditText(QString());
        m_pPassword->clear();
    }
    m_strPassword = m_pPassword->text();
    m_strAccount = m_pAccount->currentText();
    // Loaded again so that m_accounts no longer holds the deleted record when OnAccountChanged
    // searches it.
    GetConfig()->LoadAccountList(m_accounts);
    SortAccountsByLastTime(m_accounts);
    OnAccountChanged();
}

void CDlgLogin::OnRememberClicked()
{
    // In the new look the caller has already flipped m_bRemember, as there is no visible box; in
    // the classic look the box itself holds the new state.
    const bool checked = m_bNewStyle ? m_bRemember : m_pRemember->isChecked();
    m_bRemember = checked;
    CConfig* config = GetConfig();
    if (m_nDemo) {
        config->SetRememberDemo(checked ? 1 : 0);
        // Removing the tick forgets the stored name at once. Setting it stores no name here;
        // RememberLoggedInAccount does that after a login.
        if (!checked)
            config->SetLastDemoAccount(QString());
    } else {
        config->SetRememberReal(checked ? 1 : 0);
        if (!checked)
            config->SetLastRealAccount(QString());
    }
}

bool CDlgLogin::IsRememberChecked() const
{
    // The null test lets this be asked before the children exist; the answer is then false in the
    // classic look.
    return m_bNewStyle ? m_bRemember : (m_pRemember && m_pRemember->isChecked());
}

// ---------------- language and texts ----------------

void CDlgLogin::OnLanguageChosen(int index)
{
    // -1 means that no item was chosen.
    if (index == -1)
        return;
    // Language 2 only brings up a message; the current language stays.
    if (index == 2) {
        ShowMessageBox(LoadTextRes(94003), 0, this);
        return;
    }
    m_nLangIndex = index;
    UpdateRegion(login_region::Language);
    GetLangPublic()->SetLanguage(index);
    // Only configured hints are switched here; the library text 64633 is fetched again by
    // LoadPhoneHint.
    if (!m_strPhoneHint.isEmpty())
        m_strHint = index == 1 ? m_strPhoneHint2 : m_strPhoneHint;
    update();
}

void CDlgLogin::ReloadTexts()
{
    setWindowTitle(GetClientConfig()->GetText(3));
    m_pRemember->setText(LoadTextRes(62000));
    m_pLoginButton->setWindowTitle(LoadLangString(33645) + QStringLiteral("  "));
    m_pExitButton->setWindowTitle(LoadLangString(33646));
    m_pLoginButton->update();
    m_pExitButton->update();
    // Must be set before LoadPhoneHint, which chooses between the two hints by it.
    m_nLangIndex = m_bOnlySimplified ? 0 : GetLangPublic()->GetLanguage();
    LoadPhoneHint();
    // Caption widths change with the language, and the classic link regions are fitted to them.
    LayoutRegions();
    update();
    if (TradingModule().hub && TradingModule().smallHandlers) {
        // The module's language is the one just chosen, not the login's.
        TradingModule().languageIndex = m_nLangIndex;
        TradingModule().smallHandlers->ApplyLanguage();
    }
}

void CDlgLogin::LoadPhoneHint()
{
    m_strPhoneHint = GetClientConfig()->ReadString(QStringLiteral("login-text"), QStringLiteral("static-phone"));
    m_strPhoneHint2 = GetClientConfig()->ReadString(QStringLiteral("login-text"), QStringLiteral("static-phone2"));
    // The first configured text decides for both: if it is empty, the library text is used
    // whatever the second one holds.
    if (m_strPhoneHint.isEmpty())
        m_strHint = LoadTextRes(64633);
    else
        m_strHint = m_nLangIndex == 1 ? m_strPhoneHint2 : m_strPhoneHint;
}

// ---------------- progress and status ----------------

void CDlgLogin::ShowProgress(bool busy)
{
    m_bBusy = busy;
    // The animation window is made once, on the first busy call, and afterwards only shown or
    // hidden.
    if (busy && m_pProgress && m_pProgress->HasPicture() && !m_pProgress->Window()) {
        // In the new look the place follows the regions: a login button at left 200 and a status
        // line at top 300 give (270, 306). The classic place is fixed.
        const QPoint at = m_bNewStyle ? QPoint(m_regions[login_region::LoginButton].left + 70,
                                               m_regions[login_region::Status].top + 6)
                                      : QPoint(240, 260);
        m_pProgress->Create(this, at.x(), at.y(), 0, 0);
    }
    if (QWidget* animation = m_pProgress ? m_pProgress->Window() : nullptr)
        animation->setVisible(busy);
    // No second attempt and no edits while one runs.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pLoginButton, m_pAccount, m_pPassword}) {
        // The test allows a call before CreateChildren has made the widgets.
        if (w)
            w->setEnabled(!busy);
    }
    update();
}

void CDlgLogin::SetStatusText(const QString& text)
{
    m_strStatus = text;
    UpdateRegion(login_region::Status);
}

// ---------------- messages and input ----------------

void CDlgLogin::OnOK() { OnLoginClick(0); }

void CDlgLogin::ShowAccountControls()
{
    m_pAccount->show();
    m_pPassword->show();
    // In the new look the box stays hidden, because its region is clicked instead.
    if (!m_bNewStyle)
        m_pRemember->show();
}

void CDlgLogin::OnAdNotice(int code)
{
    IMainFrameService* frame = GetAppServices().mainFrame;
    if (code == 100) {
        // Emptied before the frame is asked, so without a frame the old advert does not stay
        // behind.
        m_strAdLink.clear();
        m_strAdText.clear();
        m_strAdImagePath.clear();
        if (frame)
            frame->AdvertForLogin(m_strAdLink, m_strAdText, m_strAdImagePath);
        m_adImage = m_strAdImagePath.isEmpty() ? QImage() : QImage(m_strAdImagePath);
        UpdateRegion(login_region::Advert);
    } else if (code == 101 && frame) {
        frame->LoadTopStripAds();
    }
}

bool CDlgLogin::AdvertClickable() const
{
    return m_bLoginEnable && !m_strAdLink.isEmpty() && !m_strAdImagePath.isEmpty() && QFileInfo::exists(m_strAdImagePath);
}

platform::LRESULT CDlgLogin::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kLoginClickMessage:
        OnLoginClick(static_cast<int>(m.wParam));
        break;
    case kCloseRequestMessage:
        OnCloseRequest();
        break;
    case kLanguageChosenMessage:
        // wParam is unsigned; going through the signed type of the same width brings a posted -1
        // back as -1, which OnLanguageChosen tests for.
        OnLanguageChosen(static_cast<int>(static_cast<intptr_t>(m.wParam)));
        break;
    case kDeleteAccountMessage:
        OnDeleteAccount(static_cast<int>(m.wParam));
        break;
    case kAccountChangedMessage:
        OnAccountChanged();
        break;
    case kShowAccountControlsMessage:
        ShowAccountControls();
        break;
    case kAdNoticeMessage:
        OnAdNotice(static_cast<int>(m.wParam));
        break;
    case platform::msg::Notify:
        OnDataNotice(static_cast<int>(m.wParam), m.lParam);
        return 1;
    case platform::msg::LoginProgress: {
        // The cast gives null for a missing payload or one of another type, and the handler is
        // then told there is no text.
        const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload);
        OnTradeModuleStatus(static_cast<int>(m.wParam), m.lParam, text ? &text->value : nullptr);
        return 0;
    }
    case kMarketServersTestedMessage:
        OnMarketServersTested(static_cast<int>(m.wParam));
        return 1;
    case kArmReloginMessage:
        OnArmRelogin();
        return 1;
    case realdemo::kPhoneLoginResult:
        OnPhoneLoginResult(dynamic_cast<const PhoneLoginResult*>(m.payload));
        return 1;
    case realdemo::kBindRealResult:
    case realdemo::kBindDemoResult:
        OnBindingResult(m);
        return 1;
    case kLoginServerListMessage:
    case kMarketServerListMessage:
    case kUserServerListMessage: {
        // The three list messages carry the same payload type, so they are unpacked together and
        // only the handler differs. A wrong or missing payload arrives there as null.
        const auto* list = dynamic_cast<const platform::ValuePayload<QByteArray>*>(m.payload);
        const QByteArray* text = list ? &list->value : nullptr;
        if (m.message == kLoginServerListMessage)
            return OnLoginServerList(text);
        return m.message == kMarketServerListMessage ? OnMarketServerList(text) : OnUserServerList(text);
    }
    case kVersionInfoMessage:
        OnVersionInfo(m.lParam);
        return 0;
    default:
        break;  // the minimise and close picture buttons: their regions act
    }
    return 0;
}

void CDlgLogin::UpdateRegion(int index)
{
    // The range test lets callers pass -1 for no region, as OnLeftButtonUp may do with m_nHover.
    if (index >= 0 && index < login_region::kCount && !m_regions[index].IsEmpty())
        update(m_regions[index].ToQRect());
}

void CDlgLogin::ToggleLanguageMenu()
{
    if (!m_pLangMenu)
        return;
    // Marks the current language, or nothing when that language has no item, as with index 2 in a
    // menu of two.
    m_pLangMenu->SetHotItem(m_nLangIndex < m_pLangMenu->ItemCount() ? m_nLangIndex : -1);
    const QRect region = m_regions[login_region::Language].ToQRect();
    m_pLangMenu->m_rcAnchor = QRect(mapToGlobal(region.topLeft()), region.size());
    // bottomLeft() is the last row inside the region, so one more pixel starts the menu just
    // below: top 10 and height 20 give 29, and the menu opens at 30.
    const QPoint at = mapToGlobal(region.bottomLeft() + QPoint(0, 1));
    m_pLangMenu->ShowMenu(!m_pLangMenu->isVisible(), at.x(), at.y());
}

void CDlgLogin::OnMouseMove(QPoint pos, bool onDialog)
{
    using namespace login_region;
    const int index = HitTest(m_regions, pos, m_bNewStyle);
    // Repaints only when the pointer crosses into another region, not on every move.
    if (index != m_nHover) {
        m_nHover = index;
        UpdateRegion(Minimise);
        UpdateRegion(Close);
        UpdateRegion(Network);
        UpdateRegion(Language);
    }
    // Over a child the hover state is still kept, but the dialog's cursor is left alone.
    if (!onDialog)
        return;
    const bool hand = index == GuestLink || index == FirstLink || index == SecondLink ||
                      (index == Advert && AdvertClickable());
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CDlgLogin::OnLeftButtonUp(QPoint pos)
{
    using namespace login_region;
    // Hit-tested again at the release point, so the action belongs to the region where the button
    // was let go.
    const int index = HitTest(m_regions, pos, m_bNewStyle);
    UpdateRegion(m_nHover);
    UpdateRegion(index);
    m_nHover = index;
    switch (index) {
    case Minimise:
        showMinimized();
        // The pointer leaves without a move event when the window is minimised, so the hover state
        // is reset by hand.
        m_nHover = -1;
        break;
    case Close:
        OnCancel();
        break;
    case Network:
        if (INetworkSettingsDialog* dialog = NetworkSettingsDialog()) {
            // Reset before the modal dialog, during which this window may get no move events.
            m_nHover = -1;
            dialog->RunModal(this);
        }
        break;
    case GuestLink:
        if (!m_bBusy) {
            // Set before OnLoginClick, so the attempt already finds the guest flag when it starts.
            SetGuestLogin(true);
            OnLoginClick(kGuestLoginCode);
        }
        break;
    case FirstLink:
        if (!m_bBusy)
            OpenLink(GetClientConfig()->GetWebUrl(1));
        break;
    case SecondLink:
        OpenLink(GetClientConfig()->GetWebUrl(3));
        break;
    case Remember:
        // The classic style's real box takes its own clicks.
        if (!m_bBusy && m_bNewStyle) {
            // Flipped first, because OnRememberClicked reads the new value from this member.
            m_bRemember = !m_bRemember;
            OnRememberClicked();
            UpdateRegion(Remember);
        }
        break;
    case Advert:
        if (m_bLoginEnable && !m_strAdLink.isEmpty())
            OpenLink(m_strAdLink);
        break;
    default:
        break;
    }
}

// Sees the events of the dialog and of each watched child before they do. Returning true ends an
// event here; false lets the widget handle it as usual.
bool CDlgLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const bool onDialog = widget == this;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter starts a login from any watched widget, and the key is consumed so that a focused
        // button does not act on it too.
        if (IsEnter(key->key())) {
            OnOK();
            return true;
        }
        if (!m_pLangMenu || !m_pLangMenu->isVisible()) {
            m_pAccount->update();
            m_pPassword->update();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Positions come in the watched widget's own coordinates: (5, 5) in a child placed at
        // (100, 50) becomes (105, 55) in the dialog.
        OnMouseMove(widget->mapTo(this, mouse->position().toPoint()), onDialog);
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint pos = widget->mapTo(this, mouse->position().toPoint());
        // Brings m_nHover up to date for this position, which the next test relies on.
        OnMouseMove(pos, onDialog);
        if (m_nHover == login_region::Language) {
            ToggleLanguageMenu();
            // Consumed only when pressed on the dialog itself; a child still receives its own
            // press.
            return onDialog;
        }
        // Only a press on the dialog's own surface drags the window, and the window system then
        // does the moving. There is no handle before the native window exists.
        if (onDialog && IsCaptionAt(pos)) {
            if (QWindow* window = windowHandle())
                window->startSystemMove();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The region's action runs first, and the release still goes on to the child, so a real
        // button or box also gets its click.
        if (mouse->button() == Qt::LeftButton)
            OnLeftButtonUp(widget->mapTo(this, mouse->position().toPoint()));
        return false;
    }
    default:
        return false;
    }
}
