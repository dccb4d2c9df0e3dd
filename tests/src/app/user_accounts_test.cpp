/*
 * Checks how accounts are remembered: the list lives in UserData/User.ini, while passwords go to
 * the secret store under "account/" plus the name. Tests put ini text in place, act through the
 * CConfig from GetConfig(), and read the result back from the list, the ini file or the store.
 * SaveCurrentAccount works on the user set by SetCurrentUser, so that call has to come first.
 * Per-user order and indent settings are covered as well.
 */
#include "app/config/user_accounts.h"

#include "fixtures/config/fixture.h"

using configtest::ConfigFixture;

class UserAccountsTest : public ConfigFixture {
protected:
    std::vector<AccountRecord> List()
    {
        std::vector<AccountRecord> list;
        GetConfig()->LoadAccountList(list);
        return list;
    }
    static QStringList Names(const std::vector<AccountRecord>& list)
    {
        QStringList names;
        for (const auto& r : list)
            names << r.name;
        return names;
    }
    QByteArray UserIni() { return configtest::ReadText(Data("UserData/User.ini")); }
};

TEST_F(UserAccountsTest, MigratesOlderLayoutMostRecentFirstAndMovesPasswords)
{
    // Five entries go in and four come out: the second of [Real] has the latest time, 999, but no
    // name, so it is dropped instead of leading the list.
    PutData("UserData/User.ini",
            "[Real]\ncount=2\nname1=r1\nnCheck1=5\nLastTime1=100\nEncrypt1=ABCD\nname2=\nLastTime2=999\n"
            "[Demo]\ncount=3\nname1=d1\nLastTime1=300\nname2=d2\nLastTime2=100\nnLang2=2\nnStyle2=1\n"
            "name3=d3\nLastTime3=\n");
    ASSERT_TRUE(GetConfig()->Init());
    const auto list = List();
    // Demo is read first; equal times keep file order (d2 before r1).
    EXPECT_EQ(Names(list), (QStringList{"d1", "d2", "r1", "d3"}));
    EXPECT_EQ(list[1].lang, 2);
    EXPECT_EQ(list[1].style, 1);
    // The older value 5 is reduced to 1.
    EXPECT_EQ(list[2].check, 1);
    EXPECT_EQ(list[2].encrypt, "ABCD");  // from the secret store now
    // An empty time reads as 0, which puts d3 last.
    EXPECT_EQ(list[3].lastTime, 0);
    EXPECT_EQ(m_secrets->Items().at("account/r1"), "ABCD");
    const QByteArray ini = UserIni();
    EXPECT_TRUE(ini.contains("[account]"));
    EXPECT_TRUE(ini.contains("count=4"));
    EXPECT_TRUE(ini.contains("[Real]"));          // older sections stay
    EXPECT_FALSE(ini.contains("ABCD")) << ini.constData();  // but hold no password

    // A second Init changes nothing.
    GetConfig()->Init();
    EXPECT_EQ(UserIni(), ini);
}

TEST_F(UserAccountsTest, AccountSectionCheckIsCaseSensitive)
{
    PutData("UserData/User.ini", "[Account]\ncount=1\nname1=x\n[Demo]\ncount=1\nname1=old\n");
    EXPECT_FALSE(IniHasSection(UserIniPath(), "account"));
    EXPECT_TRUE(IniHasSection(UserIniPath(), "Account"));
}

TEST_F(UserAccountsTest, SaveByExactNameDeleteIgnoringCase)
{
    CConfig* c = GetConfig();
    ASSERT_TRUE(c->SetCurrentUser("Trader", "P1", 1));
    EXPECT_EQ(c->SaveCurrentAccount(), 1);
    EXPECT_EQ(c->SaveCurrentAccount(), 1);  // same name: same entry
    ASSERT_TRUE(c->SetCurrentUser("trader", "P2", 0));
    // The 1 reports success, not a slot or a count: the list holds two entries after this save,
    // since "Trader" and "trader" are different names here.
    EXPECT_EQ(c->SaveCurrentAccount(), 1);
    EXPECT_EQ(platform::ReadProfileInt("account", "count", 0, UserIniPath()), 2);
    EXPECT_EQ(m_secrets->Items().count("account/trader"), 0u);  // not remembered
    EXPECT_EQ(m_secrets->Items().at("account/Trader"), "P1");
    EXPECT_FALSE(UserIni().contains("P1"));

    // Sets the order by hand. "TRADER" matches both entries when case is ignored, so the times
    // decide: "trader" with 200 goes, and "Trader" with 100 keeps its password P1.
    platform::WriteProfileString("account", "lasttime1", "100", UserIniPath());
    platform::WriteProfileString("account", "lasttime2", "200", UserIniPath());
    DeleteAccount("TRADER");  // the first of the list, most recent first: "trader"
    const auto list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Trader");
    EXPECT_EQ(list[0].encrypt, "P1");
}

TEST_F(UserAccountsTest, RememberOffForgetsPasswordAndLastDeletionDropsSection)
{
    CConfig* c = GetConfig();
    ASSERT_TRUE(c->SetCurrentUser("solo", "PW", 1));
    c->SaveCurrentAccount();
    EXPECT_EQ(List().at(0).encrypt, "PW");
    // Saving the same name with the check off removes the password stored before, but keeps the
    // account in the list.
    ASSERT_TRUE(c->SetCurrentUser("solo", "PW", 0));
    c->SaveCurrentAccount();
    EXPECT_TRUE(m_secrets->Items().empty());
    EXPECT_EQ(List().at(0).check, 0);

    // Deleting the last account removes the whole section; the next Init writes it anew with a
    // count of 0.
    DeleteAccount("solo");
    EXPECT_FALSE(IniHasSection(UserIniPath(), "account"));
    c->Init();
    EXPECT_TRUE(IniHasSection(UserIniPath(), "account"));
    EXPECT_EQ(platform::ReadProfileString("account", "count", "", UserIniPath()), "0");
}

