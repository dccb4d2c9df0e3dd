// The reference lines: which typed texts become prices, how prices show
// (three decimals for a product without trade status, "---" near zero), and
// the list OK hands back.
#include "dialogs/indicator/reference_line_dialog.h"

#include "app/lang/lang_public.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "trade/store/trade_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

// No trade status exists for this code here, so GetTradeStatusDigits gives 3; the display test
// checks that first, because its expected texts depend on it.
constexpr int32_t kUnknownProduct = 987654;

// The list OK gives for these edit texts.
std::vector<float> Accepted(const std::vector<QString>& texts)
{
    CReferenceLineDlg dialog(kUnknownProduct, {});
    // Each text goes to the edit of the same index, so the texts must not outnumber the dialog's
    // edits. Edits beyond them stay as an empty price list left them.
    for (size_t i = 0; i < texts.size(); ++i)
        dialog.m_edits[i]->setText(texts[i]);
    dialog.m_pOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    return dialog.Prices();
}

TEST(ReferenceLineDialogTest, OnlyPlainUnsignedDecimalsBecomePrices)
{
    struct Case {
        const char* text;
        std::optional<float> price;
    };
    // An accepted text need not be read whole: 1.2.3 is read up to its second point as 1.2, and a
    // lone point gives 0 rather than no price. Spaces are dropped at the ends only, so "1 2" is
    // refused.
    const Case cases[] = {
        {" 12.50 ", 12.5f},
        {"1.2.3", 1.2f},
        {".", 0.0f},
        {"007", 7.0f},
        {"3.", 3.0f},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1,5", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
        {"---", std::nullopt},
        {"inf", std::nullopt},
        {"１２", std::nullopt},
        {"9999999999999999999999999999999999999999999", std::nullopt},  // beyond a float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The table holds UTF-8, and fromUtf8 keeps the full-width digits as such for the parser.
        // Comparing optionals tells a price of 0 from no price.
        EXPECT_EQ(CReferenceLineDlg::ParsePrice(QString::fromUtf8(c.text)), c.price);
    }
}

TEST(ReferenceLineDialogTest, OkKeepsTheAcceptedEditsInOrder)
{
    // The empty middle edit leaves neither a gap nor a zero: three edits give two prices.
    EXPECT_EQ(Accepted({QStringLiteral("1900.5"), QString(), QStringLiteral("2000")}),
              (std::vector<float>{1900.5f, 2000.0f}));
    // A refused text does not stop OK; Accepted expects the dialog to close as accepted and only
    // the price is left out.
    EXPECT_EQ(Accepted({QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral(" 5 ")}), std::vector<float>{5.0f});
    EXPECT_TRUE(Accepted({}).empty());
    std::vector<QString> eight;
    std::vector<float> expected;
    for (int i = 1; i <= 8; ++i) {
        eight.push_back(QString::number(i * 10));
        expected.push_back(static_cast<float>(i * 10));
    }
    EXPECT_EQ(Accepted(eight), expected);
}

TEST(ReferenceLineDialogTest, PricesShowAtTheProductsDecimals)
{
    LanguageScope texts(0);
    EXPECT_EQ(GetTradeStatusDigits(kUnknownProduct), 3);
    // Ten prices meet eight edits, so 5 and 6 have no place. 0.000001 shows dashes like 0 does,
    // not 0.000.
    const std::vector<float> prices = {1900.5f, 0.0f, 0.000001f, 12.25f, 1, 2, 3, 4, 5, 6};
    CReferenceLineDlg dialog(kUnknownProduct, prices);
    EXPECT_EQ(dialog.windowTitle(), LoadLangString(6130));
    const QString shown[] = {QStringLiteral("1900.500"), QStringLiteral("---"),   QStringLiteral("---"),
                             QStringLiteral("12.250"),   QStringLiteral("1.000"), QStringLiteral("2.000"),
                             QStringLiteral("3.000"),    QStringLiteral("4.000")};
    for (int i = 0; i < CReferenceLineDlg::kLineCount; ++i)
        EXPECT_EQ(dialog.m_edits[static_cast<size_t>(i)]->text(), shown[i]);
    // "---" is no price: a lone point stored as 0 is gone after the next OK,
    // and prices past the eighth are not kept.
    dialog.m_pOk->click();
    EXPECT_EQ(dialog.Prices(), (std::vector<float>{1900.5f, 12.25f, 1, 2, 3, 4}));
}

TEST(ReferenceLineDialogTest, TheChartEntryHandsTheListBackOnlyOnOk)
{
    IndicatorChartDialogs dialogs;
    for (const bool ok : {false, true}) {
        // EditReferenceLines blocks in the modal dialog's own event loop, so the click has to be
        // queued before the call.
        QTimer::singleShot(0, [ok] {
            auto* dialog = dynamic_cast<CReferenceLineDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The edit is made in both passes so that Cancel has something to drop: the caller's
            // list stays {3} there and becomes {3, 7.5} on OK.
            dialog->m_edits[1]->setText(QStringLiteral("7.5"));
            (ok ? dialog->m_pOk : dialog->m_pCancel)->click();
        });
        std::vector<float> prices = {3.0f};
        EXPECT_EQ(dialogs.EditReferenceLines(nullptr, kUnknownProduct, &prices), ok);
        EXPECT_EQ(prices, ok ? (std::vector<float>{3.0f, 7.5f}) : std::vector<float>{3.0f});
    }
}

}  // namespace
}  // namespace dialogs_test
