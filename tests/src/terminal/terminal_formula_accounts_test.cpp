// Two accounts logging in one after another in one process: each reads and
// writes its own formula file, and a formula one of them made never shows
// for the other.
#include "terminal_fixture.h"

#include "formula/records/formular_content.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formular_store.h"

namespace terminaltest {
namespace {

// Runs two whole sessions in one process on one data folder, the first adding a formula, the
// second under a newly created account. The same catalogue object is asked in both, so what the
// first session left in memory would show in the second. What was stored is read from disk after
// each exit through the frame.
class TerminalFormulaAccountsTest : public TerminalFixture {
protected:
    // LogIn() with another account: a new user's first-login page and
    // disclaimer come again.
    void LogInAs(const QString& account, const QString& password)
    {
        ASSERT_TRUE(TypeLogin(account, password));
        ConfirmFirstLoginPageWhenShown();
        QTest::mouseClick(LoginDialog()->LoginButton(), Qt::LeftButton);
        // The login may stop at the disclaimer or go straight to the workspace; waiting for the
        // workspace alone would time out with the disclaimer unanswered.
        ASSERT_TRUE(WaitUntil([&] { return ShownDisclaimer() || WorkspaceShown(); }, 30000)) << LogText().toStdString();
        if (CDlgLoginSM* page = ShownDisclaimer())
            AgreeToDisclaimer(page);
        ASSERT_TRUE(WaitUntil([&] { return WorkspaceShown(); }, 30000)) << LogText().toStdString();
    }

    // Parses the account's file itself, not the catalogue. A file that cannot be opened gives an
    // empty list, so a check that a name is absent needs one that the list is not empty.
    QStringList FileFormulas(const QString& account) const
    {
        QFile file(DataDir() + QStringLiteral("UserData/") + account + QStringLiteral("/formular.dat"));
        QStringList names;
        if (file.open(QIODevice::ReadOnly))
            for (const auto& record : formula::ParseFormularStoreFile(file.readAll()))
                names << record->name;
        return names;
    }
};

TEST_F(TerminalFormulaAccountsTest, EachAccountReadsAndWritesItsOwnFormulas)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    formula::FormulaCatalogue& catalogue = formula::GetFormulaCatalogue();
    ASSERT_GT(catalogue.Count(), 0) << "the installation's set";
    auto mine = CFormularContent::CreateObject();
    mine->name = QStringLiteral("MINE");
    mine->source = QStringLiteral("x:close;");
    catalogue.AddFormular(std::move(mine));
    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
    EXPECT_TRUE(FileFormulas(Account()).contains(QStringLiteral("MINE")));
    // No copy may land in the folder above the accounts' own, where both would share it.
    EXPECT_FALSE(QFileInfo::exists(DataDir() + QStringLiteral("UserData/formular.dat")));

    uint32_t second = 0;
    QByteArray password;
    QString error;
    ASSERT_TRUE(Dealer().CreateAccount("13800000001", 10000, &second, &password, &error)) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(Compose());
    ASSERT_NO_FATAL_FAILURE(LogInAs(QString::number(second), QString::fromUtf8(password)));
    // An empty catalogue would pass the next check for nothing.
    EXPECT_GT(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.FindFormular(QStringLiteral("MINE")), nullptr);
    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
    EXPECT_FALSE(FileFormulas(QString::number(second)).isEmpty());
    EXPECT_FALSE(FileFormulas(QString::number(second)).contains(QStringLiteral("MINE")));
    // The second session's exit must leave the first account's file as it was.
    EXPECT_TRUE(FileFormulas(Account()).contains(QStringLiteral("MINE")));
}

}  // namespace
}  // namespace terminaltest
