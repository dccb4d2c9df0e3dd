/*
 * Edits a product's reference prices in eight numbered fields. The constructor formats the given
 * prices into the edits and also keeps them as the current list; OnOK rebuilds that list by
 * running each edit through ParsePrice. Until then Prices() still returns the list passed in, and
 * saving it is left to the caller.
 */
#include "dialogs/indicator/reference_line_dialog.h"

#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "dialogs/indicator/plain_dialog_buttons.h"
#include "platform/locale_numbers.h"
#include "trade/store/trade_data.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRefTextCaption = 6130, kRefTextOk = 4649, kRefTextCancel = 2062;

}  // namespace

CReferenceLineDlg::CReferenceLineDlg(int32_t codeId, const std::vector<float>& prices, QWidget* parent)
    : QDialog(parent), m_nCodeId(codeId), m_prices(prices)
{
    setObjectName(QStringLiteral("referenceLines"));
    setModal(true);
    // Sets how many decimals the edits show; OK reads the shown text back, not the original
    // floats.
    const int digits = GetTradeStatusDigits(m_nCodeId);
    auto* rows = new QGridLayout;
    for (int i = 0; i < kLineCount; ++i) {
        auto* label = new QLabel(QString::number(i + 1), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("price%1").arg(i + 1));
        edit->setMinimumWidth(150);
        if (static_cast<size_t>(i) < prices.size())
            edit->setText(FormatPrice(prices[static_cast<size_t>(i)], digits, false));
        rows->addWidget(label, i, 0);
        rows->addWidget(edit, i, 1);
        m_edits[static_cast<size_t>(i)] = edit;
    }
    const PlainDialogButtons okCancel =
        MakePlainDialogButtons(this, LoadLangString(kRefTextOk), LoadLangString(kRefTextCancel));
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(PlainButtonRow(okCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(LoadLangString(kRefTextCaption));
}

CReferenceLineDlg::~CReferenceLineDlg() = default;

std::optional<float> CReferenceLineDlg::ParsePrice(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Signs, exponents and separators are refused as well: "12.5" passes, while "-1", "1e5" and
    // "1,200" give none.
    for (const QChar c : trimmed)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    // A digit run too long for a float would draw a line at infinity.
    const float price = static_cast<float>(platform::LeadingDouble(trimmed));
    if (!std::isfinite(price))
        return std::nullopt;
    return price;
}

void CReferenceLineDlg::OnOK()
{
    m_prices.clear();
    // Edits without a price are skipped and the rest close up: with only fields 1 and 3 filled,
    // the list holds two prices. OK closes the dialog either way.
    for (const QLineEdit* edit : m_edits)
        if (const std::optional<float> price = ParsePrice(edit->text()))
            m_prices.push_back(*price);
    accept();
}
