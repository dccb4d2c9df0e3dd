// A language switch from the System menu reaches every open window at once:
// the quote list's names and tabs, the tool bar, the top strip's account
// button, the chart's title strip and the tick list's quick-trade panel.
#include "terminal_fixture.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/quick_trade_wnd.h"
#include "chart/intraday/tick_list_view.h"
#include "chart/kline/chart_view.h"
#include "chart/kline/title_strip.h"
#include "data/market_stores.h"
#include "libs/langtext/text_table.h"
#include "shell/title_bar.h"
#include "shell/tool_bar.h"
#include "shell/top_strip.h"
#include "trade/store/trade_data.h"

#include <QRegularExpression>

using namespace terminaltest;

namespace {

constexpr int kCommandLanguage[3] = {32860, 32861, 32862};
const char* const kFolders[3] = {"zh_CN", "zh_TW", "en"};

// The entry of command in the menus under actions, and the menu holding it.
QAction* FindEntry(const QList<QAction*>& actions, int command, QMenu** owner)
{
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu()) {
            emit sub->aboutToShow();  // menus fill and enable their items as they open
            if (QAction* found = FindEntry(sub->actions(), command, owner)) {
                if (!*owner)
                    *owner = sub;
                return found;
            }
        } else if (a->data().toInt() == command) {
            return a;
        }
    }
    return nullptr;
}

// System -> Language -> the language's entry of the frame's menu bar.
bool ChooseLanguage(int language)
{
    QMenu* owner = nullptr;
    QAction* entry = FindEntry(Frame()->MenuBar()->actions(), kCommandLanguage[language], &owner);
    if (!entry || !entry->isEnabled())
        return false;
    entry->trigger();
    PumpEvents();
    return true;
}

class TerminalLanguageSwitch : public TerminalFixture {
protected:
    // Text in the other script of the language: Han characters in English,
    // English words (a small letter in them) in Chinese.
    static bool WrongScript(int language, const QString& text)
    {
        static const QRegularExpression han(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}]"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
        return language == 2 ? text.contains(han) : text.contains(word);
    }
    QString TextRes(int language, int id) const
    {
        TextTable t;
        t.LoadSpace(InstallDir() + "res/lang/" + kFolders[language], QStringLiteral("textres"));
        return t.Text(id);
    }
    // What the open windows show, by where it is shown.
    std::vector<std::pair<QString, QString>> ShownTexts()
    {
        std::vector<std::pair<QString, QString>> out;
        if (CGridCtrl* grid = QuoteGrid())
            out.emplace_back("quote list", GridText(*grid));
        for (const auto& [index, tab] : GetTradeData()->GetQuoteListTabs())
            out.emplace_back("quote list tab", tab.name);
        if (CQVToolBar* bar = VisibleChild<CQVToolBar>())
            for (const ToolBarButton& b : bar->Buttons())
                if (!b.hidden)
                    out.emplace_back("tool bar", bar->CaptionOf(b));
        if (CPngButtonEx* mode = Frame()->TitleBar()->TopStrip()->Button(CTopLogoWnd::kSwitchId))
            out.emplace_back("account mode", mode->windowTitle());
        if (CKLineView* chart = VisibleChild<CKLineView>())
            for (int id : {CTitleWnd::kIdStyle, CTitleWnd::kIdIndicator, CTitleWnd::kIdPriceLine})
                if (CPngButtonEx* b = chart->TitleStrip().Button(id))
                    out.emplace_back("chart title strip", b->windowTitle());
        if (CFenbiView* ticks = VisibleChild<CFenbiView>())
            out.emplace_back("quick-trade title", ticks->TradePanel().TitleText());
        return out;
    }
};

TEST_F(TerminalLanguageSwitch, EveryOpenWindowFollowsTheSwitch)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    Frame()->resize(1600, 1000);
    PumpEvents();
    CFenbiView* ticks = VisibleChild<CFenbiView>();
    ASSERT_TRUE(ticks && VisibleChild<CKLineView>() && VisibleChild<CQVToolBar>());
    for (int language : {2, 0, 1}) {
        ASSERT_TRUE(ChooseLanguage(language)) << kFolders[language];
        ASSERT_TRUE(WaitUntil([&] { return GetLangPublic()->GetLanguage() == language; }));
        PumpEvents();
        // The quote list fills again from the store.
        EXPECT_TRUE(WaitUntil([] { return QuoteListFilled(); }, 5000)) << kFolders[language];
        QStringList faults;
        for (const auto& [where, text] : ShownTexts())
            if (text.isEmpty() || WrongScript(language, text))
                faults << where + ": \"" + text + "\"";
        // Names from the dictionary in that language, the account's real kind.
        SymbolInfo info;
        ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(ticks->TradePanel().CodeId(), info));
        EXPECT_EQ(ticks->TradePanel().TitleText(), info.names[language]);
        const int kindText = GetConfig()->m_bDemo ? 7163 : 7160;
        EXPECT_EQ(Frame()->TitleBar()->TopStrip()->Button(CTopLogoWnd::kSwitchId)->windowTitle(),
                  TextRes(language, kindText));
        EXPECT_TRUE(faults.isEmpty()) << kFolders[language] << ":\n" << faults.join('\n').toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
}

}  // namespace
