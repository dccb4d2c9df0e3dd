// The chart title strip: layout by width and mode, the overflow menu, the
// buttons' actions, skins and the language refresh.
#include "title_strip_fixture.h"

#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "shell/tools_view.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTest>

namespace title_strip_test {
namespace {

// Buttons give way from the right end of the run: first the two indent buttons, then the link,
// then the mode buttons. In mode 0 at width 600 the count is 4, so both indents, the link and the
// last mode button go. The six that stay start at 400, stand 25 pixels apart and end at 550, where
// the overflow button sits.
TEST_F(TitleStripTest, LayoutHidesFromTheEndOfTheRunAndOffersTheRestInTheOverflowMenu)
{
    // With nothing hidden, the left indent button sits 70 pixels from the right edge: 700 gives
    // 630, 669 gives 599, 477 gives 407. Mode 1 flips between 477 and 476, where one pixel less
    // sends both indents to the menu. HiddenCount is not the menu's length: at width 440 it is 11
    // for ten commands.
    struct Case {
        int mode, width;
        int hidden;
        int shownModeButtons, firstX;
        int linkX;        // -1 hidden
        int indentLeftX;  // -1 hidden; indent right 23 pixels on
        int overflowX;    // -1 hidden
        std::vector<int> menu;
    } cases[] = {
        {0, 700, 0, 7, 400, 575, 630, -1, {}},
        {0, 669, 0, 7, 400, 575, 599, -1, {}},
        {0, 640, 2, 7, 400, 575, -1, 600, {38, 39}},
        {0, 600, 4, 6, 400, -1, -1, 550, {22, 26, 38, 39}},
        {0, 440, 11, 0, -1, -1, -1, 400, {27, 37, 18, 19, 16, 17, 22, 26, 38, 39}},
        {1, 476, 2, 2, 337, 387, -1, 412, {38, 39}},
        {1, 477, 0, 2, 337, 387, 407, -1, {}},
        {2, 700, 0, 7, 337, 512, 630, -1, {}},
        {2, 560, 3, 7, 337, -1, -1, 512, {26, 38, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width);
        m_view.mode = c.mode;
        Resize(c.width);
        EXPECT_EQ(m_strip->HiddenCount(), c.hidden);
        int shown = 0;
        int firstX = -1;
        // Mode buttons are virtual windows without a widget of their own, so the host is asked for
        // their visibility and position. The first visible one gives the start of the run, and -1
        // stays if there is none.
        for (CVirtualButton* b : m_strip->ModeButtons(c.mode)) {
            if (!m_host->IsVirtualWndVisible(b))
                continue;
            if (shown++ == 0)
                firstX = m_host->GetVirtualWndRect(b).left;
        }
        EXPECT_EQ(shown, c.shownModeButtons);
        EXPECT_EQ(firstX, c.firstX);
        // The runs of the other two modes must be wholly hidden, as modes 0 and 2 share the same
        // stretch of the strip.
        for (int other = 0; other < 3; ++other) {
            if (other == c.mode)
                continue;
            for (CVirtualButton* b : m_strip->ModeButtons(other))
                EXPECT_FALSE(m_host->IsVirtualWndVisible(b));
        }
        auto x = [&](int id) { return Shown(id) ? m_strip->Button(id)->x() : -1; };
        EXPECT_EQ(x(CTitleWnd::kIdLink), c.linkX);
        EXPECT_EQ(x(CTitleWnd::kIdIndentLeft), c.indentLeftX);
        EXPECT_EQ(x(CTitleWnd::kIdIndentRight), c.indentLeftX < 0 ? -1 : c.indentLeftX + 23);
        EXPECT_EQ(x(CTitleWnd::kIdOverflow), c.overflowX);
        EXPECT_EQ(Shown(CTitleWnd::kIdStyle), c.mode == 0);
        // Only mode 0 shows the style button, which pushes the indicator from 198 to 274 and the
        // price line from 274 to 337. The mode buttons move with them, from 337 to 400.
        EXPECT_EQ(m_strip->Button(CTitleWnd::kIdIndicator)->x(), c.mode == 0 ? 274 : 198);
        EXPECT_EQ(m_strip->Button(CTitleWnd::kIdPriceLine)->x(), c.mode == 0 ? 337 : 274);
        EXPECT_EQ(Commands(*m_strip->BuildOverflowMenu()), c.menu);
    }
}

// UpdateButtons applies the stored count to the new mode's run without measuring again. Mode 1 has
// two mode buttons, the link and two indents, so a count of 4 left over from mode 0 leaves just
// the first one visible. RecalcLayout then finds that 600 is wide enough for all five.
TEST_F(TitleStripTest, ModeSwitchKeepsTheHiddenCountUntilTheNextLayout)
{
    Resize(600);
    ASSERT_EQ(m_strip->HiddenCount(), 4);
    m_view.mode = 1;
    m_strip->UpdateButtons();
    EXPECT_EQ(m_strip->HiddenCount(), 4);
    const std::vector<CVirtualButton*> fenShi = m_strip->ModeButtons(1);
    EXPECT_TRUE(m_host->IsVirtualWndVisible(fenShi[0]));
    EXPECT_FALSE(m_host->IsVirtualWndVisible(fenShi[1]));
    EXPECT_FALSE(Shown(CTitleWnd::kIdLink));
    m_strip->RecalcLayout();
    EXPECT_EQ(m_strip->HiddenCount(), 0);
    EXPECT_TRUE(m_host->IsVirtualWndVisible(fenShi[1]));
}

// Width 300 is narrower than any row of the layout test, yet the count stays 0 because without a
// view there is no run to fit. Both call logs must stay empty after the clicks and the two menus.
TEST_F(TitleStripTest, WithoutAViewNothingIsHiddenAndActionsDoNothing)
{
    m_strip->SetView(nullptr);
    Resize(300);
    EXPECT_EQ(m_strip->HiddenCount(), 0);
    for (int id : {1, 12, 14, 26, 37, 38})
        m_strip->OnButtonClicked(id);
    m_strip->ShowPriceLineMenu();
    m_strip->ShowIndicatorMenu();
    EXPECT_TRUE(m_view.calls.isEmpty());
    EXPECT_TRUE(m_calls.isEmpty());
}

// Each row is a button id and the one call it must cause. Some ids end in the view and others in
// one of its charts, so the two logs are read together.
TEST_F(TitleStripTest, ButtonsDriveTheViewAndItsCharts)
{
    const std::vector<std::pair<int, QString>> cases = {
        {15, Fmt("kline half right")},
        {16, Fmt("kline half left")},
        {17, Fmt("kline zoom out")},
        {18, Fmt("kline zoom in")},
        {21, Fmt("kline double click")},
        {26, Fmt("post 33442")},
        {27, Fmt("fenshi double click 0,0")},
        {28, Fmt("tick command 28")},
        {29, Fmt("tick command 29")},
        {30, Fmt("tick command 30")},
        {31, Fmt("tick command 31")},
        {34, Fmt("tick double click 0,0")},
        {37, QStringLiteral("message %1 0").arg(CTitleWnd::kMsgIndentLeft)},
        {38, QStringLiteral("message %1 0").arg(CTitleWnd::kMsgIndentRight)},
        {99, QString()},
    };
    // Both logs are cleared before each click. Joining them with a bar makes the comparison
    // strict: a second call would add a bar and fail, and the unknown id 99 must give an empty
    // string.
    for (const auto& [id, expected] : cases) {
        m_calls.clear();
        m_view.calls.clear();
        m_strip->OnButtonClicked(id);
        const QStringList all = m_view.calls + m_calls;
        EXPECT_EQ(all.join(u'|'), expected) << id;
    }
    // The right space is the tool strip's, for every chart of the page.
    m_strip->OnButtonClicked(CTitleWnd::kBtnRightSpace);
    // Pending events are run before the tool strip's messages are read, so a posted message has
    // arrived by then.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_tools.messages,
              QStringList{QStringLiteral("%1 %2").arg(CToolsWnd::kCommandMessage).arg(CToolsWnd::kRightSpace)});
    m_shell.tools = nullptr;
    m_strip->OnButtonClicked(CTitleWnd::kBtnRightSpace);  // no tool strip: nothing
}

TEST_F(TitleStripTest, ClickingAModeButtonAndAPushButtonReachesTheView)
{
    Resize(700);
    // The host is shown without a window on screen, so the clicks go to a visible widget while
    // nothing appears on the desktop.
    m_host->setAttribute(Qt::WA_DontShowOnScreen);
    m_host->show();
    // Button 17 is the third of the K-line run, at x 450.
    QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, QPoint(460, 10));
    EXPECT_TRUE(m_calls.contains(Fmt("kline zoom out"))) << m_calls.join(u'|').toStdString();
    // The link is a real child widget, so the point is in the button's own coordinates, while the
    // click above uses those of the host. The message carries the button's id as its parameter.
    QTest::mouseClick(m_strip->Button(CTitleWnd::kIdLink), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view.calls, QStringList{QStringLiteral("message %1 %2").arg(CTitleWnd::kMsgLink).arg(CTitleWnd::kIdLink)});
}

// At width 440 every mode button is hidden, so the menu offers all ten commands of that layout
// row. Menu commands are not button ids: command 22 makes the chart call that button 21 makes, and
// command 39 sends what button 38 sends.
TEST_F(TitleStripTest, OverflowMenuRunsTheHiddenItems)
{
    Resize(440);
    // The link item toggles the linkage as the link button does.
    EXPECT_EQ(Choose(26, [&] { m_strip->OnButtonClicked(CTitleWnd::kIdOverflow); }).size(), 10u);
    EXPECT_EQ(m_view.calls, QStringList{Fmt("linkage")});
    Choose(22, [&] { m_strip->OnButtonClicked(CTitleWnd::kIdOverflow); });
    EXPECT_EQ(m_calls, QStringList{Fmt("kline double click")});
    Choose(39, [&] { m_strip->OnButtonClicked(CTitleWnd::kIdOverflow); });
    EXPECT_EQ(m_view.calls.last(), QStringLiteral("message %1 0").arg(CTitleWnd::kMsgIndentRight));
    // Command 0 must run nothing. The sizes of both logs are added up, so a stray call to either
    // the view or a chart would show.
    const int before = m_view.calls.size() + m_calls.size();
    Choose(0, [&] { m_strip->OnButtonClicked(CTitleWnd::kIdOverflow); });
    EXPECT_EQ(m_view.calls.size() + m_calls.size(), before);
    // The hidden buttons' items carry their menu pictures; the right-space one has none.
    const std::unique_ptr<CPopupMenu> menu = m_strip->BuildOverflowMenu();
    EXPECT_FALSE(menu->ItemAt(0)->bitmap.isNull());
    EXPECT_TRUE(menu->ItemAt(1)->bitmap.isNull());
    EXPECT_EQ(menu->TextAt(0), LoadLangString(4158));
}

// The pressed state is copied from the shell when UpdateButtons runs, so each change of the
// palette flag is followed by a call to it. The view's mode stays the same between the checks of
// runs 0 and 2, so one call has to set the button in more than the current run.
TEST_F(TitleStripTest, DrawingToolButtonShowsPressedWhileThePanelIsShown)
{
    Resize(700);
    // False stands for both an unpressed button and a run that has no such button. The two true
    // results below show that runs 0 and 2 do have it.
    auto drawTool = [&](int mode) {
        for (CVirtualButton* b : m_strip->ModeButtons(mode))
            if (b->m_nId == CTitleWnd::kBtnDrawTool)
                return b->m_bChecked;
        return false;
    };
    EXPECT_FALSE(drawTool(0));
    m_shell.palette = true;
    m_strip->UpdateButtons();
    EXPECT_TRUE(drawTool(0));
    EXPECT_TRUE(drawTool(2));
    m_shell.palette = false;
    m_strip->UpdateButtons();
    EXPECT_FALSE(drawTool(1));
}

// The link button keeps its own toggled flag, which UpdateButtons brings in line with the view in
// both directions.
TEST_F(TitleStripTest, LinkButtonFollowsTheViewsLinkage)
{
    Resize(700);
    m_view.linked = true;
    m_strip->UpdateButtons();
    EXPECT_TRUE(m_strip->Button(CTitleWnd::kIdLink)->m_bToggled);
    m_view.linked = false;
    m_strip->UpdateButtons();
    EXPECT_FALSE(m_strip->Button(CTitleWnd::kIdLink)->m_bToggled);
}

TEST_F(TitleStripTest, SkinColoursOfThePushButtons)
{
    // The back colour belongs to the period button, plainBack to the link and overflow buttons.
    // They are equal in skin 0 and differ in skin 1, so the second row is the one that tells them
    // apart. The hover colour is also expected as the pressed background.
    struct Case {
        int skin;
        COLORREF text, back, plainBack, hover, arrow, arrowFrame, border;
    } cases[] = {
        {0, RGB(255, 255, 255), RGB(26, 26, 26), RGB(26, 26, 26), RGB(20, 20, 20), RGB(255, 255, 255),
         RGB(200, 200, 200), RGB(76, 76, 76)},
        {1, RGB(0, 0, 0), RGB(255, 255, 255), RGB(241, 246, 249), RGB(245, 245, 245), RGB(0, 0, 0),
         RGB(100, 100, 100), RGB(185, 196, 203)},
    };
    for (const Case& c : cases) {
        GetConfig()->m_nSkin = c.skin;
        m_strip->ApplySkin();
        const CPngButtonEx* period = m_strip->Button(CTitleWnd::kIdPeriod);
        EXPECT_EQ(period->m_crText, c.text) << c.skin;
        EXPECT_EQ(period->m_crDisabledText, c.text) << c.skin;
        EXPECT_EQ(period->m_crBack, c.back) << c.skin;
        EXPECT_EQ(period->m_crPressedBack, c.hover) << c.skin;
        EXPECT_EQ(period->m_crArrow, c.arrow) << c.skin;
        EXPECT_EQ(period->m_crArrowFrame, c.arrowFrame) << c.skin;
        EXPECT_EQ(period->m_crFrame, c.border) << c.skin;
        EXPECT_EQ(m_strip->Button(CTitleWnd::kIdLink)->m_crBack, c.plainBack) << c.skin;
        EXPECT_EQ(m_strip->Button(CTitleWnd::kIdOverflow)->m_crBack, c.plainBack) << c.skin;
    }
    // The configuration is shared by the whole test program, so skin 0 is put back for the tests
    // that follow, such as the one that reads a painted pixel.
    GetConfig()->m_nSkin = 0;
}

TEST_F(TitleStripTest, StripPaintsTheTitleColourOfTheSkin)
{
    Resize(700);
    m_host->setAttribute(Qt::WA_DontShowOnScreen);
    m_host->show();
    QCoreApplication::processEvents();
    // The grab renders the host into an image. The first mode button starts at x 400 in mode 0, so
    // the pixel at 398 shows the strip's own background, which is dark grey in skin 0.
    const QImage picture = m_host->grab().toImage();
    // Between the price-line button and the first mode button.
    EXPECT_EQ(picture.pixelColor(398, 12), QColor(26, 26, 26));
}

TEST_F(TitleStripTest, WideCaptionsWidenTheirButtonsAndMoveTheRestRight)
{
    // English periods and styles outgrow the buttons sized for Chinese.
    GetLangPublic()->SetLanguage(2);
    // A periodText of 0 skips the caption check, as in the mode 0 row, which tests the widest
    // style instead. The shown list must be in left to right order, because the loop below
    // measures each button against the one before it.
    const struct {
        int mode;
        int width;
        int periodText;
        std::vector<int> shown;  // left to right
    } cases[] = {
        {1, 476, 33427, {CTitleWnd::kIdPeriod, CTitleWnd::kIdIndicator, CTitleWnd::kIdPriceLine}},
        {2, 560, 33430, {CTitleWnd::kIdPeriod, CTitleWnd::kIdIndicator, CTitleWnd::kIdPriceLine}},
        {0, 440, 0, {CTitleWnd::kIdPeriod, CTitleWnd::kIdStyle, CTitleWnd::kIdIndicator, CTitleWnd::kIdPriceLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        m_view.mode = c.mode;
        Resize(c.width);
        m_strip->UpdateLang();
        if (c.periodText)
            EXPECT_EQ(Text(CTitleWnd::kIdPeriod), LoadTextRes(c.periodText)) << "whole, not elided";
        if (c.mode == 0)  // the widest style
            m_strip->SetChartStyleText(1);
        // Widths are measured with the button's own font, and each button must leave at least 20
        // pixels beyond its caption.
        const QFontMetrics metrics(*m_strip->Button(CTitleWnd::kIdPeriod)->m_pFont);
        int right = 0;
        for (int id : c.shown) {
            CPngButtonEx* b = m_strip->Button(id);
            ASSERT_TRUE(Shown(id));
            EXPECT_GE(b->width(), metrics.horizontalAdvance(b->windowTitle()) + 20) << b->windowTitle().toStdString();
            // The comparison is strict, so neighbours need at least one free pixel: after a button
            // that ends at 258 the next may start at 259 but not at 258.
            EXPECT_GT(b->x(), right) << b->windowTitle().toStdString() << " over the button before it";
            right = b->x() + b->width();
        }
        // Whatever is still visible of the mode buttons, and the overflow button if there is one,
        // must start to the right of the last widened button.
        for (CVirtualButton* b : m_strip->ModeButtons(c.mode))
            if (m_host->IsVirtualWndVisible(b))
                EXPECT_GT(m_host->GetVirtualWndRect(b).left, right);
        if (Shown(CTitleWnd::kIdOverflow))
            EXPECT_GT(m_strip->Button(CTitleWnd::kIdOverflow)->x(), right);
    }
    // The language is global too, so it goes back to 0 for later tests.
    GetLangPublic()->SetLanguage(0);
}

// A caption that is too long is cut and ends in the ellipsis character U+2026. A short name set
// afterwards must appear whole, so nothing of the earlier cut may remain.
TEST_F(TitleStripTest, LongProductNamesAreElided)
{
    Resize(700);
    m_strip->SetProductText(QString(80, u'金'));
    const QString shown = Text(CTitleWnd::kIdProduct);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), 80);
    m_strip->SetProductText(QStringLiteral("Gold"));
    EXPECT_EQ(Text(CTitleWnd::kIdProduct), QStringLiteral("Gold"));
}

TEST_F(TitleStripTest, LanguageRefreshShowsTheTradeNameAndTextsOfTheNewLanguage)
{
    // The dictionary knows the product; the trade store names it per language.
    const QString code = QStringLiteral("XAUUSD");
    SymbolInfo info;
    info.codeId = CodeIdFromString(code);
    info.code = code;
    info.digits = 2;
    info.companyMask = 1;
    // The index into names is the language number: language 2 must show "Gold" and language 1 the
    // traditional form.
    info.names[0] = QStringLiteral("黄金");
    info.names[1] = QStringLiteral("黃金");
    info.names[2] = QStringLiteral("Gold");
    GetData()->Dict().SetSymbols({info});
    // The trade data and the interface symbols are global. They are emptied before the test's
    // market side is installed and again at the end, so neither earlier nor later tests share
    // products with this one.
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    TradeMarketSide side;
    // The lambda holds its own copy of info and answers for that single code id. For any other id
    // it returns false and leaves out untouched.
    side.getSymbolInfo = [info](int32_t codeId, SymbolInfo& out) {
        if (codeId != info.codeId)
            return false;
        out = info;
        return true;
    };
    GetTradeData()->SetMarketSideForTesting(side);
    QMR7_DATA_SYMBOL s;
    // Source carries the code id as text, which ties this symbol to the dictionary entry above.
    // Name has a group prefix, while DipName is the bare code.
    s.id = 1;
    s.Name = QStringLiteral("FX/") + code;
    s.Source = CodeIdToString(info.codeId);
    s.DipName = code;
    s.Enable = 1;
    s.Digits = 2;
    GetInterfaceSymbol()->Add(s);
    GetTradeData()->AddProductFromSymbol(&s);
    m_view.product = info.codeId;
    Resize(700);

    GetLangPublic()->SetLanguage(2);
    // Setting the language does not by itself refresh the strip in this test; UpdateLang follows
    // each change before the captions are read.
    m_strip->UpdateLang();
    EXPECT_EQ(Text(CTitleWnd::kIdProduct), QStringLiteral("Gold"));
    EXPECT_EQ(Text(CTitleWnd::kIdIndicator), LoadTextRes(33478));
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), LoadLangString(2028));  // the daily period
    EXPECT_EQ(Text(CTitleWnd::kIdStyle), LoadTextRes(7657));
    GetLangPublic()->SetLanguage(1);
    m_strip->UpdateLang();
    EXPECT_EQ(Text(CTitleWnd::kIdProduct), QStringLiteral("黃金"));
    EXPECT_EQ(Text(CTitleWnd::kIdPriceLine), LoadTextRes(64618));

    GetLangPublic()->SetLanguage(0);
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    GetData()->Dict().SetSymbols({});
}

}  // namespace
}  // namespace title_strip_test

