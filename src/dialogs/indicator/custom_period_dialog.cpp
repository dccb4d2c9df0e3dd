/*
 * Builds a small modal form that turns a typed number and a unit into a custom period. The combo's
 * index is also the index into `kUnits`, and that row supplies the range, the starting number and
 * the period code. A unit change resets the arrows through `OnUnitChanged`; the OK button's
 * message and the Enter key both end in `OnOK`, which checks the number again, writes the multiple
 * to the configuration and only then sets the code and closes.
 */
#include "dialogs/indicator/custom_period_dialog.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/paint/fonts.h"
#include "ui/grid/num_spin_ctrl.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

constexpr int kCustomTextCaption = 4968, kCustomTextLabel = 4969, kCustomTextOk = 23711;
// Ours: "%1" and "%2" take the unit's range.
constexpr int kCustomTextRange = 50299;

// The form in client pixels: label, number with arrows and unit on one
// line, OK under them on the right.
constexpr int kCustomWidth = 280, kCustomHeight = 84;
const QRect kCustomLabelRect(12, 14, 78, 22);
const QRect kCustomEditRect(94, 14, 56, 22);
constexpr int kCustomSpinWidth = 16;
const QRect kCustomUnitRect(172, 14, 96, 22);
const QRect kCustomOkSlot(188, 48, 80, 26);

}  // namespace

// Each row holds the text id, the largest number, the number to start from and the period code.
// `OnOK` picks the configuration field by the code, so a new code needs its own case there, or it
// lands in the days. The row count is repeated as 3 in both index checks.
const CRenYiZhouqi::Unit CRenYiZhouqi::kUnits[3] = {
    {4970, 60, 10, 16},  // minutes
    {4696, 4, 2, 17},    // hours
    {4971, 120, 5, 15},  // days
};

CRenYiZhouqi::CRenYiZhouqi(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("customPeriod"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    CColorManager* colours = GetColorManager();

    m_pLabel = new QLabel(LoadLangString(kCustomTextLabel), this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setGeometry(kCustomLabelRect);
    m_pLabel->setFont(m_font);
    QPalette labelPalette = m_pLabel->palette();
    labelPalette.setColor(QPalette::WindowText, platform::ToQColor(colours->GetColor(CLR_DIALOG_TEXT)));
    m_pLabel->setPalette(labelPalette);
    m_pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("value"));
    m_pEdit->setGeometry(kCustomEditRect);
    // A numeric edit: digits only.
    m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pEdit));
    m_pSpin = new CNumSpinCtrl(this);
    m_pSpin->setObjectName(QStringLiteral("arrows"));
    // `QRect::right()` is the last column inside the rectangle, 94 + 56 - 1 = 149, so the arrows
    // start at 150, flush with the edit.
    m_pSpin->setGeometry(kCustomEditRect.right() + 1, kCustomEditRect.top(), kCustomSpinWidth,
                         kCustomEditRect.height());
    m_pSpin->m_iNumDecimals = 0;
    m_pSpin->SetBuddy(m_pEdit);

    m_pUnit = new QComboBox(this);
    m_pUnit->setObjectName(QStringLiteral("unit"));
    m_pUnit->setGeometry(kCustomUnitRect);
    for (const Unit& unit : kUnits)
        m_pUnit->addItem(LoadLangString(unit.text));
    m_pUnit->setCurrentIndex(0);
    // The combo already stands at 0 after its first item, so `setCurrentIndex` signals no change,
    // and the connection is made later anyway; this call sets the first range and number.
    OnUnitChanged(0);
    connect(m_pUnit, &QComboBox::currentIndexChanged, this, [this](int unit) { OnUnitChanged(unit); });

    m_ok.Create(LoadLangString(kCustomTextOk), kCustomOkSlot, this, kOkId, kOkMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    ApplyPngButtonSkin(&m_font, &m_ok);

    setWindowTitle(LoadLangString(kCustomTextCaption));
    setFixedSize(kCustomWidth, kCustomHeight);
    m_pEdit->setFocus();
}

CRenYiZhouqi::~CRenYiZhouqi() = default;

void CRenYiZhouqi::OnUnitChanged(int unit)
{
    // A combo without a selection reports -1.
    if (unit < 0 || unit >= 3)
        return;
    const Unit& u = kUnits[unit];
    // The range goes in before the position: from minutes to hours it becomes 1 to 4 and the
    // position 2, whatever was set before.
    m_pSpin->m_MinVal = 1;
    m_pSpin->m_MaxVal = u.maximum;
    m_pSpin->UpdateRange();
    m_pSpin->SetPos(u.initial);
}

void CRenYiZhouqi::OnOK()
{
    const int unitIndex = m_pUnit->currentIndex();
    if (unitIndex < 0 || unitIndex >= 3)
        return;
    const Unit& unit = kUnits[unitIndex];
    const QString text = m_pEdit->text().trimmed();
    // The validator allows an empty edit and does not check text set by code, so both are tested
    // here before parsing.
    bool whole = !text.isEmpty();
    for (const QChar c : text)
        whole = whole && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const std::optional<long long> value = whole ? platform::ParseInt64(text.toStdString()) : std::nullopt;
    if (!value || *value < 1 || *value > unit.maximum) {
        ShowMessageBox(LoadLangString(kCustomTextRange).arg(1).arg(unit.maximum), 0, this);
        m_pEdit->setFocus();
        m_pEdit->selectAll();
        return;
    }
    CConfig* config = GetConfig();
    // The range check above keeps the number at 120 or less, so the cast loses nothing.
    const int multiple = static_cast<int>(*value);
    switch (unit.periodCode) {
    case 16: config->m_nCustomMinutes = multiple; break;
    case 17: config->m_nCustomHours = multiple; break;
    default: config->m_nCustomDays = multiple; break;
    }
    m_nPeriodCode = unit.periodCode;
    accept();
}

platform::LRESULT CRenYiZhouqi::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message != kOkMessage)
        return 0;
    OnOK();
    return 1;
}

void CRenYiZhouqi::keyPressEvent(QKeyEvent* event)
{
    // Enter is OK (the skinned button is no default button); Esc cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CRenYiZhouqi::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}
