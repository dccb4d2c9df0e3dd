/*
 * Exercises the shared settings object from GetConfig() against ini files that the fixture writes
 * into its data directory. The tests set state such as m_bDemo, the language or the current user
 * first, then call a loader or getter and compare fields, because the environment flag decides
 * which directory and server file are read. Saving and loading of user settings goes through a
 * replaceable steps interface, which one test swaps for a counter. The last test leaves the
 * fixture's files and reads the ones in the source tree.
 */
#include "app/config/user_accounts.h"
#include "app/config_blobs/config_steps.h"
#include "fixtures/config/fixture.h"

using configtest::ConfigFixture;

class ConfigTest : public ConfigFixture {};

TEST_F(ConfigTest, DefaultsWithoutAnyFile)
{
    CConfig* c = GetConfig();
    EXPECT_EQ(c->m_colors[32], 0xCDCDCDu);
    EXPECT_EQ(c->m_colors[31], 0x00FFFFu);
    EXPECT_EQ(c->m_colors[35], 0u);
    EXPECT_EQ(c->m_colors[59], 0u);
    EXPECT_EQ(c->m_options[1], 1);
    EXPECT_EQ(c->m_options[15], 16);
    EXPECT_EQ(c->m_options[14], 0);
    EXPECT_EQ(c->m_fonts[9].lfHeight, -12);
    EXPECT_EQ(c->m_fonts[9].lfCharSet, 134);
    EXPECT_EQ(c->m_indicatorNames[3], "MA");
    EXPECT_EQ(c->GetCompanyId(), "1");
    c->LoadTradeServers();
    ASSERT_EQ(c->m_vecTradeHosts.size(), 1u);  // count defaults to 1
    // The default count asks for one host, and a host key that is missing is filled with this
    // placeholder address.
    EXPECT_EQ(c->m_vecTradeHosts[0], "0.0.0.0");
    EXPECT_EQ(c->m_nVersion, 0);
    EXPECT_FALSE(CConfig::GetAutorun());
    EXPECT_EQ(CConfig::GetAutorunName(), "");
}

TEST_F(ConfigTest, EnvironmentSwitchChangesEveryPath)
{
    // The count says 3 but just host1 is given, so the list must be padded with two placeholder
    // addresses.
    Put("config/demo/rurid.ini", "[QVTRADESVR]\ncount=3\nhost1=10.0.0.1\nport=17001\n[REPORT]\nURL=http://d/r\n");
    Put("config/real/rurid.ini", "[QVTRADESVR]\ncount=1\nhost1=10.9.9.9\nport=9000\n");
    Put("config/demo/kdatadown.ini", "[log]\nclient_loglevel=4\n");
    Put("config/real/kdatadown.ini", "[log]\n");
    Put("config/rurid.ini", "[Version]\nMajor=1\nMinor=2\nThirdVer=3\n");
    CConfig* c = GetConfig();
    c->m_bDemo = 1;
    EXPECT_TRUE(c->GetEnvConfigDir().endsWith("config/demo/"));
    EXPECT_TRUE(c->GetServerIniPath().endsWith("config/ruriddemo.ini"));
    // The environment flag is set before the loaders run, since they pick the demo or real
    // directory from it.
    c->LoadTradeServers();
    c->LoadKDataLogLevel();
    EXPECT_EQ(c->m_vecTradeHosts, (std::vector<QString>{"10.0.0.1", "0.0.0.0", "0.0.0.0"}));
    EXPECT_EQ(c->m_nTradePort, 17001);
    EXPECT_EQ(c->m_strReportUrl, "http://d/r");
    EXPECT_EQ(c->m_nKDataLogLevel, 4);
    // Version 1.2.3 packs as (1 * 65536 + 2) * 100 + 3 = 6553803.
    EXPECT_EQ(c->m_nVersion, 6553803);

    c->m_bDemo = 0;
    EXPECT_TRUE(c->GetEnvConfigDir().endsWith("config/real/"));
    EXPECT_TRUE(c->GetServerIniPath().endsWith("config/ruridreal.ini"));
    c->LoadTradeServers();
    c->LoadKDataLogLevel();
    // Reloading replaces the list: the three demo entries are gone and the single real host
    // remains.
    EXPECT_EQ(c->m_vecTradeHosts, (std::vector<QString>{"10.9.9.9"}));
    EXPECT_EQ(c->m_nKDataLogLevel, 0);  // key missing: logging stops
}