namespace title_strip_test {
namespace {

TEST_F(TitleStripTest, MissingPicturesLeaveTheIntradayButtonsTheirFallbackBitmaps)
{
    // An installation with the bitmap resources but no img folder.
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    const QString skin = install.path() + QStringLiteral("/res/img/skin/");
    // QFile::copy does not create folders, so the path is made first. The copies are asserted
    // before the install directory is redirected, so a failed copy ends the test without leaving
    // it changed.
    QDir().mkpath(skin);
    for (int id : {185, 186, 302, 303, 304, 605, 606})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TRADER_INSTALL_TREE "/res/img/skin/%1.png").arg(id),
                                skin + QStringLiteral("%1.png").arg(id)));
    platform::SetInstallDirForTesting(install.path() + QLatin1Char('/'));
    // The strip is built and added to the host while the install directory points to the temporary
    // folder. The full tree is put back straight afterwards, and the checks then read what the
    // strip has already loaded.
    CTitleWnd strip;
    m_host->AddVirtualWnd(&strip, nullptr, true, paint::Rect());
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    for (int mode = 0; mode < 3; ++mode) {
        for (CVirtualButton* b : strip.ModeButtons(mode)) {
            // No mode button may have a picture. Modes 1 and 2 must have a bitmap in its place,
            // while the buttons of mode 0 have neither.
            EXPECT_EQ(b->m_pImage, nullptr) << b->m_nId;
            EXPECT_EQ(b->m_bitmap.isNull(), mode == 0) << mode << " " << b->m_nId;
        }
    }
    EXPECT_TRUE(strip.Button(CTitleWnd::kIdLink)->m_image.IsEmpty());
}

}  // namespace
}  // namespace title_strip_test
