// The hub's status box as a real offscreen widget: its status line per
// session state in each language, hover and the hand cursor, presses and
// releases over its buttons.
#include "trade/gui/status_box.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

struct BoxUi : ITradeModuleUi {
    void HideStatusBox() override { ++hides; }
    void ApplyMiniMode(bool on) override { miniModes.push_back(on); }
    void ShowTradePanelCentred() override { ++panels; }
    int hides = 0, panels = 0;
    std::vector<bool> miniModes;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QPoint Centre(const CHubStatusBox& box, int button) { return box.ButtonRect(button).ToQRect().center(); }

class StatusBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::GetInstance()->SetLangType(2);
        TradingModuleSetup setup;
        setup.ui = &ui_;
        SetTradingModuleSetup(std::move(setup));
        TradingModule().miniMode = false;
        hub_ = std::make_unique<CPelmoraDlg>(&tradeData_, &login_);
        handlers_ = std::make_unique<HubSmallHandlers>(hub_.get());
        box_ = std::make_unique<CHubStatusBox>(hub_.get(), handlers_.get(), &login_);
        box_->show();
    }
    void TearDown() override
    {
        box_.reset();
        handlers_.reset();
        hub_.reset();
        SetTradingModuleSetup({});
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
            const QString line = box_->StatusLine();
            ASSERT_FALSE(line.isEmpty()) << c.name << " " << lang;
            if (c.textId)
                EXPECT_EQ(line, CTextRes::GetInstance()->LoadStringW(c.textId)) << c.name;
            else
                EXPECT_TRUE(line.contains(QLatin1Char('4')) && !line.contains(QLatin1String("%d"))) << lang;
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
    for (int b : {kButtonExpand, kButtonClose}) {
        Mouse(box_.get(), QEvent::MouseMove, Centre(*box_, b));
        EXPECT_EQ(box_->HoverButton(), b);
        EXPECT_NE(box_->cursor().shape(), Qt::PointingHandCursor) << b;
    }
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
    Mouse(box_.get(), QEvent::MouseButtonRelease, mini, Qt::LeftButton);
    EXPECT_EQ(ui_.miniModes, std::vector<bool>{true});
    EXPECT_TRUE(TradingModule().miniMode);
    TradingModule().miniMode = false;

    // 11 while not logged in does nothing; 16 toggles the size both ways.
    const QPoint panel = Centre(*box_, kButtonTradePanel);
    Mouse(box_.get(), QEvent::MouseMove, panel);
    Mouse(box_.get(), QEvent::MouseButtonPress, panel, Qt::LeftButton);
    Mouse(box_.get(), QEvent::MouseButtonRelease, panel, Qt::LeftButton);
    EXPECT_EQ(ui_.panels, 0);
    for (int height : {CHubStatusBox::kCollapsedHeight, CHubStatusBox::kExpandedHeight}) {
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
    const QPoint globalStart = box_->mapToGlobal(start);
    QMouseEvent drag(QEvent::MouseMove, start + QPoint(30, 20), globalStart + QPoint(30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box_.get(), &drag);
    EXPECT_EQ(box_->pos(), QPoint(130, 120));
    Mouse(box_.get(), QEvent::MouseButtonRelease, start + QPoint(30, 20), Qt::LeftButton);
}

}  // namespace