TEST_F(ConfigTest, CountOfZeroOrLessGivesNoHosts)
{
    // host1 is present, but the count decides. A file that was not read would give the default
    // count of 1 and one host, so the empty list also shows that this file was used.
    Put("config/real/rurid.ini", "[QVTRADESVR]\ncount=-2\nhost1=1.1.1.1\n");
    GetConfig()->LoadTradeServers();
    EXPECT_TRUE(GetConfig()->m_vecTradeHosts.empty());
}

TEST_F(ConfigTest, SystemSwitchesAndAutorunName)
{
    // autorun=5 must read as on, so a value other than 1 counts too. The empty autorun_name makes
    // the name fall back to main-title in ziver.ini.
    Put("config/rurid.ini", "[system]\nautorun=5\nlock=2\nautorun_name=\n");
    Put("config/ziver.ini", "[TEXT]\nmain-title=演示终端\nmain-titlew=Demo\n");
    EXPECT_TRUE(CConfig::GetAutorun());
    EXPECT_EQ(GetLockMode(), 2);
    EXPECT_EQ(CConfig::GetAutorunName(), QString("演示终端"));
    CConfig::SetAutorun(false);
    CConfig::SetTrayMode(true);
    EXPECT_FALSE(CConfig::GetAutorun());
    EXPECT_TRUE(CConfig::GetTrayMode());
    // Reads the file itself, because the getter alone would not prove that the switch was written
    // to disk.
    EXPECT_TRUE(configtest::ReadText(Data("config/rurid.ini")).contains("tray=1"));
    EXPECT_EQ(GetLockMode(), 2);  // the rest of the file is kept
}

