// The hub's status box as a real offscreen widget: its status line per
// session state in each language, hover and the hand cursor, presses and
// releases over its buttons.
#include "trade/gui/status_box.h"
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "libs/controls/trade_window.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Stands in for the module's interface and only records what it is asked to do, so a case can tell
// from the counts whether a click got through the handlers to the module.
struct BoxUi : ITradeModuleUi {
    void HideStatusBox() override { ++hides; }
    void ApplyMiniMode(bool on) override { miniModes.push_back(on); }
    void ShowTradePanelCentred() override { ++panels; }
    int hides = 0, panels = 0;
    std::vector<bool> miniModes;
};

// Delivers one mouse event straight to the widget and returns after it is handled, so a case can
// check the result on the next line. `p` is in the widget's own coordinates, and the global
// position is worked out from where the widget is now.
void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::NoButton)
{
    // Qt reports the buttons held after the event, so a release carries none while a press carries
    // its own button. A move with the default argument has no button held and counts as plain
    // hovering.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Asks the box for the rectangle at the time of the call, so a point taken before a resize may no
// longer be the button's centre.
QPoint Centre(const CHubStatusBox& box, int button) { return box.ButtonRect(button).ToQRect().center(); }

class StatusBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text tables and the language are set before the box is made, so that it finds its
        // texts from the start.
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::GetInstance()->SetLangType(2);
        TradingModuleSetup setup;
        // The setup keeps a plain pointer to the fixture's own recorder; TearDown empties the
        // setup while the recorder still exists.
        setup.ui = &ui_;
        SetTradingModuleSetup(std::move(setup));
        TradingModule().miniMode = false;
        hub_ = std::make_unique<CPelmoraDlg>(&tradeData_, &login_);
        handlers_ = std::make_unique<HubSmallHandlers>(hub_.get());
        // The box gets plain pointers to the hub, the handlers and the login window and owns none
        // of them.
        box_ = std::make_unique<CHubStatusBox>(hub_.get(), handlers_.get(), &login_);
        box_->show();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the box points to the handlers and the hub,
        // and the handlers to the hub, so each goes before what it uses.
        box_.reset();
        handlers_.reset();
        hub_.reset();
        SetTradingModuleSetup({});
        // The language and the table directory are shared by the whole process, so they are put
        // back for the tests that run after this one.
        CTextRes::GetInstance()->SetLangType(0);
        SetLangRootDirForTesting(QString());
    }

    CTradeData tradeData_;
    TradeLoginWindow login_;
    BoxUi ui_;
    std::unique_ptr<CPelmoraDlg> hub_;
    std::unique_ptr<HubSmallHandlers> handlers_;
    std::unique_ptr<CHubStatusBox> box_;
};

TEST_F(StatusBoxTest, StatusLinePerStateInEachLanguageRenderedToPngs)
{
    struct Case {
        const char* name;
        StatusBoxState state;
        int textId;  // 0: the countdown
    };
    // After the session state come the countdown flag with its number, then the server-ended flag
    // with its reason, then the login window's text. So 4 has to appear in the countdown line, and
    // reason 2 selects text 12012.
    const Case cases[] = {
        {"countdown", {Idle, true, 4, false, 0, {}}, 0},
        {"server-ended", {Idle, false, 0, true, 2, {}}, 12012},
        {"connecting", {Connecting, false, 0, false, 0, {}}, 12015},
        {"connected", {Connected, false, 0, false, 0, {}}, 12018},
        {"logged-in", {LoggedIn, false, 0, false, 0, {}}, 8839},
    };
    const QString dir = QDir::temp().filePath(QStringLiteral("status_box_png"));
    QDir().mkpath(dir);
    for (int lang = 0; lang < 3; ++lang) {
        CTextRes::GetInstance()->SetLangType(lang);
        for (const Case& c : cases) {
            box_->SetStateSource([&c] { return c.state; });
            // The line is read right after the source is replaced, with no repaint or timer
            // between, so it has to come from the new source.
            const QString line = box_->StatusLine();
            // Checked before the comparison, because a text missing from a table could otherwise
            // load as empty and match an empty line. For the countdown, the digit 4 and the
            // absence of "%d" show that the number was filled into the text of each language.
            ASSERT_FALSE(line.isEmpty()) << c.name << " " << lang;
            if (c.textId)
                EXPECT_EQ(line, CTextRes::GetInstance()->LoadStringW(c.textId)) << c.name;
            else
                EXPECT_TRUE(line.contains(QLatin1Char('4')) && !line.contains(QLatin1String("%d"))) << lang;
            // Grabbing paints the whole box into an image, so every state is also drawn once in
            // every language. The size is that of the expanded box, and the saved pictures are
            // there to be looked at.
            const QImage image = box_->grab().toImage();
            EXPECT_EQ(image.size(), QSize(501, 164));
            image.save(QStringLiteral("%1/%2-%3.png").arg(dir, QLatin1String(c.name)).arg(lang));
        }
    }
    // A server-ended session without a reason shows nothing; idle shows the login window's text.
    EXPECT_TRUE(StatusLineFor({Idle, false, 0, true, 0, {}}).isEmpty());
    EXPECT_EQ(StatusLineFor({Idle, false, 0, false, 0, QStringLiteral("x")}), QStringLiteral("x"));
}

