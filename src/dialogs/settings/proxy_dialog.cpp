/*
 * Shows a form for the proxy settings, filled from the stored record when the dialog is built and
 * written back through SaveProxySetting. The buttons arrive as window messages; OK and Set both go
 * through OnSave, and only OK closes afterwards, when OnSave returns true. The kind list decides
 * whether the four edits can be used, but their texts are handed to the save in either case.
 * RunModal wraps one run of the dialog and reports whether it ended with OK.
 */
#include "dialogs/settings/proxy_dialog.h"

#include "app/color/color_manager.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/proxy_setting.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "ui/controls/png_button.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

constexpr int kProxyTextCaption = 7978, kProxyTextBrowser = 7981, kProxyTextCustom = 7984;
constexpr int kProxyTextKindNone = 7987, kProxyTextKindFirst = 8012, kProxyTextKindSecond = 7990;
constexpr int kProxyTextKind = 8015, kProxyTextAddress = 7996, kProxyTextPort = 7999, kProxyTextUser = 8002, kProxyTextPassword = 8005;
constexpr int kProxyTextOk = 7730, kProxyTextCancel = 7956, kProxyTextSet = 8009;
// Ours: the store did not keep the password; nothing could be saved.
constexpr int kProxyTextNoSecretStore = 61012, kProxyTextNotSaved = 61013, kProxyTextBadPort = 61014;

constexpr int kProxyLabelLeft = 20, kProxyLabelWidth = 85, kProxyFieldLeft = 110, kProxyFieldWidth = 195, kProxyRowHeight = 24;
constexpr int kProxyFirstRow = 20, kProxyRowStep = 34;
// Five digits are enough for the highest port, 65535, but also let 99999 be typed; a port the save
// does not take comes back as BadPort.
constexpr int kProxyMaxPortDigits = 5;

// Label and field of a row share the top edge 20 + row * 34: row 0 starts at 20, row 4 at 156.
QRect ProxyLabelRect(int row) { return QRect(kProxyLabelLeft, kProxyFirstRow + row * kProxyRowStep, kProxyLabelWidth, kProxyRowHeight); }
QRect ProxyFieldRect(int row) { return QRect(kProxyFieldLeft, kProxyFirstRow + row * kProxyRowStep, kProxyFieldWidth, kProxyRowHeight); }

QString ProxyWithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

}  // namespace

CDlgSetWeb::CDlgSetWeb(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("networkSettings"));
    setModal(true);
    setWindowTitle(LoadTextRes(kProxyTextCaption));
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    setFont(m_font);

    // The mode radios stay hidden: custom settings are the only mode.
    m_pBrowser = new QRadioButton(LoadTextRes(kProxyTextBrowser), this);
    m_pBrowser->setObjectName(QStringLiteral("browserMode"));
    m_pCustom = new QRadioButton(LoadTextRes(kProxyTextCustom), this);
    m_pCustom->setObjectName(QStringLiteral("customMode"));

    MakeLabel(kProxyTextKind, ProxyLabelRect(0));
    m_pKind = new QComboBox(this);
    m_pKind->setObjectName(QStringLiteral("kind"));
    m_pKind->setGeometry(ProxyFieldRect(0));
    // The list index is used as the stored kind by LoadSettings and OnSave, so the order must
    // stay, with the entry that greys the edits at index 0.
    for (int id : {kProxyTextKindNone, kProxyTextKindFirst, kProxyTextKindSecond})
        m_pKind->addItem(LoadTextRes(id));

    MakeLabel(kProxyTextAddress, ProxyLabelRect(1));
    m_pAddress = MakeEdit("address", ProxyFieldRect(1));
    m_pAddress->setMaxLength(ProxySetting::kMaxAddress);
    MakeLabel(kProxyTextPort, ProxyLabelRect(2));
    m_pPort = MakeEdit("port", ProxyFieldRect(2));
    m_pPort->setMaxLength(kProxyMaxPortDigits);
    // The pattern also matches an empty text, so an empty port can reach OnSave.
    m_pPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pPort));
    MakeLabel(kProxyTextUser, ProxyLabelRect(3));
    m_pUser = MakeEdit("user", ProxyFieldRect(3));
    MakeLabel(kProxyTextPassword, ProxyLabelRect(4));
    m_pPassword = MakeEdit("password", ProxyFieldRect(4));
    m_pPassword->setEchoMode(QLineEdit::Password);

    // Below the five rows: 20 + 170 + 8 = 198, so the 26-pixel buttons end at 224 of the 250-pixel
    // height.
    const int buttonTop = kProxyFirstRow + 5 * kProxyRowStep + 8;
    const auto makeButton = [this, buttonTop](const QString& text, int left, int id, uint32_t message, const char* name) {
        auto* b = new CPngButtonEx(this);
        b->Create(text, QRect(left, buttonTop, 80, 26), this, id, message);
        b->setObjectName(QLatin1String(name));
        ApplyPngButtonSkin(&m_font, b);
        return b;
    };
    m_pOk = makeButton(ProxyWithoutBlanks(LoadTextRes(kProxyTextOk)), 25, kOkId, kOkMessage, "ok");
    m_pCancel = makeButton(ProxyWithoutBlanks(LoadTextRes(kProxyTextCancel)), 125, kCancelId, kCancelMessage, "cancel");
    m_pSet = makeButton(LoadTextRes(kProxyTextSet), 225, kSetId, kSetMessage, "set");

    // Runs before the signal is connected, so the first fill reaches OnKindChange once, through
    // LoadSettings' own call.
    LoadSettings();
    connect(m_pKind, &QComboBox::currentIndexChanged, this, [this](int) { OnKindChange(); });
    setFixedSize(kWidth, kHeight);
    m_pKind->setFocus();
}