TEST_F(ConfigTest, SetCurrentUserReadsLinksAndRefusesBadNames)
{
    Put("config/ruriddemo.ini", "[NEWS]\nredirect=http://127.0.0.1:17080/api\nredirectReport=http://127.0.0.1:17080/rep\n");
    Put("config/ruridreal.ini", "[NEWS]\nredirect=http://real/api\n");
    Put("config/ziver.ini", "[CONFIGVALUE]\nlogin-companyid=42\n");
    CConfig* c = GetConfig();
    c->m_bDemo = 1;
    ASSERT_TRUE(c->SetCurrentUser("demo01", "A1B2", 1));
    // SetCurrentUser takes both links from the demo server file, as m_bDemo was set before the
    // call.
    EXPECT_EQ(c->GetWebApiUrl(), "http://127.0.0.1:17080/api");
    EXPECT_EQ(c->GetReportUrl(), "http://127.0.0.1:17080/rep");
    EXPECT_EQ(c->GetCompanyId(), "42");
    QString link, company;
    ReadRealNewsLink(link, company);
    // ReadRealNewsLink gives the real environment's link even though the demo flag is still on.
    EXPECT_EQ(link, "http://real/api");

    // The user name becomes a directory under UserData, so separators, parent references, line
    // breaks and an empty name are refused.
    for (const QString& bad : {QString("../x"), QString("a/b"), QString(".."), QString("a\nb"), QString(""), QString("a\\b")}) {
        QString error;
        EXPECT_FALSE(c->SetCurrentUser(bad, "p", 0, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // A refused name must leave the earlier user in place, not a half-changed state.
        EXPECT_EQ(c->GetUserName(), "demo01");
    }
    // Characters outside ASCII are allowed in a name, and so is an empty second argument.
    EXPECT_TRUE(c->SetCurrentUser(QString("交易员"), "", 0));
    EXPECT_TRUE(c->UserDir().endsWith(QString("UserData/交易员/")));
}

TEST_F(ConfigTest, ToggleNameDisplayFollowsLanguage)
{
    PutLanguages();
    CConfig* c = GetConfig();
    // In language 2 the toggle moves between 2 and 0.
    GetLangPublic()->SetLanguage(2);
    c->m_nNameDisplay = 2;
    c->ToggleNameDisplay();
    EXPECT_EQ(c->m_nNameDisplay, 0);
    c->ToggleNameDisplay();
    EXPECT_EQ(c->m_nNameDisplay, 2);
    // In language 1 the same starting value 2 leads to 1 instead of 0.
    GetLangPublic()->SetLanguage(1);
    c->ToggleNameDisplay();
    EXPECT_EQ(c->m_nNameDisplay, 1);
    // A mode outside the known values is brought back to 0, so a bad stored number cannot stick.
    c->m_nNameDisplay = 7;
    c->ToggleNameDisplay();
    EXPECT_EQ(c->m_nNameDisplay, 0);
}

TEST_F(ConfigTest, TradeStoreNamesFollowTheChosenLanguage)
{
    // The trade store's name language (0 simplified, 1 traditional, 2 English)
    // by the chosen language and the product-label mode (2 codes).
    PutLanguages();
    CConfig* c = GetConfig();
    // Language 2 or mode 2 gives 2 in these rows. Otherwise the result equals the mode, not the
    // language: the last row has language 0 with mode 1 and expects 1.
    const struct {
        int language, nameDisplay, expected;
    } table[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {2, 1, 2}, {0, 2, 2}, {1, 2, 2}, {0, 1, 1},
    };
    for (const auto& row : table) {
        GetLangPublic()->SetLanguage(row.language);
        // Confirms that the switch took effect, so a language that failed to load stops the test
        // here and is not blamed on ProductNameLanguage.
        ASSERT_EQ(GetLangPublic()->GetLanguage(), row.language);
        c->m_nNameDisplay = row.nameDisplay;
        EXPECT_EQ(ProductNameLanguage(), row.expected) << row.language << " " << row.nameDisplay;
    }
}

TEST_F(ConfigTest, SignAndPriceCompareColors)
{
    CConfig* c = GetConfig();
    // Values very near zero count as zero: 0.0000005 takes the flat colour at index 36, while
    // 0.000002 is already positive and takes index 35.
    EXPECT_EQ(c->GetSignColor(0.0000005f), c->m_colors[36]);
    EXPECT_EQ(c->GetSignColor(0.000002f), c->m_colors[35]);
    EXPECT_EQ(c->GetSignColor(-0.01f), c->m_colors[37]);
    // With 2 as the first argument both prices round to 1.23, so they count as equal. This form
    // returns 0 for that; the OrFlat form below returns the flat colour.
    EXPECT_EQ(c->GetPriceCompareColor(2, 1.2345f, 1.2340f), 0u);
    // A reference price of zero gives a fixed grey instead of an up or down colour.
    EXPECT_EQ(c->GetPriceCompareColor(2, 5.0f, 0.0f), 0x7F7F7Fu);
    EXPECT_EQ(c->GetPriceCompareColorOrFlat(2, 1.2345f, 1.2340f), GetColorManager()->GetColor(CLR_FLAT));
    EXPECT_EQ(c->GetPriceCompareColor(2, 1.30f, 1.20f), GetColorManager()->GetColor(CLR_UP));
    // Mode 1 swaps the two colours, so the same rising pair now gets CLR_DOWN.
    GetUserUsageHabit()->m_nUpDownColorMode = 1;
    EXPECT_EQ(c->GetPriceCompareColor(2, 1.30f, 1.20f), GetColorManager()->GetColor(CLR_DOWN));
}

// The painters' option numbers, pinned to the fields the tree gives them.
TEST_F(ConfigTest, DisplayOptionsByNumber)
{
    CConfig* c = GetConfig();
    // Option numbers start at 278 for m_options[0], so 279 is slot 1 and 298 is slot 20.
    for (int n : {279, 284, 286, 290, 294, 298})
        EXPECT_EQ(c->DisplayOption(n), 1) << n;
    EXPECT_EQ(c->DisplayOption(292), 0);
    EXPECT_EQ(c->DisplayOption(293), 16);  // m_options[15]

    // Gives each colour slot its own value, so an offset that is wrong by one cannot pass.
    for (int i = 0; i < kChartColorCount; ++i)
        c->m_colors[static_cast<size_t>(i)] = 0x010000u + static_cast<COLORREF>(i);
    // Colour numbers 0 to 47 map to m_colors[n + 12], ending at slot 59. Numbers 23 to 25 reach
    // slots 35 to 37, the ones GetSignColor uses.
    for (int n : {0, 23, 24, 25, 47}) {
        EXPECT_EQ(c->OptionColor(n), 0x010000u + static_cast<COLORREF>(n + 12)) << n;
        EXPECT_EQ(c->DisplayOption(n), static_cast<int>(0x010000 + n + 12)) << n;
    }
    EXPECT_EQ(c->GetSignColor(1.0f), 0x010000u + 35);
    EXPECT_EQ(c->GetSignColor(0.0f), 0x010000u + 36);
    EXPECT_EQ(c->GetSignColor(-1.0f), 0x010000u + 37);

    c->m_fonts[9].lfHeight = -17;
    c->m_fonts[9].lfWeight = 400;
    // A font spans 92 / 4 = 23 numbers and the first starts at 48, so font 9 starts at 48 + 23 * 9
    // = 255 and the range ends at 277.
    ASSERT_EQ(c->OptionFont(255), &c->m_fonts[9]);
    EXPECT_EQ(c->OptionFont(48), &c->m_fonts[0]);
    EXPECT_EQ(c->DisplayOption(255), -17);      // lfHeight, the first word
    EXPECT_EQ(c->DisplayOption(255 + 4), 400);  // lfWeight
    EXPECT_EQ(c->OptionFont(256), nullptr);     // inside a font, not its start
    EXPECT_EQ(c->OptionFont(278), nullptr);

    c->m_nSkin = 1;
    EXPECT_EQ(c->DisplayOption(354), 1);
    EXPECT_TRUE(c->SetDisplayOption(354, 0));
    EXPECT_EQ(c->m_nSkin, 0);
    EXPECT_TRUE(c->SetDisplayOption(292, 1));
    EXPECT_EQ(c->m_options[14], 1);
    EXPECT_TRUE(c->SetDisplayOption(24, 0x123456));
    EXPECT_EQ(c->m_colors[36], 0x123456u);
    // Writing to a font's first number changes its height, the counterpart of reading 255 above.
    EXPECT_TRUE(c->SetDisplayOption(48, -20));
    EXPECT_EQ(c->m_fonts[0].lfHeight, -20);

    // Numbers between the tables and outside them read 0 and change nothing.
    for (int n : {-1, 328, 353, 355, 100000}) {
        EXPECT_EQ(c->DisplayOption(n), 0) << n;
        EXPECT_FALSE(c->SetDisplayOption(n, 5)) << n;
    }
    // 48 is a valid option number, the first font's height, but OptionColor must still refuse it
    // as it lies past the last colour.
    EXPECT_EQ(c->OptionColor(48), 0u);
    EXPECT_EQ(c->OptionColor(-1), 0u);
}

namespace {
// Stands in for the real storage steps and counts the calls. Saving also empties the hot keys of
// the configuration it is given; loading leaves that object untouched.
struct RecordingSteps : IConfigStoreSteps {
    int loads = 0, saves = 0;
    void LoadUserSettings(CConfig&) override { ++loads; }
    void SaveUserSettings(CConfig& c) override { ++saves; c.m_hotKeys.clear(); }
};
}  // namespace

TEST_F(ConfigTest, ClearSavesOnlyWhenLoggedInAndAlwaysDropsBackupList)
{
    PutData("config/qvsvrback.ini", "[QVGAMESVR]\ncount=1\n");
    RecordingSteps steps;
    CConfig* c = GetConfig();
    c->SetStoreSteps(&steps);
    c->m_hotKeys.resize(3);
    c->LoadUserSettings();
    EXPECT_EQ(steps.loads, 1);
    // The stub's load does not touch the hot keys, so it is CConfig::LoadUserSettings that drops
    // the three old entries.
    EXPECT_TRUE(c->m_hotKeys.empty());
    ASSERT_TRUE(c->SetCurrentUser("u1", "PW", 1));
    // First call without a login: the backup server list is deleted, but neither the save step nor
    // User.ini may result.
    c->Clear();
    EXPECT_EQ(steps.saves, 0);
    EXPECT_FALSE(QFile::exists(Data("config/qvsvrback.ini")));
    EXPECT_FALSE(QFile::exists(Data("UserData/User.ini")));

    // Both login flags are set before the second Clear(), which must then save exactly once.
    c->SetAppLoggedIn(true);
    c->m_bLoggedIn = 1;
    c->m_nTradePanelExpanded = 1;
    c->m_strDefaultTradeIp = "127.0.0.1";
    c->m_nDefaultTradePort = 17001;
    c->Clear();
    EXPECT_EQ(steps.saves, 1);
    EXPECT_TRUE(LoadIndentExpand());
    EXPECT_FALSE(IsIndentSectionMissing());
    const QByteArray info = configtest::ReadText(Data("UserData/u1/UserDataInfo.ini"));
    EXPECT_TRUE(info.contains("Port=17001")) << info.constData();
    // Empties the address in memory, so the value checked below must come from the file that
    // Clear() wrote.
    c->m_strDefaultTradeIp.clear();
    c->LoadUserDataInfo();
    EXPECT_EQ(c->m_strDefaultTradeIp, "127.0.0.1");
    EXPECT_EQ(c->m_nDefaultTradePort, 17001);
    // The password given to SetCurrentUser ends up in the secret store, under a key built from the
    // user name.
    EXPECT_EQ(m_secrets->Items().at("account/u1"), "PW");
}

TEST_F(ConfigTest, ShippedFilesGiveTheDemoDealer)
{
    // From here on the files are those of the source tree, so a change to the shipped ini files
    // can break this test.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/"));
    CConfig* c = GetConfig();
    c->m_bDemo = 1;
    c->LoadTradeServers();
    c->LoadKDataLogLevel();
    EXPECT_EQ(c->m_vecTradeHosts, (std::vector<QString>{"127.0.0.1"}));
    EXPECT_EQ(c->m_nTradePort, 17001);
    EXPECT_GT(c->m_nKDataLogLevel, 0);
    // The version formula gives 65536 * 100 for 1.0.0.
    EXPECT_EQ(c->m_nVersion, 65536 * 100);
    ASSERT_TRUE(c->SetCurrentUser("demo", "", 0));
    EXPECT_TRUE(c->GetWebApiUrl().startsWith("https://127.0.0.1:17080"));
    EXPECT_TRUE(GetClientConfig()->GetWebUrl(1).startsWith("https://127.0.0.1:17080"));
    EXPECT_EQ(GetClientConfig()->FindDepositButton(), -1);  // the demo tool bar has no deposit button
    EXPECT_FALSE(GetClientConfig()->GetText(3).isEmpty());
    // The button index changes from -1 to 10 with just the flag changed; the test calls no reload
    // in between.
    c->m_bDemo = 0;
    EXPECT_EQ(GetClientConfig()->FindDepositButton(), 10);
    c->LoadTradeServers();
    EXPECT_TRUE(c->m_vecTradeHosts.empty());  // the real environment names no server
    c->LoadKDataLogLevel();
    EXPECT_GT(c->m_nKDataLogLevel, 0);
}
