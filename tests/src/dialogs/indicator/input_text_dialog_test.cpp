// The text tool's dialog: any text on OK, the empty one too; font and
// colour only from an accepted font choice.
#include "dialogs/indicator/input_text_dialog.h"

#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/log_font.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

// Runs the dialog once per sample text from the same start values, with a scripted picker that
// first refuses and then accepts, and reads the outcome from Values. A last dialog is only
// cancelled.
TEST(InputTextDialogTest, TakesAnyTextAndTheFontOnlyFromAnAcceptedChoice)
{
    ScriptedCommonDialogs pickers;
    pickers.fontAnswer = MakeLogFont(QStringLiteral("黑体"), -24, 700, 134);
    pickers.colourAnswer = 0x00FF00;
    DrawTextDialogValues start;
    start.font = MakeLogFont(QStringLiteral("宋体"), -12, 400, 134);
    start.colour = 0x0000FF;
    // Empty, padded with spaces and markup characters, and 300 long: each must come back
    // unchanged, neither trimmed nor cut.
    const QString typed[] = {QString(), QStringLiteral("  a<b> & \"c\"\t 突破  "), QString(300, QLatin1Char('x'))};
    for (const QString& text : typed) {
        CInputText dialog(start);
        dialog.show();
        EXPECT_TRUE(dialog.m_pEdit->text().isEmpty());
        dialog.m_pEdit->setText(text);
        // The refusal comes first, while the start values are still in place: the picker must be
        // offered 宋体, and height -12 and the old colour must survive although the script holds
        // other answers.
        pickers.ok = false;
        Click(dialog.m_pFont);
        EXPECT_EQ(LogFontFace(pickers.fontShown), QStringLiteral("宋体"));
        EXPECT_EQ(dialog.Values().font.lfHeight, -12);
        EXPECT_EQ(dialog.Values().colour, 0x0000FFu);
        pickers.ok = true;
        Click(dialog.m_pFont);
        Click(dialog.m_pOk);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const DrawTextDialogValues out = dialog.Values();
        EXPECT_EQ(out.text, text);
        EXPECT_EQ(LogFontFace(out.font), QStringLiteral("黑体"));
        EXPECT_EQ(out.font.lfHeight, -24);
        EXPECT_EQ(out.colour, 0x00FF00u);
    }
    CInputText cancelled(start);
    cancelled.show();
    Click(cancelled.m_pCancel);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace dialogs_test