TEST_F(StatusBoxTest, HoverAndTheHandCursorOnlyOverTheLabelButtons)
{
    for (int b : {kButtonTradePanel, kButtonLabel12, kButtonReport, kButtonAccount, kButtonMiniMode}) {
        Mouse(box_.get(), QEvent::MouseMove, Centre(*box_, b));
        EXPECT_EQ(box_->HoverButton(), b);
        EXPECT_EQ(box_->cursor().shape(), Qt::PointingHandCursor) << b;
    }
    // These two come after the label buttons on purpose: the last move left the hand cursor set,
    // so the box has to take it away again and not merely leave it unset.
    for (int b : {kButtonExpand, kButtonClose}) {
        Mouse(box_.get(), QEvent::MouseMove, Centre(*box_, b));
        EXPECT_EQ(box_->HoverButton(), b);
        EXPECT_NE(box_->cursor().shape(), Qt::PointingHandCursor) << b;
    }
    // This point lies inside the 501 x 164 box but on no button, so the hover has to be cleared
    // although the pointer has not left the widget.
    Mouse(box_.get(), QEvent::MouseMove, QPoint(250, 150));
    EXPECT_EQ(box_->HoverButton(), kButtonNone);
    box_->SetStateSource([] { return StatusBoxState{Idle, true, 9, false, 0, {}}; });
    Mouse(box_.get(), QEvent::MouseMove, Centre(*box_, kButtonReport));
    box_->grab().toImage().save(QDir::temp().filePath(QStringLiteral("status_box_png/hover-report.png")));
}

TEST_F(StatusBoxTest, ReleasesActOnlyAfterAPress)
{
    const QPoint mini = Centre(*box_, kButtonMiniMode);
    Mouse(box_.get(), QEvent::MouseMove, mini);
    Mouse(box_.get(), QEvent::MouseButtonRelease, mini, Qt::LeftButton);  // no press before
    EXPECT_TRUE(ui_.miniModes.empty());

    Mouse(box_.get(), QEvent::MouseButtonPress, mini, Qt::LeftButton);
    // The action runs on the release. The recorder gets exactly one `true`, which also shows that
    // the earlier lone release left nothing behind, and the module's own flag follows.
    Mouse(box_.get(), QEvent::MouseButtonRelease, mini, Qt::LeftButton);
    EXPECT_EQ(ui_.miniModes, std::vector<bool>{true});
    EXPECT_TRUE(TradingModule().miniMode);
    // The recorder does not switch anything back, so the flag is cleared by hand; the close button
    // at the end of this case is checked outside the mini mode.
    TradingModule().miniMode = false;

    // 11 while not logged in does nothing; 16 toggles the size both ways.
    const QPoint panel = Centre(*box_, kButtonTradePanel);
    Mouse(box_.get(), QEvent::MouseMove, panel);
    Mouse(box_.get(), QEvent::MouseButtonPress, panel, Qt::LeftButton);
    Mouse(box_.get(), QEvent::MouseButtonRelease, panel, Qt::LeftButton);
    EXPECT_EQ(ui_.panels, 0);
    // The box starts expanded, so the first click collapses it and the second expands it again;
    // the heights are listed in that order.
    for (int height : {CHubStatusBox::kCollapsedHeight, CHubStatusBox::kExpandedHeight}) {
        // Taken anew in each pass, because the box has a different size after the first click.
        const QPoint expand = Centre(*box_, kButtonExpand);
        Mouse(box_.get(), QEvent::MouseMove, expand);
        Mouse(box_.get(), QEvent::MouseButtonPress, expand, Qt::LeftButton);
        Mouse(box_.get(), QEvent::MouseButtonRelease, expand, Qt::LeftButton);
        EXPECT_EQ(box_->height(), height);
        EXPECT_EQ(box_->width(), CHubStatusBox::kWidth);
        if (height == CHubStatusBox::kCollapsedHeight)
            box_->grab().toImage().save(QDir::temp().filePath(QStringLiteral("status_box_png/collapsed.png")));
    }

    // The close button hides the box outside the mini mode.
    const QPoint close = Centre(*box_, kButtonClose);
    Mouse(box_.get(), QEvent::MouseMove, close);
    Mouse(box_.get(), QEvent::MouseButtonPress, close, Qt::LeftButton);
    Mouse(box_.get(), QEvent::MouseButtonRelease, close, Qt::LeftButton);
    EXPECT_EQ(ui_.hides, 1);
}

