/*
 * Checks how CUserUsageHabit keeps one user's choices in that user's setting.ini: defaults, range
 * limits, stored encodings and change notices. The fixture selects the user before each test; the
 * tests then drive the object from GetUserUsageHabit and compare its answers with the raw file
 * text. WriteInt and WriteString put raw values in place, so the loaders also meet out-of-range
 * and non-numeric text.
 */
#include "fixtures/config/fixture.h"
#include "platform/notice_codes.h"

using configtest::ConfigFixture;
using configtest::NoticeCounter;

class UserUsageHabitTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before the user is switched. Folder and Setting below
        // are fixed to the same user name, so a change here must reach them too.
        ConfigFixture::SetUp();
        ASSERT_TRUE(GetConfig()->SetCurrentUser("habits", "", 0));
    }
    QString Folder() { return Data("UserData/habits"); }
    QByteArray Setting() { return configtest::ReadText(Data("UserData/habits/setting.ini")); }
};

TEST_F(UserUsageHabitTest, ReadsGiveDefaultsAndCreateNoFolder)
{
    CUserUsageHabit* h = GetUserUsageHabit();
    int theme = 9, chart = 9, color = 9;
    h->LoadDefaultMode(theme, chart, color);
    EXPECT_EQ(theme + chart + color, 0);
    EXPECT_FALSE(h->HasChartMode());
    EXPECT_TRUE(h->IsFirstUse());
    EXPECT_EQ(h->ReadInt("Chart1", "x", 17), 17);
    bool cols[6] = {true, true, true, true, true, true};
    // With nothing stored the call answers false and leaves the caller's flag as it was, so
    // callers need to set their defaults beforehand.
    EXPECT_FALSE(h->LoadMiniGridColumns(cols[0], cols[1], cols[2], cols[3], cols[4], cols[5]));
    EXPECT_TRUE(cols[0]);
    h->SaveMiniGridColumns(true, false, true, false, true, false);  // does not create it
    EXPECT_EQ(h->LoadKLineViewCount(1), 2);
    EXPECT_FALSE(QFileInfo::exists(Folder()));

    Put("config/ziver.ini", "[CONFIGVALUE]\ngmt-timezone=8\n");
    // With no zone of their own, users get the shared gmt-timezone, 8; once -5 is stored, it wins
    // over the shared value.
    EXPECT_EQ(h->GetTimeZone(), 8);
    h->SetTimeZone(-5);  // writers create it
    EXPECT_TRUE(QFileInfo(Folder()).isDir());
    EXPECT_EQ(h->GetTimeZone(), -5);
}

TEST_F(UserUsageHabitTest, DefaultModeMappingAndNotices)
{
    NoticeCounter window;
    CUserUsageHabit* h = GetUserUsageHabit();
    h->AddObserver(&window);
    // The mode is stored as one bit, 1 << mode, so mode 2 is written as 4 and loads as 2 again.
    h->SetChartMode(2);
    EXPECT_EQ(window.Count(platform::notice::ThemeChanged), 1);
    EXPECT_TRUE(Setting().contains("ChartMode=4"));
    h->SetTheme(7);
    h->SetUpDownColorMode(1);
    h->SetUpDownColorMode(1);
    EXPECT_EQ(window.Count(platform::notice::ThemeChanged), 4);  // once per call, changed or not
    EXPECT_TRUE(Setting().contains("Theme=1"));
    int theme, chart, color;
    h->LoadDefaultMode(theme, chart, color);
    EXPECT_EQ(theme, 1);
    EXPECT_EQ(chart, 2);
    EXPECT_EQ(color, 1);
    EXPECT_TRUE(h->HasChartMode());

    // Text 3 is no single bit, so the mode falls back to 0 and HasChartMode answers false. Texts 0
    // and x also load as mode 0, yet count as a stored choice.
    const struct { const char* stored; int mode; bool has; } cases[] = {
        {"1", 0, true}, {"2", 1, true}, {"4", 2, true}, {"3", 0, false}, {"0", 0, true}, {"x", 0, true},
    };
    for (const auto& c : cases) {
        h->WriteString("DefaultMode", "ChartMode", c.stored);
        h->LoadDefaultMode(theme, chart, color);
        EXPECT_EQ(chart, c.mode) << c.stored;
        EXPECT_EQ(h->HasChartMode(), c.has) << c.stored;
    }
    // A stored theme outside 0..1 is one of the two skins.
    const struct { const char* stored; int theme; } themes[] = {{"2", 1}, {"-1", 1}, {"x", 0}, {"", 0}};
    for (const auto& c : themes) {
        h->WriteString("DefaultMode", "Theme", c.stored);
        h->LoadDefaultMode(theme, chart, color);
        EXPECT_EQ(theme, c.theme) << c.stored;
    }
}

