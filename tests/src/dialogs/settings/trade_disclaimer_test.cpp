// The trade disclaimer with real clicks: the in-memory agreement, the page
// by skin and language, and the language notice.
#include "tests/src/dialogs/settings/settings_test_support.h"
#include "dialogs/settings/trade_disclaimer_dlg.h"

#include "login/explorer.h"
#include "platform/notice_codes.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace settings_test;

class TradeDisclaimerTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        CExplorer::SetWebViewsEnabled(false);  // the URL is what is looked at
        GetLangPublic()->SetLanguage(0);
    }
    void TearDown() override
    {
        GetLangPublic()->SetLanguage(0);
        CExplorer::SetWebViewsEnabled(true);
        SettingsFixture::TearDown();
    }
    // Runs the seam; act gets the dialog once it is shown modally. Returns
    // the seam's answer; *shown tells whether a dialog came up at all.
    static bool RunSeam(const std::function<void(CDlgTradeMZSM*)>& act, bool* shown)
    {
        *shown = false;
        // Owned here: a seam that answers without a dialog leaves no timer behind.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CDlgTradeMZSM*>(QApplication::activeModalWidget());
            if (!dialog) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = dynamic_cast<CDlgTradeMZSM*>(w); d && d->isVisible())
                        dialog = d;
            }
            if (!dialog)
                return;
            *shown = true;
            act(dialog);
        });
        timer.start(0);
        TradeDisclaimerDialogImpl seam;
        return seam.RunModal();
    }
    static QString PageFile(const CDlgTradeMZSM& d) { return d.Page()->Url().fileName(); }
};

TEST_F(TradeDisclaimerTest, AgreeingWithTheTickHoldsForTheRunWithoutTheTickAsksAgain)
{
    bool shown = false;
    // Agree without the tick: confirmed, but the next switch asks again.
    GetUserUsageHabit()->m_bTradeDisclaimerAgreed = true;
    CDlgTradeMZSM plain;
    plain.show();
    Click(plain.AgreeButton());
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    EXPECT_FALSE(GetUserUsageHabit()->m_bTradeDisclaimerAgreed);

    // Tick, then agree by the button: the flag is set and the seam answers
    // true with no dialog from then on.
    EXPECT_TRUE(RunSeam(
        [](CDlgTradeMZSM* d) {
            Click(d->NoShowAgainBox(), QPoint(7, 14));
            EXPECT_EQ(d->NoShowAgainBox()->m_nCheck, 1);
            Click(d->AgreeButton());
        },
        &shown));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(GetUserUsageHabit()->m_bTradeDisclaimerAgreed);
    EXPECT_TRUE(RunSeam([](CDlgTradeMZSM* d) { d->reject(); }, &shown));
    EXPECT_FALSE(shown);

    // A new run starts without the agreement.
    DestroyUserUsageHabit();
    EXPECT_FALSE(GetUserUsageHabit()->m_bTradeDisclaimerAgreed);
}

TEST_F(TradeDisclaimerTest, DisagreeEscapeAndCloseAnswerFalseAndKeepTheFlag)
{
    const std::pair<const char*, std::function<void(CDlgTradeMZSM*)>> ways[] = {
        {"disagree", [](CDlgTradeMZSM* d) {
             Click(d->NoShowAgainBox(), QPoint(7, 14));
             Click(d->DisagreeButton());
         }},
        {"escape", [](CDlgTradeMZSM* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close", [](CDlgTradeMZSM* d) { d->close(); }},
    };
    for (const auto& [name, way] : ways) {
        bool shown = false;
        GetUserUsageHabit()->m_bTradeDisclaimerAgreed = false;
        EXPECT_FALSE(RunSeam(way, &shown)) << name;
        EXPECT_TRUE(shown) << name;
        EXPECT_FALSE(GetUserUsageHabit()->m_bTradeDisclaimerAgreed) << name;
    }
    // Enter on the agree button (where the focus starts) agrees.
    bool shown = false;
    EXPECT_TRUE(RunSeam([](CDlgTradeMZSM* d) { QTest::keyClick(d->AgreeButton(), Qt::Key_Return); }, &shown));
    EXPECT_TRUE(shown);
}

TEST_F(TradeDisclaimerTest, PageBySkinAndLanguageAndTheLanguageNoticeReloadsIt)
{
    const struct {
        int skin, language;
        const char* page;
    } cases[] = {
        {1, 1, "DisclaimerTrade_tr_white.html"}, {1, 2, "DisclaimerTrade_en_white.html"},
        {1, 0, "DisclaimerTrade_white.html"},    {0, 1, "DisclaimerTrade_tr.html"},
        {0, 2, "DisclaimerTrade_en.html"},       {0, 0, "DisclaimerTrade.html"},
        {3, 0, "DisclaimerTrade.html"},
    };
    for (const auto& c : cases) {
        GetColorManager()->m_nSkin = c.skin;
        GetLangPublic()->SetLanguage(c.language);
        CDlgTradeMZSM dialog;
        EXPECT_EQ(PageFile(dialog), QLatin1String(c.page)) << c.skin << "/" << c.language;
        EXPECT_TRUE(QFile::exists(CExplorer::PageFolder() + QLatin1String(c.page))) << c.page;
    }

    GetColorManager()->m_nSkin = 1;
    GetLangPublic()->SetLanguage(0);
    CDlgTradeMZSM dialog;
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(650, 550));
    EXPECT_EQ(dialog.Page()->geometry(), QRect(32, 85, 650 - 64, 550 - 177));
    EXPECT_EQ(dialog.AgreeButton()->geometry(), QRect(295, 550 - 65, 120, 28));
    // A skin change waits for the next opening; a language change does not.
    GetColorManager()->m_nSkin = 0;
    GetLangPublic()->SetLanguage(2);
    GetLangPublic()->NotifyObservers(platform::notice::LanguageChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(PageFile(dialog), QStringLiteral("DisclaimerTrade_en_white.html"));
}
