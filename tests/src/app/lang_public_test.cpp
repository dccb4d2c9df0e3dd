/*
 * Checks how the current language is chosen, switched and announced, and how strings, text
 * resources and menus follow it. Most tests first write ini or resource files through the fixture,
 * then call Init or SetLanguage, then read back through LoadLangString, LoadTextRes or
 * LoadLangMenu, so the files must be in place before the call that loads them. The expected texts
 * carry the language index: "module2" shows that index 2 is loaded. The two format tests at the
 * end use no fixture and only compare returned strings.
 */
#include "fixtures/config/fixture.h"
#include "platform/notice_codes.h"

using configtest::ConfigFixture;
using configtest::NoticeCounter;

// Tests start with the language files in place but no language loaded: GetLanguage still gives
// kUnset until Init or SetLanguage runs.
class LangPublicTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        PutLanguages();
    }
};

TEST_F(LangPublicTest, StoredChoiceWins)
{
    PutData("UserData/User.ini", "[INFO]\nnLang=2\n");
    CLangPublic* lang = GetLangPublic();
    EXPECT_EQ(lang->GetLanguage(), CLangPublic::kUnset);
    EXPECT_EQ(LoadLangString(100), "");  // nothing loaded yet
    EXPECT_TRUE(lang->Init());
    EXPECT_EQ(lang->GetLanguage(), 2);
    // The global index must follow the object's own, so both are compared after Init.
    EXPECT_EQ(g_nLangIndex, 2);
    EXPECT_EQ(LoadLangString(100), "module2");
    EXPECT_EQ(LoadTextRes(200), "textres2");
    // An id without a text gives an empty string, the same answer as before loading.
    EXPECT_EQ(LoadLangString(101), "");
}

TEST_F(LangPublicTest, LocaleRuleWithoutStoredChoice)
{
    // Only the two locales written in simplified Chinese map to 0. Traditional Chinese, other
    // languages and the bare "C" locale all map to 1.
    const struct { const char* locale; int lang; } cases[] = {
        {"zh_CN", 0}, {"zh_SG", 0}, {"zh_TW", 1}, {"zh_HK", 1}, {"en_US", 1}, {"de_DE", 1}, {"C", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemDefaultLanguageFor(c.locale), c.lang) << c.locale;
    // 7 is outside the indexes 0 to 2, so Init drops the stored value and uses the system rule.
    // The expected value is computed because it depends on the machine's locale.
    PutData("UserData/User.ini", "[INFO]\nnLang=7\n");
    GetLangPublic()->Init();
    EXPECT_EQ(GetLangPublic()->GetLanguage(), SystemDefaultLanguage());
}

TEST_F(LangPublicTest, OnlySimplifiedChineseForcesIndexZero)
{
    Put("config/ziver.ini", "[FUNCCTL]\nonlychsimple=1\n");
    PutData("UserData/User.ini", "[INFO]\nnLang=2\n");
    NoticeCounter window;
    CLangPublic* lang = GetLangPublic();
    // Registered before Init, so that the notice of the first load is counted too.
    lang->AddObserver(&window);
    lang->Init();
    EXPECT_EQ(lang->GetLanguage(), 0);
    EXPECT_EQ(window.Count(platform::notice::LanguageChanged), 1);
    EXPECT_TRUE(lang->SetLanguage(2));  // English asked: loads simplified again
    EXPECT_EQ(lang->GetLanguage(), 0);
    // The index stays 0, yet a second notice is posted, because the request for 2 differs from a
    // repeat of the current language.
    EXPECT_EQ(window.Count(platform::notice::LanguageChanged), 2);
}

TEST_F(LangPublicTest, NoticesAndFailedSwitch)
{
    NoticeCounter window;
    CLangPublic* lang = GetLangPublic();
    lang->AddObserver(&window);
    int hookCalls = 0;
    // The hook holds a reference to hookCalls, so it has to be cleared before this function
    // returns.
    SetLanguageSwitchHook([&](int) { ++hookCalls; });
    ASSERT_TRUE(lang->SetLanguage(1));
    EXPECT_EQ(window.Count(platform::notice::LanguageChanged), 1);
    EXPECT_TRUE(lang->SetLanguage(1));  // already current: nothing posted
    EXPECT_EQ(window.Count(platform::notice::LanguageChanged), 1);
    // 3 and -1 lie just past either end of the accepted range 0 to 2.
    EXPECT_FALSE(lang->SetLanguage(3));
    EXPECT_FALSE(lang->SetLanguage(-1));

    // Without its folder language 2 cannot load. The index, the strings, the text resource type
    // and the notice count must all stay as language 1 left them.
    QDir(Install("res/lang/en")).removeRecursively();
    EXPECT_FALSE(lang->SetLanguage(2));
    EXPECT_EQ(lang->GetLanguage(), 1);
    EXPECT_EQ(LoadLangString(100), "module1");
    EXPECT_EQ(CTextRes::GetInstance()->GetLangType(), 1);
    EXPECT_EQ(window.Count(platform::notice::LanguageChanged), 1);
    // Only the first SetLanguage(1) reached the hook; the repeat and the three refused calls did
    // not.
    EXPECT_EQ(hookCalls, 1);
    SetLanguageSwitchHook(nullptr);
}

TEST_F(LangPublicTest, RegisteredWindowReloadsTextsOnSwitch)
{
    // A window that reloads its caption on notice 23, as views do.
    class Window : public platform::MessageWindow<QObject> {
    public:
        platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
        {
            if (m.message == platform::msg::Notify && m.wParam == platform::notice::LanguageChanged)
                caption = LoadLangString(100);
            return 0;
        }
        QString caption;
    } window;
    GetLangPublic()->AddObserver(&window);
    GetLangPublic()->SetLanguage(0);
    GetLangPublic()->SetLanguage(2);
    // No event loop runs in the test, so notices still queued are delivered here, before the
    // caption is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.caption, "module2");
}

TEST_F(LangPublicTest, MenusCarryTheCurrentLanguage)
{
    Put("res/lang/menus-t.txt", "menu 7\n  item 32860 100\n  separator\n  popup 100\n    item 1 100\n  end\nend\n");
    // The menu file exists, but without a loaded language there are no texts to fill it with.
    EXPECT_EQ(LoadLangMenu(7), nullptr);
    GetLangPublic()->SetLanguage(2);
    const LangMenu* menu = LoadLangMenu(7);
    ASSERT_NE(menu, nullptr);
    // The item inside the popup is its child, so the top level holds item, separator and popup: 3.
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->items[0].commandId, 32860);
    EXPECT_EQ(menu->items[0].text, "module2");
    EXPECT_EQ(menu->items[1].kind, LangMenuItem::Separator);
    EXPECT_EQ(menu->items[2].children.at(0).text, "module2");
    GetLangPublic()->SetLanguage(0);
    // Fetched anew after the switch; the earlier pointer is not used past it.
    EXPECT_EQ(LoadLangMenu(7)->items[0].text, "module0");
    EXPECT_EQ(LoadLangMenu(8), nullptr);
}

