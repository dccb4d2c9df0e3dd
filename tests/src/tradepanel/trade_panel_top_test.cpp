// The header strip's requests to a recording layout window: its float/dock
// button and a double click by the pane state, its close button always.
#include "trade_panel_test_environment.h"

#include "tradepanel/trade_panel_top.h"

#include "ui/controls/skin_button.h"

#include <QMouseEvent>

namespace {

// Keeps the layout requests (WM_USER+620) it is posted.
class RecordingLayoutWindow : public platform::MessageWindow<QObject> {
public:
    // Answers 1 to whatever arrives but keeps only layout requests, so other messages do not upset
    // the counts in the tests.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::TradePanelLayout)
            requests.push_back({static_cast<int>(m.wParam), m.lParam});
        return 1;
    }
    struct Request {
        int code;
        platform::LPARAM panel;
    };
    std::vector<Request> requests;
};

// The events are sent straight to the button, so this works on a hidden strip too. Left counts as
// held during the press and as already up in the release, as Qt reports it. The second round of
// events gives messages posted during the first their turn before the caller reads the recorder.
void ClickButton(QWidget& button)
{
    const QPoint p(button.width() / 2, button.height() / 2);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, p, button.mapToGlobal(p), b, held, Qt::NoModifier);
        QApplication::sendEvent(&button, &e);
    }
    QApplication::processEvents();
    QApplication::processEvents();
}

void DoubleClick(QWidget& w)
{
    const QPoint p(200, 12);
    QMouseEvent e(QEvent::MouseButtonDblClick, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
    QApplication::processEvents();
}

class TradePanelTopTest : public TradePanelTest {
protected:
    CDlgIndentTop& Strip(int state)
    {
        // Replaced in place before the panel is made: the panel is given the address of layout_,
        // so its requests reach the recorder. A further call replaces the panel, so a strip
        // returned earlier must not be used again.
        layout_ = panel_fixture::FixedLayoutWindow(state, &recorder_);
        Panel(state);
        return *panel_->HeaderStrip();
    }
    // Destroyed before the base fixture's members; TearDown has dropped the panel by then, so no
    // panel outlives it.
    RecordingLayoutWindow recorder_;
};

TEST_F(TradePanelTopTest, PaneButtonAndDoubleClickFloatWhenDockedDockWhenFloating)
{
    // The code equals the number of the pane state asked for: docked (2) asks for 1, floating (1)
    // asks for 2.
    const struct {
        int state;
        int code;  // 0: nothing posted
    } cases[] = {{kDocked, 1}, {kFloating, 2}, {kClosed, 0}};
    for (const auto& c : cases) {
        CDlgIndentTop& strip = Strip(c.state);
        EXPECT_EQ(strip.isVisible(), c.state == kDocked) << c.state;
        // Drops the last round's requests and whatever making the panel may have posted.
        recorder_.requests.clear();
        ClickButton(*strip.PaneButton());
        DoubleClick(strip);
        if (c.code == 0) {
            EXPECT_TRUE(recorder_.requests.empty()) << c.state;
            continue;
        }
        ASSERT_EQ(recorder_.requests.size(), 2u) << c.state;
        for (const auto& r : recorder_.requests) {
            EXPECT_EQ(r.code, c.code) << c.state;
            // Cast to QObject* first, because a base's address may differ from the object's own
            // and the numbers must match.
            EXPECT_EQ(r.panel, reinterpret_cast<platform::LPARAM>(static_cast<QObject*>(panel_.get())));
        }
    }
}

TEST_F(TradePanelTopTest, CloseButtonClosesThePaneInEveryState)
{
    for (int state : {kDocked, kFloating, kClosed}) {
        CDlgIndentTop& strip = Strip(state);
        recorder_.requests.clear();
        ClickButton(*strip.CloseButton());
        ASSERT_EQ(recorder_.requests.size(), 1u) << state;
        EXPECT_EQ(recorder_.requests[0].code, 3);
        EXPECT_EQ(recorder_.requests[0].panel, 0);
    }
}

TEST_F(TradePanelTopTest, PaneStateNoticeGivesBothButtonsTheSkinFaceAgain)
{
    CDlgIndentTop& strip = Strip(kDocked);
    // A colour unlike the skin's face, so only a fresh skinning brings 0x1A1A1A back. The notice
    // carries the state the panel already has, so no change of state is needed for it.
    strip.PaneButton()->m_crBack = 0x123456;
    strip.CloseButton()->m_crBack = 0x123456;
    platform::PostWindowMessage(panel_.get(), platform::msg::Notify, CDlgIndentTop::kNoticePaneState, kDocked);
    QApplication::processEvents();
    EXPECT_EQ(strip.PaneButton()->m_crBack, 0x1A1A1Au);
    EXPECT_EQ(strip.CloseButton()->m_crBack, 0x1A1A1Au);
}

}  // namespace
