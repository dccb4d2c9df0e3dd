/*
 * Checks the client's settings reader against ini files that each test writes itself:
 * config/ziver.ini for the client and config/ruridreal.ini for the server side. Two caches lie
 * between a file and an answer. The profile cache holds file contents and is emptied with
 * ClearProfileCache; numbers and strings of CONFIGVALUE are kept a second time by the reader until
 * ReloadConfigValues. Captions instead follow the language type of CTextRes at each call.
 */
#include "fixtures/config/fixture.h"

using configtest::ConfigFixture;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ClientConfigTest : public ConfigFixture {};

TEST_F(ClientConfigTest, DefaultsWithoutFile)
{
    CClientConfig* cc = GetClientConfig();
    EXPECT_EQ(cc->GetText(3), "");
    EXPECT_EQ(cc->GetWindowClassName(), CClientConfig::DefaultWindowClassName());
    // Each number has its own default, so a missing file doesn't mean 0 for all of them.
    EXPECT_EQ(cc->GetConfigInt(7), 3223601);
    EXPECT_EQ(cc->GetConfigInt(3), 0);
    EXPECT_EQ(cc->GetConfigString(10), "QMR7-help.pdf");
    EXPECT_EQ(cc->GetSkinDir(), ".");
    EXPECT_EQ(cc->GetPicPath(1), "");
    EXPECT_EQ(cc->GetWebUrl(22), "");
    // -1 stands for "no such button"; a hit gives the button's position, as in the server file
    // test below.
    EXPECT_EQ(cc->FindDepositButton(), -1);
    // Switch defaults, and numbers outside 1..19 are true.
    EXPECT_TRUE(cc->ReadFeatureSwitch(1));
    EXPECT_FALSE(cc->ReadFeatureSwitch(10));
    EXPECT_FALSE(cc->ReadFeatureSwitch(12));
    EXPECT_TRUE(cc->ReadFeatureSwitch(0));
    EXPECT_TRUE(cc->ReadFeatureSwitch(20));
    EXPECT_EQ(cc->GetSpreadFloat(), 0);
}

TEST_F(ClientConfigTest, TwinKeysFollowTheLanguageType)
{
    Put("config/ziver.ini",
        "[TEXT]\nmain-title=终端\nmain-titlew=Terminal\nwndclass-name=cls\nwndclass-namew=other\n"
        "[BLOCK]\nblockname1=自选\nblocknamew1=Favourites\n");
    CClientConfig* cc = GetClientConfig();
    EXPECT_EQ(cc->GetText(3), QString("终端"));
    EXPECT_EQ(cc->GetBlockName(1), QString("自选"));
    // Takes effect at the next call, with no reload: type 2 reads the keys ending in w. Text 4 has
    // such a key in the file as well, yet keeps reading wndclass-name.
    CTextRes::GetInstance()->SetLangType(2);
    EXPECT_EQ(cc->GetText(3), "Terminal");
    EXPECT_EQ(cc->GetText(4), "cls");  // no twin
    EXPECT_EQ(cc->GetBlockName(1), "Favourites");
}

TEST_F(ClientConfigTest, HashCaptionsAreTextIdsInTheCurrentLanguage)
{
    PutLanguages();
    Put("config/ziver.ini",
        "[TEXT]\ncommission-name=#200\ncommission-namew=#200\n"
        "[BLOCK]\nblockname1=#200\nblocknamew1=#200\nblockname2=#x\nblocknamew2=#0\n"
        "[COMMONTOOLBAR]\nbuttonname1=#200\nbuttonnamew1=#200\n");
    CClientConfig* cc = GetClientConfig();
    for (int lang : {0, 1, 2}) {
        CTextRes::GetInstance()->SetLangType(lang);
        const QString expected = QString("textres%1").arg(lang);
        EXPECT_EQ(cc->GetText(6), expected);
        EXPECT_EQ(cc->GetBlockName(1), expected);
        // GetText and GetBlockName pick the twin key themselves; for tool buttons the caller picks
        // it by choosing the getter.
        EXPECT_EQ(lang == 0 ? cc->GetToolButtonName(1) : cc->GetToolButtonNameW(1), expected);
    }
    // Not a text id: shown as written.
    EXPECT_EQ(cc->GetBlockName(2), "#0");
    // The loop left type 2 behind, which is why "#0" came from blocknamew2 just above. Type 0 goes
    // back to the plain key and its "#x".
    CTextRes::GetInstance()->SetLangType(0);
    EXPECT_EQ(cc->GetBlockName(2), "#x");
}

