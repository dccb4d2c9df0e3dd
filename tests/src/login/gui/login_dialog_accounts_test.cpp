// The remembered accounts of the login window: order, the guest, passwords
// from the secret store, deletion, and a hand-edited User.ini.
#include "login_dialog_fixture.h"

#include "libs/controls/new_combo_box.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace logintest;

namespace {
// Checks how remembered accounts written to User.ini, with passwords in the secret store, appear
// in the login window, and how edits there reach storage again. The tests prepare the files first
// and open the dialog afterwards, since it fills its account list on opening. They then act
// through signals, key strokes, clicks or posted messages, and compare the combo box, the password
// field and the stored values. Posted messages take effect only once Pump has run the event queue.
QStringList Items(const CNewComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
}  // namespace

class LoginAccountsTest : public LoginDialogFixture {};

TEST_F(LoginAccountsTest, NoAccountsLeavesEmptyComboWithNoSelection)
{
    auto& d = Open(LoginDialogStyle::Classic);
    EXPECT_EQ(d.AccountCombo()->count(), 0);
    EXPECT_EQ(d.AccountCombo()->currentIndex(), -1);
    EXPECT_TRUE(d.PasswordEdit()->text().isEmpty());
}

// Last times are compared as unsigned 64-bit numbers: bad/name has 2^64 - 7, huge 2^63 + 5, new
// 200 and old 100, while junk, whose time is no number, comes last. The guest's 999 would put it
// third if it were listed. The name new appears once, at the place of its 200 entry; its 50 entry
// would put it behind old.
TEST_F(LoginAccountsTest, NewestFirstUnsignedGuestNeverListedBadEntriesSurvive)
{
    // 2^63 + 5 is newer than anything signed; the count reaches past the
    // entries; an empty and a duplicate name; a name the account rule refuses.
    PutAccounts({{"old", 0, "100", ""},
                 {"new", 0, "200", ""},
                 {"900000001", 1, "999", "guestpw"},
                 {"huge", 0, "9223372036854775813", ""},
                 {"", 0, "500", ""},
                 {"new", 0, "50", ""},
                 {"bad/name", 0, "-7", ""},
                 {"junk", 0, "not-a-time", ""}},
                12);
    auto& d = Open(LoginDialogStyle::Classic);
    // -7 read unsigned is the largest time of all.
    EXPECT_EQ(Items(d.AccountCombo()), (QStringList{"bad/name", "huge", "new", "old", "junk"}));
    EXPECT_EQ(d.AccountCombo()->currentIndex(), 0);
    EXPECT_EQ(d.AccountCombo()->currentText(), "bad/name");
}

TEST_F(LoginAccountsTest, PasswordOnlyWhenRememberedAndTypingEmptiesIt)
{
    // The second account has a stored password although its flag is 0, so an empty field shows
    // that the flag decides, not a missing secret.
    PutAccounts({{"keeps", 1, "300", "pw-keeps"}, {"forgets", 0, "200", "pw-stale"}});
    for (LoginDialogStyle style : {LoginDialogStyle::Classic, LoginDialogStyle::New}) {
        auto& d = Open(style);
        ASSERT_EQ(Items(d.AccountCombo()), (QStringList{"keeps", "forgets"}));
        EXPECT_EQ(d.PasswordEdit()->text(), "pw-keeps");
        EXPECT_TRUE(d.IsRememberChecked());

        d.AccountCombo()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user,
        // so the test emits it.
        emit d.AccountCombo()->activated(1);
        EXPECT_TRUE(d.PasswordEdit()->text().isEmpty());  // remember 0: the stored password is not used
        EXPECT_FALSE(d.IsRememberChecked());

        d.AccountCombo()->setCurrentIndex(0);
        emit d.AccountCombo()->activated(0);
        EXPECT_EQ(d.PasswordEdit()->text(), "pw-keeps");
        // A typed character makes this a different account, so the password filled in for "keeps"
        // must not stay with "keepsx".
        QTest::keyClicks(d.AccountCombo()->lineEdit(), "x");
        EXPECT_TRUE(d.PasswordEdit()->text().isEmpty());
        EXPECT_TRUE(d.PasswordText().isEmpty());
        EXPECT_EQ(d.AccountText(), "keepsx");
    }
}

TEST_F(LoginAccountsTest, InputsRefuseControlCharactersAndCutPastesToLimit)
{
    auto& d = Open(LoginDialogStyle::Classic);
    QLineEdit* edits[] = {d.AccountCombo()->lineEdit(), d.PasswordEdit()};
    for (QLineEdit* edit : edits) {
        edit->clear();
        // insert applies the length limit and the validator as a paste does. Too long a text is
        // cut to the limit, not refused as a whole.
        edit->insert(QString(100, QLatin1Char('7')));
        EXPECT_EQ(edit->text().size(), CDlgLogin::kMaxInputLength);
        edit->clear();
        // One tab refuses the whole insertion; "abc" without the tab would be wrong too.
        edit->insert(QStringLiteral("ab\tc"));
        EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
    }
}

TEST_F(LoginAccountsTest, DeleteAsksAndRemovesOnlyOnYes)
{
    PutAccounts({{"first", 1, "300", "pw1"}, {"second", 1, "200", "pw2"}, {"third", 0, "100", ""}});
    auto& d = Open(LoginDialogStyle::Classic);

    m_box.answer = 2;  // No
    // The message carries the list index, here 1 for "second", which need not be the selected
    // account.
    platform::PostWindowMessage(&d, CDlgLogin::kDeleteAccountMessage, 1);
    Pump();
    ASSERT_EQ(m_box.texts.size(), 1u);
    EXPECT_TRUE(m_box.texts[0].contains("second"));
    EXPECT_EQ(m_box.captions[0], LoadTextRes(94002));
    // The mask keeps the button and icon bits and leaves other style bits open.
    EXPECT_EQ(m_box.styles[0] & 0x3F, 0x34u);  // Yes/No, warning icon
    EXPECT_EQ(Items(d.AccountCombo()), (QStringList{"first", "second", "third"}));

    m_box.answer = 1;  // Yes: the same index now shows the next account
    platform::PostWindowMessage(&d, CDlgLogin::kDeleteAccountMessage, 0);
    Pump();
    EXPECT_EQ(Items(d.AccountCombo()), (QStringList{"second", "third"}));
    EXPECT_EQ(d.AccountCombo()->currentText(), "second");
    EXPECT_EQ(d.PasswordEdit()->text(), "pw2");
    // Deletion also removes the password from the secret store, not just the list entry.
    EXPECT_EQ(m_secrets->Items().count("account/first"), 0u);
    std::vector<AccountRecord> list;
    GetConfig()->LoadAccountList(list);
    EXPECT_EQ(list.size(), 2u);

    // Deleting the last item of the list selects the one before it.
    platform::PostWindowMessage(&d, CDlgLogin::kDeleteAccountMessage, 1);
    Pump();
    EXPECT_EQ(Items(d.AccountCombo()), (QStringList{"second"}));
    EXPECT_EQ(d.AccountCombo()->currentText(), "second");

    platform::PostWindowMessage(&d, CDlgLogin::kDeleteAccountMessage, 0);
    Pump();
    // An editable combo box can show text without a selected item, so the text and the password
    // are checked as well as the index.
    EXPECT_EQ(d.AccountCombo()->count(), 0);
    EXPECT_EQ(d.AccountCombo()->currentIndex(), -1);
    EXPECT_TRUE(d.AccountCombo()->currentText().isEmpty());
    EXPECT_TRUE(d.PasswordEdit()->text().isEmpty());

    // An index outside the list asks nothing.
    const size_t asked = m_box.texts.size();
    // The list is empty by now, so index 5 is out of range and the number of questions must not
    // grow.
    platform::PostWindowMessage(&d, CDlgLogin::kDeleteAccountMessage, 5);
    Pump();
    EXPECT_EQ(m_box.texts.size(), asked);
}

TEST_F(LoginAccountsTest, RememberedRealAccountAndItsFlagFollowTheBox)
{
    PutData("UserData/User.ini", "[REAL]\nname=80012345\nnCheck=1\n");
    auto& d = Open(LoginDialogStyle::Classic);
    EXPECT_EQ(d.AccountText(), "80012345");
    EXPECT_TRUE(d.RememberBox()->isChecked());

    // Unticking takes effect at once, without a login: the flag becomes 0 and the stored name is
    // emptied.
    Click(&d, d.RememberBox()->geometry().center());
    EXPECT_FALSE(d.RememberBox()->isChecked());
    // Drops cached values so that the reads below show what reached the file.
    platform::ClearProfileCache();
    // The fallback of 9 differs from the expected 0, so a missing key cannot pass; the "x" below
    // does the same for the name.
    EXPECT_EQ(platform::ReadProfileInt("REAL", "nCheck", 9, UserIniPath()), 0);
    EXPECT_TRUE(platform::ReadProfileString("REAL", "name", "x", UserIniPath()).isEmpty());

    // From here the box acts on the demo section, and the real section must keep its 0.
    d.SetDemoSelected(1);
    Click(&d, d.RememberBox()->geometry().center());
    platform::ClearProfileCache();
    EXPECT_EQ(platform::ReadProfileInt("DEMO", "nCheck", 0, UserIniPath()), 1);
    EXPECT_EQ(platform::ReadProfileInt("REAL", "nCheck", 9, UserIniPath()), 0);
}

TEST_F(LoginAccountsTest, PicturesOnlyAsFileNamesUnderImg)
{
    // A plain file name is taken as it is. An empty value, either kind of slash or a double dot
    // gives the default picture; "x..png" is refused although it has no folder part.
    const struct {
        const char* value;
        const char* file;
    } cases[] = {{"", "login_bk.png"},          {"mine.png", "mine.png"},       {"../secret.png", "login_bk.png"},
                 {"sub/x.png", "login_bk.png"}, {"a\\b.png", "login_bk.png"},   {"x..png", "login_bk.png"}};
    for (const auto& c : cases) {
        SetClientValue("PIC", "login-bk", QString::fromUtf8(c.value));
        // The client configuration is held in memory, so it is dropped for the new value to be
        // read.
        DestroyClientConfig();
        platform::ClearProfileCache();
        EXPECT_EQ(LoginPicturePath("login-bk", "login_bk.png"), Install(QString("img/") + c.file)) << c.value;
    }
}