TEST_F(LangPublicTest, MenuTextMissingInALanguageShowsTheSimplifiedText)
{
    Put("res/lang/zh_CN/module-u.txt", "101\t只在简体\n");
    Put("res/lang/menus-t.txt", "menu 7\n  item 1 101\nend\n");
    GetLangPublic()->SetLanguage(2);
    EXPECT_EQ(LoadLangString(101), QString("只在简体"));
    EXPECT_EQ(LoadLangMenu(7)->items.at(0).text, QString("只在简体"));
    // The fallback works per id: 101 comes from simplified Chinese while 100 stays English.
    EXPECT_EQ(LoadLangString(100), "module2");
}

TEST(LangFormatTest, PiecesOfOneLineJoinWithABlankOnlyBetweenWords)
{
    // A blank is added after "filled." but not after "Do not ", which has one already, nor after
    // full-width punctuation, nor beside an empty piece.
    const struct {
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {
        {"may be filled.", "Check the lists.", "may be filled. Check the lists."},
        {"Do not ", "submit", "Do not submit"},
        {"提交，订单可能已成交。", "请在持仓与挂单列表中核对。", "提交，订单可能已成交。请在持仓与挂单列表中核对。"},
        {"", "Check", "Check"},
        {"filled.", "", "filled."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinTextPieces(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), QString::fromUtf8(c.joined))
            << c.first;
}

TEST(LangFormatTest, TranslatedFormatCannotReadPastItsArguments)
{
    // The arguments are "EURUSD" and 3. In the second row the two first %s use them up, so the
    // third %s and %d add nothing and only their blanks remain. An unknown conversion or a lone %
    // at the end is kept as text.
    const struct { const char* format; QString expected; } cases[] = {
        {"%s has %d lots", "EURUSD has 3 lots"},
        {"%s %s %s %d", "EURUSD 3  "},      // missing arguments give ""
        {"100%% %s|%-4d|%04d", "100% EURUSD|3   |"},
        {"%lld trailing %", "EURUSD trailing %"},
        {"%q unknown", "%q unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLangText(QString::fromUtf8(c.format), {QString("EURUSD"), 3}), c.expected) << c.format;
    // -2.26 rounds to "-2.3", four characters, and width 5 adds one blank in front.
    EXPECT_EQ(FormatLangText("%.2f|%5.1f|%x", {1.004, -2.26, 255}), "1.00| -2.3|ff");
    // The sign counts towards the width and stands before the zeros.
    EXPECT_EQ(FormatLangText("%04d", {-5}), "-005");
}