TEST_F(ClientConfigTest, BlockScanStopsAtFirstZero)
{
    Put("config/ziver.ini",
        "[BLOCK]\nblockid1=255\nblockname1=A\nblockid2=0\nblockid3=7\nblockname3=C\n"
        "[SELECTBLOCK]\nblockname2=S2\n");
    CClientConfig* cc = GetClientConfig();
    EXPECT_EQ(cc->GetBlockNameById(255), "A");
    // Id 7 has a name in the file, but blockid2=0 ends the scan before blockid3 is reached.
    EXPECT_EQ(cc->GetBlockNameById(7), "");
    EXPECT_EQ(cc->GetSelectBlockName(2), "S2");
    Put("config/ziver.ini",
        "[BLOCK]\nblockid1=1\nblockid2=2\nblockid3=3\nblockid4=4\nblockid5=5\nblockid6=6\nblockid7=7\n"
        "blockid8=8\nblockid9=9\nblockid10=10\nblockname10=Ten\nblockname9=Nine\n");
    platform::ClearProfileCache();
    EXPECT_EQ(cc->GetBlockNameById(9), "Nine");
    // The scan covers positions 1 to 9, so the tenth entry is not found although it is complete.
    EXPECT_EQ(cc->GetBlockNameById(10), "");
}

TEST_F(ClientConfigTest, DefaultFavourites)
{
    // Zeros and parts without a number are dropped, negative codes stay. A number may have blanks
    // before it and text after it: " 5abc" gives 5.
    const struct { const char* value; std::vector<int> codes; } cases[] = {
        {"3|0|x|12", {3, 12}},
        {"|", {}},
        {"", {}},
        {" 5abc|-7", {5, -7}},
    };
    CClientConfig* cc = GetClientConfig();
    for (const auto& c : cases) {
        Put("config/ziver.ini", QByteArray("[default]\nzixuan=") + c.value + "\n");
        platform::ClearProfileCache();
        // The 99 has to survive: codes are appended to the vector, which is not emptied first.
        std::vector<int> codes{99};
        cc->GetDefaultFavourites(codes);
        std::vector<int> expected{99};
        expected.insert(expected.end(), c.codes.begin(), c.codes.end());
        EXPECT_EQ(codes, expected) << c.value;
    }
}