TEST_F(UserAccountsTest, WithoutSecretStoreAccountIsKeptWithoutPassword)
{
    // Installs a store that refuses every write. The save still succeeds and the check stays 1;
    // only the password is missing, and it must not end up in the ini file instead.
    SetSecretStore(std::make_unique<InMemorySecretStore>(false));
    CConfig* c = GetConfig();
    ASSERT_TRUE(c->SetCurrentUser("nokeys", "PW", 1));
    EXPECT_EQ(c->SaveCurrentAccount(), 1);
    EXPECT_FALSE(RememberAccountPassword("nokeys", "PW", true));
    const auto list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].check, 1);
    EXPECT_EQ(list[0].encrypt, "");
    EXPECT_FALSE(UserIni().contains("PW"));
}

TEST_F(UserAccountsTest, SaveWithoutUserWritesNothing)
{
    // No user has been set, so the save returns 0 and does not even create the file.
    EXPECT_EQ(GetConfig()->SaveCurrentAccount(), 0);
    EXPECT_FALSE(QFile::exists(UserIniPath()));
}

TEST_F(UserAccountsTest, UserListInfoAndPerUserFiles)
{
    PutData("UserData/User.ini", "[REAL]\nname=真实账户\nnCheck=1\n[DEMO]\nname=d\n[INFO]\nnStyle=7\n");
    CConfig* c = GetConfig();
    c->LoadUserListInfo();
    EXPECT_EQ(c->m_strRealName, QString("真实账户"));
    EXPECT_EQ(c->m_nRealCheck, 1);
    EXPECT_EQ(c->m_strDemoName, "d");
    EXPECT_EQ(c->m_nSkin, 1);
    // Read as unsigned, -1 is 4294967295 and so counts as too large, ending at 1 just as 7 did.
    PutData("UserData/User.ini", "[INFO]\nnStyle=-1\n");
    // The file was read before it was rewritten, so the cached text has to go first.
    platform::ClearProfileCache();
    c->LoadUserListInfo();
    EXPECT_EQ(c->m_nSkin, 1);  // compared unsigned

    ASSERT_TRUE(c->SetCurrentUser("u", "", 0));
    PutData("UserData/u/OrderInfo.ini", "[XAUUSD]\nBand=3\nHands=0.001\nnPips=20\n[EURUSD]\nHands=1.5\n");
    // Start values that no expected result shares, so an output left unset would show.
    int band = -1, pips = -1;
    double lots = 0;
    LoadOrderInfo("XAUUSD", band, lots, pips);
    EXPECT_EQ(band, 3);
    // 0.001 is raised to 0.01, while 1.5 below passes unchanged.
    EXPECT_DOUBLE_EQ(lots, 0.01);
    EXPECT_EQ(pips, 20);
    LoadOrderInfo("EURUSD", band, lots, pips);
    EXPECT_DOUBLE_EQ(lots, 1.5);
    // The EURUSD section has no Band: the result is 0, not the 3 left from the call before.
    EXPECT_EQ(band, 0);

    // The user's setting.ini does not exist yet at this point.
    EXPECT_TRUE(IsIndentSectionMissing());
    PutData("UserData/u/setting.ini", "[defaultindent]\nbtnExpand=3\n");
    platform::ClearProfileCache();
    EXPECT_FALSE(IsIndentSectionMissing());
    // The stored 3 counts as true.
    EXPECT_TRUE(LoadIndentExpand());
}

// Counts in User.ini are the user's to edit: a huge or negative one neither
// hangs the account reads nor overflows the index a save picks.
TEST_F(UserAccountsTest, CountsFromTheFileAreCapped)
{
    // With the largest int as count, only the one named entry comes back; negative counts give an
    // empty list.
    const struct {
        const char* count;
        QStringList names;
    } cases[] = {
        {"2147483647", {"a1"}},
        {"-1", {}},
        {"-2147483648", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        PutData("UserData/User.ini", QByteArray("[account]\ncount=") + c.count + "\nname1=a1\n");
        EXPECT_EQ(Names(List()), c.names);
        // This text has no [account] section, so the same counts now go through the reading of the
        // older layout.
        PutData("UserData/User.ini", QByteArray("[Real]\ncount=") + c.count + "\nname1=a1\n");
        EXPECT_EQ(Names(List()), c.names);
    }

    // A save into a file whose count runs past its entries takes the first
    // empty slot, which the next read reaches.
    PutData("UserData/User.ini", "[account]\ncount=2147483647\nname1=a1\n");
    ASSERT_TRUE(GetConfig()->SetCurrentUser("b2", "P", 0));
    EXPECT_EQ(GetConfig()->SaveCurrentAccount(), 1);
    EXPECT_EQ(platform::ReadProfileString("account", "name2", "", UserIniPath()), "b2");
    EXPECT_EQ(Names(List()).size(), 2);
}

// The configuration refuses what the store refuses: a user it accepted got
// ini files but no store, and every save failed silently.
TEST_F(UserAccountsTest, ConfigurationRefusesNamesTheStoreRefuses)
{
    // Covers a leading dot, the parent folder, a path separator and a trailing space. "a.b" below
    // shows that a dot inside a name is accepted.
    for (const char* name : {".hidden", "..", "a/b", "pad "}) {
        // Declared inside the loop, so the message for one name cannot satisfy the check for the
        // next.
        QString error;
        EXPECT_FALSE(GetConfig()->SetCurrentUser(QString::fromUtf8(name), "P", 0, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    EXPECT_TRUE(GetConfig()->SetCurrentUser("a.b", "P", 0));
}
