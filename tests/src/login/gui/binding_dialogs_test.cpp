// The account-binding dialogs driven with real clicks and keys, their
// bindings answered by a script that posts the next result to the dialog.
#include "binding_dialogs_fixture.h"

#include "login/config_centre_request.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"

#include <QKeyEvent>
#include <QTest>
#include <QScrollArea>

using namespace logintest;

namespace {

// Sends the press straight to the widget, whether or not it has the focus, and has it handled
// before sendEvent returns. No release follows. The pump afterwards lets messages posted in
// response reach their windows.
void PressBindingKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    Pump();
}

// Clicks are aimed in the dialog's coordinates, so the child's own centre is mapped into them. A
// child of 130 by 30 placed at (110, 50) has its centre at (64, 14) and is clicked at (174, 64).
QPoint CentreInDialog(QWidget* dialog, QWidget* child)
{
    return child->mapTo(dialog, child->rect().center());
}

}  // namespace

class BindingDialogsTest : public BindingDialogFixture {};

TEST_F(BindingDialogsTest, ConfirmAt4103BindsRealThenDemoWithTheSamePasswordAndForwardsTheDemoResult)
{
    // One success for the real binding and one for the demo binding that follows it. With a single
    // outcome the second request would stay unanswered and the wait below would fail.
    m_script.Succeed(2);
    CDlgConfirmPwd dialog(nullptr, &m_target);
    dialog.SetRealAccount(QStringLiteral("61000007"));
    dialog.SetDemoAccount(QStringLiteral("51000009"));
    dialog.SetSituation(4103);
    dialog.SetBindReal(true);
    dialog.SetReportReal(true);
    dialog.SetPromptKind(0);
    Show(dialog);
    EXPECT_TRUE(dialog.Prompt().contains(QStringLiteral("61000007")));
    EXPECT_TRUE(dialog.Prompt().contains(QStringLiteral("51000009")));

    // The blanks around the word must not reach the binding: both recorded calls and the forwarded
    // request hold just "secret".
    dialog.PasswordEdit()->setText(QStringLiteral("  secret  "));
    Click(&dialog, CentreInDialog(&dialog, dialog.OkButton()));
    ASSERT_TRUE(WaitUntil([&] { return m_target.requests.size() == 1; }));

    // An ASSERT, because the lines below index both calls and would read past the end if the demo
    // binding had not followed.
    ASSERT_EQ(m_script.calls.size(), 2u);
    EXPECT_EQ(m_script.calls[0], (ScriptedBinding::Call{QStringLiteral("61000007"), QStringLiteral("secret"), true}));
    EXPECT_EQ(m_script.calls[1], (ScriptedBinding::Call{QStringLiteral("51000009"), QStringLiteral("secret"), false}));
    // Reported as the real account, with the demo binding's message.
    EXPECT_EQ(m_target.messages, (std::vector<uint32_t>{realdemo::kBindDemoResult}));
    EXPECT_EQ(m_target.requests[0].real, 1);
    EXPECT_EQ(m_target.requests[0].account, QStringLiteral("61000007"));
    EXPECT_EQ(m_target.requests[0].password, QStringLiteral("secret"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// SetBindReal and SetReportReal are not called here, so a single success is enough: one call goes
// out with real false, and the forwarded request names the demo account instead of the real one.
TEST_F(BindingDialogsTest, ConfirmWithoutChainBindsTheDemoAccountOnly)
{
    m_script.Succeed(1);
    CDlgConfirmPwd dialog(nullptr, &m_target);
    dialog.SetRealAccount(QStringLiteral("61000007"));
    dialog.SetDemoAccount(QStringLiteral("51000009"));
    dialog.SetSituation(4105);
    Show(dialog);
    dialog.PasswordEdit()->setText(QStringLiteral("pw"));
    Click(&dialog, CentreInDialog(&dialog, dialog.OkButton()));
    ASSERT_TRUE(WaitUntil([&] { return m_target.requests.size() == 1; }));
    ASSERT_EQ(m_script.calls.size(), 1u);
    EXPECT_FALSE(m_script.calls[0].real);
    EXPECT_EQ(m_target.requests[0].real, 0);
    EXPECT_EQ(m_target.requests[0].account, QStringLiteral("51000009"));
}

TEST_F(BindingDialogsTest, AFailureKeepsTheDialogWithItsRedLineUntilThePasswordChanges)
{
    m_script.Fail(-5, "RA0001", "wrong");
    CDlgConfirmPwd dialog(nullptr, &m_target);
    dialog.SetDemoAccount(QStringLiteral("51000009"));
    dialog.SetPromptKind(2);
    Show(dialog);
    dialog.PasswordEdit()->setText(QStringLiteral("bad"));
    Click(&dialog, CentreInDialog(&dialog, dialog.OkButton()));
    // The failure is posted to the dialog, not returned by the click, so its text can be read only
    // once the event loop has delivered it.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.ErrorText().isEmpty(); }));

    EXPECT_EQ(dialog.ErrorText(), FormatBindError(QStringLiteral("RA0001"), QStringLiteral("wrong")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(m_target.messages.empty());
    // The refused password stays in the box fully selected, so typing a new one replaces it.
    EXPECT_EQ(dialog.PasswordEdit()->selectedText(), QStringLiteral("bad"));
    // The line is red on the dialog's background.
    const QImage shot = dialog.grab().toImage();
    // Counts clearly red pixels in a strip 270 wide and 26 high, 7020 in all. Thin text covers
    // little of it and its smoothed edges fall outside the thresholds, so a little over 20 hits is
    // taken as proof that the line is drawn there.
    int red = 0;
    for (int x = 20; x < 290; ++x)
        for (int y = 120; y < 146; ++y) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_GT(red, 20);

    // A failure without a record says so in general terms; any edit empties the line.
    platform::PostWindowMessage(&dialog, realdemo::kBindDemoResult, static_cast<platform::WPARAM>(-1), 0);
    // The message above was posted, not sent, so the text changes only when this pump delivers it.
    Pump();
    EXPECT_EQ(dialog.ErrorText(), LoadTextRes(64657));
    QTest::keyClick(dialog.PasswordEdit(), Qt::Key_X);
    EXPECT_TRUE(dialog.ErrorText().isEmpty());
}

TEST_F(BindingDialogsTest, BlankPasswordSendsNothingEnterDoesNothingEscapeCancels)
{
    // Both dialogs are held to the same rules through their common base. The script and the target
    // are shared by the two rounds, so the checks for emptiness in the second round cover the
    // first as well.
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "real");
        std::unique_ptr<CBindingDialog> dialog;
        if (confirm)
            dialog = std::make_unique<CDlgConfirmPwd>(nullptr, &m_target);
        else
            dialog = std::make_unique<CDlgBindRealAccount>(nullptr, &m_target);
        Show(*dialog);
        // Three blanks count as no password, which is why the error line is expected although the
        // box is not empty.
        dialog->PasswordEdit()->setText(QStringLiteral("   "));
        Click(dialog.get(), CentreInDialog(dialog.get(), dialog->OkButton()));
        EXPECT_EQ(dialog->ErrorText(), LoadLangString(4156));
        // Guards the comparison above, which would also hold if the language string were missing
        // and both sides were empty.
        EXPECT_FALSE(dialog->ErrorText().isEmpty());

        // A usable password is entered first, so that if Return or Enter did trigger OK, the
        // binding would show up in the script's calls.
        dialog->PasswordEdit()->setText(QStringLiteral("pw"));
        PressBindingKey(dialog->PasswordEdit(), Qt::Key_Return);
        PressBindingKey(dialog->PasswordEdit(), Qt::Key_Enter);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(m_script.calls.empty());

        PressBindingKey(dialog->PasswordEdit(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(m_target.messages.empty());
    }
}

TEST_F(BindingDialogsTest, BindRealAt4110BindsTheDemoOnceAndTheParentReceivesTheRealAccount)
{
    m_script.Succeed(2);
    CDlgBindRealAccount dialog(nullptr, &m_target);
    dialog.SetSituation(4110);
    dialog.SetRealAccount(QStringLiteral("61000007"));
    dialog.SetDemoAccount(QStringLiteral("51000009"));
    // Called after the account numbers are set, as the prompt is expected to contain the real one.
    dialog.SetPrompt();
    Show(dialog);
    EXPECT_EQ(dialog.size(), QSize(325, 240));
    EXPECT_TRUE(dialog.Prompt().contains(QStringLiteral("61000007")));
    dialog.PasswordEdit()->setText(QStringLiteral("pw"));
    Click(&dialog, CentreInDialog(&dialog, dialog.OkButton()));
    ASSERT_TRUE(WaitUntil([&] { return !m_target.messages.empty(); }));
    // Gives a surplus message time to arrive before the list is compared with exactly one entry.
    Pump(20);

    ASSERT_EQ(m_script.calls.size(), 2u);
    EXPECT_TRUE(m_script.calls[0].real);
    EXPECT_EQ(m_script.calls[1], (ScriptedBinding::Call{QStringLiteral("51000009"), QStringLiteral("pw"), false}));
    // Two bindings ran but the target hears once, with the real result's message; the confirmation
    // dialog at 4103 forwards the demo result's message instead.
    EXPECT_EQ(m_target.messages, (std::vector<uint32_t>{realdemo::kBindRealResult}));
    EXPECT_EQ(m_target.requests[0].real, 1);
    EXPECT_EQ(m_target.requests[0].account, QStringLiteral("61000007"));
    // The script puts this phone number into each result it posts, so finding it here shows that
    // the request was filled from the binding's answer.
    EXPECT_EQ(m_target.requests[0].phone, QStringLiteral("13800000000"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(BindingDialogsTest, DemoChoiceSizesItselfAndKeepsExactlyOneAccountChecked)
{
    CDLgBindDemoAccount dialog(nullptr, &m_target);
    dialog.SetAccounts(Accounts(3));
    Show(dialog);
    // The height follows the number of accounts: 130 plus 30 for each row, so three rows give 220.
    EXPECT_EQ(dialog.size(), QSize(350, 220));
    EXPECT_EQ(dialog.AccountButton(0)->geometry(), QRect(110, 50, 130, 30));
    // Rows are 30 apart starting at 50, which puts the third at 50 + 2 * 30 = 110.
    EXPECT_EQ(dialog.AccountButton(2)->geometry(), QRect(110, 110, 130, 30));
    EXPECT_TRUE(dialog.ChosenAccount().isEmpty());

    // OK with nothing chosen does nothing.
    Click(&dialog, CentreInDialog(&dialog, dialog.OkButton()));
    EXPECT_TRUE(dialog.isVisible());

    Click(&dialog, CentreInDialog(&dialog, dialog.AccountButton(0)));
    EXPECT_EQ(dialog.ChosenAccount(), QStringLiteral("51000100"));
    // Choosing a second account must release the first; the checks below look at both buttons and
    // at the account the dialog reports.
    Click(&dialog, CentreInDialog(&dialog, dialog.AccountButton(2)));
    EXPECT_FALSE(dialog.AccountButton(0)->IsChecked());
    EXPECT_TRUE(dialog.AccountButton(2)->IsChecked());
    EXPECT_EQ(dialog.ChosenAccount(), QStringLiteral("51000102"));
}

TEST_F(BindingDialogsTest, TwelveDemoAccountsScrollInTenRowsAndCanAllBeChosen)
{
    CDLgBindDemoAccount dialog(nullptr, &m_target);
    dialog.SetAccounts(Accounts(12));
    Show(dialog);
    // The height stops growing at ten rows: 130 + 10 * 30 = 430, where twelve full rows would need
    // 490. The remaining two are reached by scrolling.
    EXPECT_EQ(dialog.size(), QSize(350, 430));
    auto* list = dialog.findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 12; ++i) {
        // The click goes to a point in the dialog, so a row outside the visible part of the list
        // would be missed unless it is scrolled into view first.
        list->ensureWidgetVisible(dialog.AccountButton(i), 0, 0);
        Pump();
        Click(&dialog, CentreInDialog(&dialog, dialog.AccountButton(i)));
        EXPECT_EQ(dialog.ChosenAccount(), QStringLiteral("51000%1").arg(100 + i)) << i;
    }
}

TEST_F(BindingDialogsTest, DemoChoiceConfirmsThePasswordAndHandsTheDemoBindingOn)
{
    m_script.Succeed(1);
    CDLgBindDemoAccount dialog(nullptr, &m_target);
    dialog.SetSituation(4104);
    dialog.SetRealAccount(QStringLiteral("61000007"));
    dialog.SetAccounts(Accounts(2));
    Show(dialog);
    Click(&dialog, CentreInDialog(&dialog, dialog.AccountButton(1)));

    QString prompt;
    // Both start as true, so the checks for false below also prove that the driver ran and read
    // the confirmation dialog.
    bool bindReal = true, reportReal = true;
    // Set up before OK is clicked, because that click opens the confirmation. The prompt and flags
    // are copied out here, while that dialog still exists.
    DriveModal<CDlgConfirmPwd>([&](CDlgConfirmPwd* confirm) {
        prompt = confirm->Prompt();
        bindReal = confirm->BindReal();
        reportReal = confirm->ReportReal();
        confirm->PasswordEdit()->setText(QStringLiteral("pw"));
        Click(confirm, CentreInDialog(confirm, confirm->OkButton()));
    });
    Click(&dialog, CentreInDialog(&dialog, dialog.OkButton()));
    ASSERT_TRUE(WaitUntil([&] { return !m_target.messages.empty(); }));

    EXPECT_EQ(prompt, FormatLangText(LoadTextRes(64693), {QStringLiteral("51000101")}));
    EXPECT_FALSE(bindReal);
    EXPECT_FALSE(reportReal);
    // One call only: the choice dialog leaves the binding to the confirmation and passes on its
    // result without asking for another.
    EXPECT_EQ(m_script.calls, (std::vector<ScriptedBinding::Call>{{QStringLiteral("51000101"), QStringLiteral("pw"), false}}));
    EXPECT_EQ(m_target.messages, (std::vector<uint32_t>{realdemo::kBindDemoResult}));
    EXPECT_EQ(m_target.requests[0].account, QStringLiteral("51000101"));
    EXPECT_EQ(m_target.requests[0].real, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A failure reaching the choice shows in a box, message directly followed by code.
    CDLgBindDemoAccount again(nullptr, &m_target);
    again.SetAccounts(Accounts(1));
    Show(again);
    auto failed = std::make_unique<BindCustomerResult>();
    failed->errorMessage = "refused";
    failed->errorCode = "RA0002";
    // Posted directly to the choice dialog, so its own handling of a failure is tested without a
    // confirmation in between.
    platform::PostWindowMessage(&again, realdemo::kBindDemoResult, static_cast<platform::WPARAM>(-5), 0,
                                std::move(failed));
    Pump();
    EXPECT_EQ(m_box.texts, (std::vector<QString>{QStringLiteral("refusedRA0002")}));
    EXPECT_TRUE(again.isVisible());
}

TEST_F(BindingDialogsTest, TheHubsEntriesRunTheDialogsAndReportTheConfirmation)
{
    CRealDemoLogic logic;
    // Both successes are used up by the first run, which binds the real account and then the demo
    // one; the run ended with Escape needs none.
    m_script.Succeed(2);
    ConfirmPasswordRequest request;
    request.realAccount = QStringLiteral("61000007");
    request.demoAccount = QStringLiteral("51000009");
    request.resultCode = 4103;
    request.direction = 0;
    request.prompt = QStringLiteral("confirm it");
    request.forwardTo = &m_target;
    // These start as false and must turn true at direction 0. The second run then begins with
    // true, so finding false there shows that direction 1 really cleared them.
    bool bindReal = false, reportReal = false;
    DriveModal<CDlgConfirmPwd>([&](CDlgConfirmPwd* confirm) {
        bindReal = confirm->BindReal();
        reportReal = confirm->ReportReal();
        EXPECT_EQ(confirm->Prompt(), QStringLiteral("confirm it"));
        confirm->PasswordEdit()->setText(QStringLiteral("pw"));
        Click(confirm, CentreInDialog(confirm, confirm->OkButton()));
    });
    // Does not return until the confirmation is closed, so the driver above has to be waiting
    // already. OK gives 1.
    EXPECT_EQ(logic.RunConfirmPassword(request), 1);
    EXPECT_TRUE(bindReal);
    EXPECT_TRUE(reportReal);
    Pump();
    ASSERT_EQ(m_target.requests.size(), 1u);
    // Run through the hub, the confirmation reaches the target as SwitchLoginDemo, whereas the
    // dialogs opened directly above are expected to forward kBindDemoResult.
    EXPECT_EQ(m_target.messages[0], platform::msg::SwitchLoginDemo);

    // Direction 1 clears both flags; Escape answers 0.
    request.direction = 1;
    DriveModal<CDlgConfirmPwd>([&](CDlgConfirmPwd* confirm) {
        bindReal = confirm->BindReal();
        reportReal = confirm->ReportReal();
        PressBindingKey(confirm->PasswordEdit(), Qt::Key_Escape);
    });
    EXPECT_EQ(logic.RunConfirmPassword(request), 0);
    EXPECT_FALSE(bindReal);
    EXPECT_FALSE(reportReal);

    // The real-account entry: the login account is the demo number bound after it.
    m_script.Succeed(2);
    // The first run left two calls behind; without clearing them the count below would be four and
    // index 1 would belong to that run.
    m_script.calls.clear();
    DriveModal<CDlgBindRealAccount>([&](CDlgBindRealAccount* dialog) {
        dialog->PasswordEdit()->setText(QStringLiteral("pw"));
        Click(dialog, CentreInDialog(dialog, dialog->OkButton()));
    });
    // The demo account argument is left empty here; the number 51000009 comes in as the login
    // account and is expected as the second binding.
    logic.RunBindRealAccount(QStringLiteral("61000007"), QString(), {}, QStringLiteral("51000009"), 4103, &m_target);
    ASSERT_EQ(m_script.calls.size(), 2u);
    EXPECT_EQ(m_script.calls[1].number, QStringLiteral("51000009"));

    // The demo entry offers the entries.
    int offered = 0;
    DriveModal<CDLgBindDemoAccount>([&](CDLgBindDemoAccount* dialog) {
        offered = dialog->AccountCount();
        // The count is read first, then Escape closes the dialog; without that RunBindDemoAccount
        // would not return.
        PressBindingKey(dialog, Qt::Key_Escape);
    });
    logic.RunBindDemoAccount(Accounts(4), QStringLiteral("61000007"), 4112, &m_target);
    EXPECT_EQ(offered, 4);
}