TEST_F(UserUsageHabitTest, FirstUseAndDisclaimers)
{
    CUserUsageHabit* h = GetUserUsageHabit();
    h->SetDisclaimerNoShowAgain(false);
    EXPECT_TRUE(h->IsFirstUse());  // no DefaultMode LastTime yet
    // Theme 0 equals the default, but saving it still ends first use.
    h->SetTheme(0);
    EXPECT_FALSE(h->IsFirstUse());
    EXPECT_FALSE(h->GetDisclaimerNoShowAgain());
    h->SaveDisclaimerTime();
    EXPECT_EQ(h->m_nFirstDisclaimer, 1);
    h->SaveDisclaimerTime();
    EXPECT_EQ(h->m_nFirstDisclaimer, 0);
    // The field is cleared between save and load, so the final 1 can come only from the store.
    h->m_nRiskNoShowAgain = 1;
    h->SaveRiskNoticeNoShowAgain();
    h->m_nRiskNoShowAgain = 0;
    h->LoadRiskNoticeNoShowAgain();
    EXPECT_EQ(h->m_nRiskNoShowAgain, 1);
}

TEST_F(UserUsageHabitTest, ViewCountsFloatSizeAndIndicators)
{
    CUserUsageHabit* h = GetUserUsageHabit();
    // Nine views is out of range and loads as 2, yet HasViewCount(0, 1) stays true because it
    // tests presence, not validity.
    h->WriteInt("klineChart", "ViewCount1", 9);
    h->WriteInt("fenshiChart", "ViewCount2", 4);
    EXPECT_EQ(h->LoadKLineViewCount(1), 2);
    EXPECT_EQ(h->m_nViewCount[0][0], 2);
    EXPECT_EQ(h->LoadFenShiViewCount(2), 4);
    EXPECT_EQ(h->LoadTickViewCount(0), 2);
    EXPECT_TRUE(h->HasViewCount(0, 1));
    EXPECT_FALSE(h->HasViewCount(0, 2));
    EXPECT_FALSE(h->HasViewCount(3, 1));
    h->SetTickViewCount(3, 6);  // out of range: nothing
    h->SetTickViewCount(3, 5);
    EXPECT_TRUE(Setting().contains("ViewCount3=5"));
    // The next user's choice is stored even when it equals the one held.
    ASSERT_TRUE(GetConfig()->SetCurrentUser("next", "", 0));
    h->SetTickViewCount(3, 5);
    EXPECT_EQ(h->LoadTickViewCount(3), 5);
    ASSERT_TRUE(GetConfig()->SetCurrentUser("habits", "", 0));

    // Width 800 is raised to 1130, the value already held, so nothing is written; 1500 passes
    // unchanged and is stored.
    h->SetFloatWindowSize(800, 200);
    EXPECT_EQ(h->m_nFloatWidth, 1130);
    EXPECT_FALSE(Setting().contains("FloatWidth"));  // equal to the value held
    h->SetFloatWindowSize(1500, 200);
    EXPECT_EQ(h->m_nFloatWidth, 1500);
    EXPECT_TRUE(Setting().contains("FloatWidth=1500"));

    h->WriteString("klineChart", "FuTuZhiBiao1_1", "Kavento");
    h->SetSubChartIndicator(1, 2, 3, "MACD");
    // View 5 is out of range, so no FuTuZhiBiao5_3 key appears; the valid call before it is found
    // under the same three numbers.
    h->SetSubChartIndicator(1, 5, 3, "X");
    EXPECT_FALSE(h->HasSubChartIndicator(0, 1, 1));
    EXPECT_FALSE(h->HasSubChartIndicator(0, 1, 2));
    EXPECT_TRUE(h->HasSubChartIndicator(1, 2, 3));
    EXPECT_EQ(h->GetSubChartIndicator(1, 2, 3), "MACD");
    EXPECT_FALSE(Setting().contains("FuTuZhiBiao5_3"));
    h->WriteString("klineChart", "ZhuTuZhiBiao2", "BOLL");
    EXPECT_TRUE(h->HasMainChartIndicator(2));
    EXPECT_FALSE(h->HasMainChartIndicator(1));
    EXPECT_EQ(h->GetMainChartIndicator(5), "");

    h->SetChartFlag(2, "Grid", true);
    EXPECT_TRUE(h->GetChartFlag(2, "Grid", false));
    EXPECT_EQ(h->GetChartValue(9, "Grid", 42), 42);
    h->SetMainGridVisible(1, true);
    h->SetMainGridVisible(2, true);
    EXPECT_TRUE(Setting().contains("FenbiViewShow=1"));
}