CDlgSetWeb::~CDlgSetWeb() = default;

QLabel* CDlgSetWeb::MakeLabel(int textId, const QRect& rect)
{
    auto* label = new QLabel(LoadTextRes(textId), this);
    label->setGeometry(rect);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_TEXT)));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLineEdit* CDlgSetWeb::MakeEdit(const char* name, const QRect& rect)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(rect);
    return edit;
}

void CDlgSetWeb::LoadSettings()
{
    const ProxySetting s = ProxySetting::Load();
    m_pCustom->setChecked(s.custom == 1);
    m_pBrowser->setChecked(s.custom != 1);
    m_pBrowser->hide();
    m_pCustom->hide();
    m_pKind->setEnabled(true);
    // A kind outside the list selects nothing.
    m_pKind->setCurrentIndex(s.kind >= 0 && s.kind < m_pKind->count() ? s.kind : -1);
    m_pAddress->setText(s.address);
    m_pPort->setText(QString::number(s.port));
    m_pUser->setText(s.user);
    m_pPassword->setText(s.password);
    // Called outright because setCurrentIndex signals only a change of index, and during
    // construction nothing is connected yet.
    OnKindChange();
}

void CDlgSetWeb::OnKindChange()
{
    const bool on = m_pKind->currentIndex() > 0;
    for (QLineEdit* edit : {m_pAddress, m_pPort, m_pUser, m_pPassword})
        edit->setEnabled(on);
}

// Passes the controls on as they stand: the port as text, and the kind as the list index, which is
// -1 when nothing is selected. True means saved, with or without the password.
bool CDlgSetWeb::OnSave()
{
    ProxySettingTexts t;
    t.kind = m_pKind->currentIndex();
    t.address = m_pAddress->text();
    t.port = m_pPort->text();
    t.user = m_pUser->text();
    t.password = m_pPassword->text();
    const ProxySaveResult result = SaveProxySetting(t);
    t.password.fill(QLatin1Char('\0'));
    switch (result) {
    case ProxySaveResult::Saved:
        return true;
    case ProxySaveResult::SavedWithoutPassword:
        // The flag lives as long as the dialog: pressing Set three times without a password store
        // gives one notice, while a new dialog gives it again.
        if (!m_bToldNoStore) {
            m_bToldNoStore = true;
            ShowMessageBox(LoadTextRes(kProxyTextNoSecretStore), 0, this);
        }
        return true;
    case ProxySaveResult::BadPort:
        ShowMessageBox(LoadTextRes(kProxyTextBadPort), 0, this);
        m_pPort->setFocus();
        return false;
    case ProxySaveResult::Refused:
    case ProxySaveResult::WriteFailed:
        break;
    }
    ShowMessageBox(LoadTextRes(kProxyTextNotSaved), 0, this);
    return false;
}

platform::LRESULT CDlgSetWeb::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage:
        // A failed save keeps the dialog open with the texts as typed.
        if (OnSave())
            accept();
        return 1;
    case kCancelMessage:
        reject();
        return 1;
    case kSetMessage:
        // The result is dropped, as Set leaves the dialog open in either case and OnSave has shown
        // any message itself.
        OnSave();
        return 1;
    default:
        return 0;
    }
}

void CDlgSetWeb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}

// QDialog would reject on Escape and press the default button on Enter, so it gets only the keys
// that SwallowCloseKey turns down.
void CDlgSetWeb::keyPressEvent(QKeyEvent* event)
{
    if (!SwallowCloseKey(event))
        QDialog::keyPressEvent(event);
}

void CDlgSetWeb::showEvent(QShowEvent* event)
{
    CentreOverOwnerOnce(this, m_bCentred);
    QDialog::showEvent(event);
}

// False does not mean that nothing was written: Set may have saved before Cancel closed the
// dialog. The dialog lives on the stack, and exec returns only once it has ended.
bool NetworkSettingsDialogImpl::RunModal(QWidget* parent)
{
    CDlgSetWeb dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