TEST_F(StatusBoxTest, CaptionDragsTheBox)
{
    box_->move(100, 100);
    const QPoint start(40, 10);
    Mouse(box_.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Fixed before the drag: once the box moves, mapping the same local point would give another
    // global position.
    const QPoint globalStart = box_->mapToGlobal(start);
    // Built by hand because the helper derives the held buttons from the button that changed. In a
    // drag no button changes while the left one stays down, and the two have to differ.
    QMouseEvent drag(QEvent::MouseMove, start + QPoint(30, 20), globalStart + QPoint(30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box_.get(), &drag);
    // The box moves by as much as the pointer does: 100 + 30 = 130 and 100 + 20 = 120.
    EXPECT_EQ(box_->pos(), QPoint(130, 120));
    Mouse(box_.get(), QEvent::MouseButtonRelease, start + QPoint(30, 20), Qt::LeftButton);
}

TEST_F(StatusBoxTest, TradeWindowFollowsTheBoxSizeAndAPickReachesTheHub)
{
    CPelmoraWnd* wnd = box_->TradeWindow();
    // In the expanded box of 501 x 164 this leaves 10 pixels on the right (501 - 8 - 483) and 10
    // at the bottom (164 - 45 - 109).
    EXPECT_EQ(wnd->geometry(), QRect(8, 45, 483, 109));
    EXPECT_TRUE(wnd->isHidden());
    // One item is enough to give the window a tile 0 to click later; its code is what the hub
    // should receive.
    wnd->SetTradeWnd({QStringLiteral("XAU"), QStringLiteral("Gold"), 2, 1925.5, 1926.1});
    wnd->show();

    const QPoint expand = Centre(*box_, kButtonExpand);
    // Mode 1 goes with the collapsed box and 0 with the expanded one. The window has to be fitted
    // again on each change, so its geometry is compared with the rectangle the box gives at that
    // moment.
    for (int mode : {1, 0}) {
        Mouse(box_.get(), QEvent::MouseMove, expand);
        Mouse(box_.get(), QEvent::MouseButtonPress, expand, Qt::LeftButton);
        Mouse(box_.get(), QEvent::MouseButtonRelease, expand, Qt::LeftButton);
        EXPECT_EQ(wnd->wndMode(), mode);
        EXPECT_EQ(wnd->geometry(), box_->TradeWindowRect());
    }

    QStringList picks;
    // The hook sees other messages too, so the payload's type is checked by the cast, which gives
    // null for a different or absent payload.
    hub_->SetMessageHook([&](const platform::WindowMessage& m) {
        const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload);
        if (m.message == kHubOpenProduct && text)
            picks << text->value;
        return true;
    });
    // The tile's rectangle is in the trade window's coordinates, so the events go to that window
    // and not to the box around it.
    const QPoint tile = wnd->TileRect(0).center();
    Mouse(wnd, QEvent::MouseButtonPress, tile, Qt::LeftButton);
    Mouse(wnd, QEvent::MouseButtonRelease, tile, Qt::LeftButton);
    // Runs the pending events first, so that a pick that was posted rather than sent has also
    // arrived when the list is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, QStringList{QStringLiteral("XAU")});
}

TEST_F(StatusBoxTest, ModuleWindowsFillTheTradeWindowFromTheProductsAndEmptyIt)
{
    CTradeData* data = GetTradeData();
    // Added out of order on purpose: the window is expected to list them alphabetically, as CL,
    // XAG, XAU.
    for (const char* code : {"XAU", "CL", "XAG"}) {
        auto p = std::make_unique<TradeProduct>();
        p->code = QString::fromLatin1(code);
        p->source = std::string("S") + code;
        p->bid = 10;
        p->ask = 11;
        data->AddProduct(std::move(p));
    }
    TradeModuleWindows windows;
    windows.CreateWindows(hub_.get());
    CHubStatusBox* box = windows.StatusBox();
    CPelmoraWnd* wnd = box->TradeWindow();

    hub_->OnTimer(CPelmoraDlg::kTimerMarketClock);  // before the lists: nothing to show
    EXPECT_TRUE(wnd->TradeWnds().empty());
    windows.ShowTradeWindow();
    QStringList order;
    for (const TradeWndItem& i : wnd->TradeWnds())
        order << i.product;
    EXPECT_EQ(order, (QStringList{"CL", "XAG", "XAU"}));
    EXPECT_FALSE(wnd->isHidden());

    // The clock tick brings the latest prices along.
    data->FindProductByCode(QStringLiteral("XAG"))->bid = 24.5;
    windows.SetSvrTime(1797239107000ull);
    EXPECT_EQ(wnd->svrTime(), 1797239107000ull);
    // Index 1 is XAG in the sorted list, and the sell price shown is the product's bid. The bid
    // was changed in the data only, so 24.5 can have come in only with the clock update.
    EXPECT_EQ(wnd->TradeWnds()[1].sell, 24.5);

    box->SetStateSource([] { return StatusBoxState{LoggedIn, false, 0, false, 0, {}}; });
    box->show();
    const QString dir = QDir::temp().filePath(QStringLiteral("status_box_png"));
    QDir().mkpath(dir);
    box->grab().toImage().save(dir + QStringLiteral("/trade-window.png"));

    // Closing empties and hides the trade window but does not destroy it, so `wnd` may still be
    // read here; after DestroyWindows it may not.
    windows.CloseTradeWindows();
    EXPECT_TRUE(wnd->TradeWnds().empty());
    EXPECT_TRUE(wnd->isHidden());
    windows.DestroyWindows();
    data->ClearProducts();
}

}  // namespace