TEST_F(ClientConfigTest, CachesAndServerFileSections)
{
    Put("config/ziver.ini", "[CONFIGVALUE]\ncompany-mode=0\ncode-xauusd=\n[PIC]\nmain-ico=main.ico\n"
                            "[COMMONTOOLBAR]\nbuttonimage_black3=dep.png\nbuttonimage_white3=\n");
    Put("config/ruridreal.ini",
        "[URL]\nRegReal=http://zh\n[URL3]\nRegReal=http://en\n[URL2]\nRegReal=http://tw\n"
        "[COMMONTOOLBAR]\nbuttonid3=51056\n"
        "[INDENT]\ngofrontid=9\ngofrontimage_black=gf.png\n");
    CClientConfig* cc = GetClientConfig();
    // These first reads put 0 and the empty text into the reader's own cache, which the next steps
    // depend on.
    EXPECT_EQ(cc->GetConfigInt(1), 0);
    EXPECT_EQ(cc->GetConfigString(2), "");
    // Put replaces the whole file, so the toolbar keys needed further down are written again.
    Put("config/ziver.ini", "[CONFIGVALUE]\ncompany-mode=3\ncode-xauusd=XAU\n"
                            "[COMMONTOOLBAR]\nbuttonimage_black3=dep.png\nbuttonimage_white3=\n");
    platform::ClearProfileCache();
    EXPECT_EQ(cc->GetConfigInt(1), 0);  // 0 and empty are kept too, until a reload
    EXPECT_EQ(cc->GetConfigString(2), "");
    cc->ReloadConfigValues();
    EXPECT_EQ(cc->GetConfigInt(1), 3);
    EXPECT_EQ(cc->GetConfigString(2), "XAU");
    Put("config/ziver.ini", "[CONFIGVALUE]\ncompany-mode=4\ncode-xauusd=OTHER\n"
                            "[COMMONTOOLBAR]\nbuttonimage_black3=dep.png\nbuttonimage_white3=\n");
    platform::ClearProfileCache();
    EXPECT_EQ(cc->GetConfigInt(1), 3);      // cached once non-zero
    EXPECT_EQ(cc->GetConfigString(2), "XAU");

    EXPECT_EQ(cc->GetWebUrl(1), "http://zh");
    // The language number is not the section number: 2 selects [URL3] and 1 selects [URL2], while
    // plain [URL] served before any choice.
    cc->SetLinkLanguageFromUi(2);
    EXPECT_EQ(cc->GetWebUrl(1), "http://en");
    cc->SetLinkLanguageFromUi(1);
    EXPECT_EQ(cc->GetWebUrl(1), "http://tw");
    // The answer is the 3 of buttonid3, not the id 51056 stored there. The id comes from the
    // server file, the images of the same button from the client file.
    EXPECT_EQ(cc->FindDepositButton(), 3);
    EXPECT_EQ(cc->GetToolButtonImageBlack(3), Install("img/dep.png"));
    // An empty value stays empty; prefixing it would give the bare img directory as a picture
    // path.
    EXPECT_EQ(cc->GetToolButtonImageWhite(3), "");
    EXPECT_EQ(cc->ReadServerInt("INDENT", "gofrontid"), 9);
    EXPECT_EQ(cc->GetGoFrontImageBlack(), Install("img/gf.png"));
}

// Each text falls back on its own: reg-demo2 is set and wins, while its partner, missing from the
// ini, comes from the language files.
TEST_F(ClientConfigTest, RegistrationTextsDefaultToLibraryTexts)
{
    PutLanguages();
    Put("res/lang/zh_CN/textres-reg.txt", "60736\t注册\n60739\t开户\n60742\t忘记\n");
    Put("config/ziver.ini", "[login-text]\nreg-demo2=自定义\n");
    QString a, b;
    GetClientConfig()->GetRegDemoText(a, b);
    EXPECT_EQ(a, QString("注册"));
    EXPECT_EQ(b, QString("自定义"));
    GetClientConfig()->GetRegPwdText(a, b);
    EXPECT_EQ(a, QString("忘记"));
}

// The CONFIGVALUE numbers and texts are read once: an edited file shows only
// after a reload.
TEST_F(ClientConfigTest, ConfigValuesChangeOnlyAtAReload)
{
    Put("config/ziver.ini", "[CONFIGVALUE]\nsymbolparam-ndigits=3\nws-platform=one\ncompany-mode=2\n");
    CClientConfig* cc = GetClientConfig();
    EXPECT_EQ(cc->GetConfigInt(4), 3);
    EXPECT_EQ(cc->GetConfigString(13), "one");
    Put("config/ziver.ini", "[CONFIGVALUE]\nsymbolparam-ndigits=4\nws-platform=two\ncompany-mode=6\n");
    // With the file cache empty, the old values below can only come from the reader's own copy.
    platform::ClearProfileCache();
    EXPECT_EQ(cc->GetConfigInt(4), 3);
    EXPECT_EQ(cc->GetConfigString(13), "one");
    EXPECT_EQ(cc->GetConfigInt(1), 2);
    cc->ReloadConfigValues();
    EXPECT_EQ(cc->GetConfigInt(4), 4);
    EXPECT_EQ(cc->GetConfigString(13), "two");
    EXPECT_EQ(cc->GetConfigInt(1), 6);
    // The number is unreadable and the other key is gone. After the reload neither the old 4 nor
    // "two" may remain: the number reads 0 and the text its default.
    Put("config/ziver.ini", "[CONFIGVALUE]\nsymbolparam-ndigits=x\n");  // damaged: the defaults
    platform::ClearProfileCache();
    cc->ReloadConfigValues();
    EXPECT_EQ(cc->GetConfigInt(4), 0);
    EXPECT_EQ(cc->GetConfigString(13), "zeva");
}
