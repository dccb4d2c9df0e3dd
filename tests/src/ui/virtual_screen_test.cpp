// The pane host driven with real input events on a fixture of recording
// panes: layer composition, routing, timers, private messages and attached
// controls; the ready panes read back from their pixels.
#include "tests/src/ui/widget_test_support.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The tests tell who drew a pixel by these colours, comparing them with what is read back from a
// layer or from the window.
constexpr COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 200);

// A pane that records instead of acting. Paint passes are counted by layer in draws, and input
// goes as text into a log that several panes can share, each line led by the pane's name, so the
// order between panes can be checked too. Without a log the input is dropped. The public fields
// set what the pane paints and how it answers the host.
class RecordingPane : public CVirtualWnd {
public:
    explicit RecordingPane(std::vector<std::string>* log = nullptr, std::string name = {})
        : m_log(log), m_name(std::move(name))
    {
    }
    // The host is kept for OnSetCursor, which needs it as soon as a cursor is set, and the size
    // for the fill in OnDraw.
    void Create(CVirtualScreen* host, int w, int h) override { m_host = host, m_w = w, m_h = h; }
    void OnSize(int w, int h) override { m_w = w, m_h = h; }
    void OnDraw(int layer, paint::Dc* dc) override
    {
        // The pass is counted even when no colour is set for the layer. The overlay pass arrives
        // here too, as layer -1.
        ++draws[layer];
        auto it = fill.find(layer);
        if (it != fill.end())
            dc->FillSolidRect(paint::Rect(0, 0, m_w, m_h), it->second);
    }
    bool WantsFocus() override { return wantsFocus; }
    bool OnSetCursor(int, int) override
    {
        Log("cursor");
        if (cursor)
            m_host->SetCursorShape(*cursor);
        // False means that the pane set no cursor, and the host then asks its parent pane.
        return cursor.has_value();
    }
    void OnMouseEnter() override { Log("enter"); }
    void OnMouseLeave() override { Log("leave"); }
    void OnMouseWheel(int d) override { Log("wheel " + std::to_string(d)); }
    void OnLButtonDblClk(int x, int y) override { Log("dbl", x, y); }
    void OnLButtonDown(int x, int y) override { Log("down", x, y); }
    void OnLButtonUp(int x, int y) override { Log("up", x, y); }
    void OnRButtonDown(int x, int y) override { Log("rdown", x, y); }
    void OnKeyUp(uint32_t key) override { Log("keyup " + std::to_string(key)); }
    void OnChar(uint32_t code) override { Log("char " + std::to_string(code)); }
    void OnScroll(uint32_t id, int pos) override { Log("scroll " + std::to_string(id) + " " + std::to_string(pos)); }
    void OnTimer(uint32_t id) override { Log("timer " + std::to_string(id)); }
    void OnMessage(uint32_t m, platform::WPARAM, platform::LPARAM) override { Log("msg " + std::to_string(m)); }
    bool OnCmdMsg(uint32_t id, int code) override
    {
        Log("cmd " + std::to_string(id) + " " + std::to_string(code));
        return true;
    }

    std::map<int, int> draws;
    std::map<int, COLORREF> fill;
    bool wantsFocus = true;
    std::optional<Qt::CursorShape> cursor;

private:
    void Log(const std::string& what, int x, int y) { Log(what + " " + std::to_string(x) + "," + std::to_string(y)); }
    void Log(const std::string& what)
    {
        if (m_log)
            m_log->push_back(m_name + " " + what);
    }
    // The pane does not own the log. It belongs to the fixture, which outlives the panes declared
    // inside a test.
    std::vector<std::string>* m_log;
    std::string m_name;
    CVirtualScreen* m_host = nullptr;
    int m_w = 0, m_h = 0;
};

class Host : public ::testing::Test {
protected:
    Host()
    {
        host.resize(200, 100);
        host.show();
    }
    // Brings the host to rest before a test acts: pending events run, a full paint is forced, and
    // the log is emptied last so that it holds only what the test causes.
    void Settle()
    {
        QCoreApplication::processEvents();
        host.grab();
        log.clear();
    }
    // Layers 0 to 2 and a red pane over the whole host, painted once.
    void ThreeLayersUnder(RecordingPane& pane)
    {
        for (int i : {0, 1, 2})
            host.CreateLayer(i);
        // Only layer 0 gets a colour, so red found on layers 1 and 2 can only have been copied up
        // from below.
        pane.fill[0] = kRed;
        host.AddVirtualWnd(&pane, nullptr, true, paint::Rect(0, 0, 200, 100));
        Settle();
        pane.draws.clear();
    }
    // Reads the layer's own memory and not the window, so a test can tell a layer from the
    // composed result. Pixels are 32 bits wide in rows of info.width without padding. The layer
    // must exist, because a missing one gives a null pointer.
    COLORREF Layer(int index, int x, int y)
    {
        VirtualLayerInfo info;
        host.GetLayerInfo(index, &info);
        const auto* px = reinterpret_cast<const uint32_t*>(info.pixels) + y * info.width + x;
        return RGB(qRed(*px), qGreen(*px), qBlue(*px));
    }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, host.mapToGlobal(p), b, b, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &e);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        // A release carries no held buttons any more, while a press lists its button among them;
        // Qt builds its own events the same way.
        QMouseEvent e(QEvent::MouseButtonRelease, p, host.mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &e);
    }
    CVirtualScreen host;
    std::vector<std::string> log;
};

TEST_F(Host, PaneInvalidatedOnLayerOneRecomposesLayersOneAndTwoFromLayerZero)
{
    RecordingPane pane;
    ThreeLayersUnder(pane);
    pane.fill[0] = kBlue;  // layer 0 must not be redrawn
    const paint::Rect part(10, 10, 30, 30);
    host.InvalidateVirtualWnd(1, &pane, &part);
    host.grab();
    EXPECT_EQ(pane.draws[0], 0);
    EXPECT_EQ(pane.draws[1], 1);
    EXPECT_EQ(pane.draws[2], 1);
    EXPECT_EQ(pane.draws[-1], 1);  // the overlay pass runs at every paint
    // The pane draws nothing on layer 1, so this red was copied from layer 0. Blue here would mean
    // that layer 0 had been drawn again.
    EXPECT_EQ(Layer(1, 15, 15), kRed);
    EXPECT_EQ(PixelOf(host, 15, 15), kRed);

    // A layer that does not exist: nothing is drawn, not even the overlay.
    QCoreApplication::processEvents();
    // The checks above read the counts with [], which itself creates entries, so the map must be
    // cleared before it can be tested for being empty.
    pane.draws.clear();
    host.InvalidateVirtualWnd(3, &pane);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.draws.empty());
    EXPECT_FALSE(host.IsWindowDirty(3, &pane));

    // Pixels written into the top layer appear at the next paint.
    VirtualLayerInfo info;
    host.GetLayerInfo(2, &info);
    ASSERT_EQ(info.width, 200);
    // Row 50 times the width of 200 plus column 100 finds the pixel. The value is opaque green,
    // the same colour as kGreen.
    reinterpret_cast<uint32_t*>(info.pixels)[50 * 200 + 100] = 0xFF00C800;
    EXPECT_EQ(PixelOf(host, 100, 50), kGreen);
    // The struct still holds layer 2's pointer and width, so the checks below prove that a missing
    // layer resets both.
    host.GetLayerInfo(7, &info);
    EXPECT_EQ(info.pixels, nullptr);
    EXPECT_EQ(info.width, 0);
}

TEST_F(Host, RectangleInsideAMarkedOneStillReachesALowerLayerAndTheNextPaint)
{
    RecordingPane pane;
    ThreeLayersUnder(pane);
    pane.fill[0] = kBlue;
    const paint::Rect whole(0, 0, 100, 100), inner(10, 10, 30, 30);
    // The larger rectangle is marked on the top layer first. A host that skipped the second call
    // because its area is already covered would never redraw layer 0.
    host.InvalidateVirtualWnd(2, &pane, &whole);
    host.InvalidateVirtualWnd(0, &pane, &inner);  // inside, but on a layer below
    host.grab();
    EXPECT_EQ(pane.draws[0], 1);
    EXPECT_EQ(Layer(0, 15, 15), kBlue);
    EXPECT_EQ(PixelOf(host, 15, 15), kBlue);
    // This point is inside the larger rectangle but outside the inner one, so layer 0 keeps its
    // old red here.
    EXPECT_EQ(Layer(0, 50, 50), kRed);

    // Once painted, the same rectangle marks again.
    pane.draws.clear();
    host.InvalidateVirtualWnd(2, &pane, &inner);
    EXPECT_TRUE(host.IsWindowDirty(2, &pane, &inner));
    host.grab();
    EXPECT_EQ(pane.draws[2], 1);
}

TEST_F(Host, OverlayInvalidationRepaintsTheWindowButNoLayer)
{
    for (int i : {0, 1, 2})
        host.CreateLayer(i);
    RecordingPane pane;
    pane.fill[0] = kRed;
    host.AddVirtualWnd(&pane, nullptr, true, paint::Rect(50, 0, 150, 100));
    Settle();
    pane.draws.clear();
    // The rectangle is in the pane's own coordinates. The pane starts at x = 50, so this is 60 to
    // 70 in the host; taken as host coordinates it would miss the pane and nothing would be
    // painted.
    host.InvalidateOverlay(&pane, paint::Rect(10, 10, 20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.draws[0] + pane.draws[1] + pane.draws[2], 0);
    EXPECT_EQ(pane.draws[-1], 1);

    // Outside the pane or on a hidden one: no paint at all.
    pane.draws.clear();
    // The pane is 100 pixels wide, so 200 to 260 lies past its right edge.
    host.InvalidateOverlay(&pane, paint::Rect(200, 0, 260, 50));
    host.ShowVirtualWnd(&pane, false);
    host.InvalidateOverlay(&pane, paint::Rect(10, 10, 20, 20));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.draws.empty());
}

TEST_F(Host, NestedLayerDcKeepsTheFirstPanesClipAndOrigin)
{
    host.CreateLayer(0);
    host.CreateLayer(1);
    RecordingPane a, b;
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(0, 0, 50, 50));
    host.AddVirtualWnd(&b, nullptr, true, paint::Rect(100, 0, 200, 100));
    Settle();
    paint::Dc* first = host.GetLayerDC(1, &a);
    // A request made while the layer's Dc is already out returns the same Dc and does not move it
    // to the second pane.
    paint::Dc* second = host.GetLayerDC(1, &b);
    ASSERT_EQ(first, second);
    // The fill asks for 200 by 100 pixels but reaches only the 50 by 50 of pane a, although b made
    // the last request.
    second->FillSolidRect(paint::Rect(0, 0, 200, 100), kGreen);
    // Each request is matched by a release, the inner one first.
    host.ReleaseLayerDC(1, second);
    host.ReleaseLayerDC(1, first);
    EXPECT_EQ(Layer(1, 10, 10), kGreen);
    EXPECT_NE(Layer(1, 150, 10), kGreen);
    EXPECT_EQ(host.GetLayerDC(0, nullptr) != nullptr, true);
    host.ReleaseLayerDC(0, nullptr);
}

TEST_F(Host, DrawingOnTheWindowStaysUntilARepaintItDidNotAskFor)
{
    host.CreateLayer(0);
    RecordingPane a;
    a.fill[0] = kRed;
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(20, 20, 60, 60));
    Settle();
    // Index -1 stands for the window itself, not for one of its layers.
    paint::Dc* dc = host.GetLayerDC(-1, &a);
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(paint::Rect(0, 0, 200, 100), kGreen);  // clipped to the pane
    host.ReleaseLayerDC(-1, dc);
    const QImage shot = host.grab().toImage();  // the paint the drawing asked for
    EXPECT_EQ(shot.pixel(30, 30), qRgb(0, 200, 0));
    EXPECT_NE(shot.pixel(100, 30), qRgb(0, 200, 0));
    host.InvalidateVirtualWnd(0, &a);
    // The ordinary repaint composes the window from its layers again, which removes the green
    // because it was never part of a layer.
    QCoreApplication::processEvents();
    EXPECT_EQ(PixelOf(host, 30, 30), kRed);
}

TEST_F(Host, NewestSiblingWinsAndDragOutEndsThePressBeforeTheLeave)
{
    RecordingPane a(&log, "a"), b(&log, "b");
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(0, 0, 100, 100));
    host.AddVirtualWnd(&b, nullptr, true, paint::Rect(50, 0, 150, 100));
    Settle();
    // The point x = 75 lies in both panes. Pane b was added last and gets the input, at 75 - 50 =
    // 25 in its own coordinates.
    MouseMove(&host, QPoint(75, 50));
    Press(QPoint(75, 50));
    MouseMove(&host, QPoint(300, 50), Qt::LeftButton);
    Release(QPoint(300, 50));
    // Dragging out of the host ends the press with an up at (-1, -1) before the leave. The real
    // release that follows adds nothing, so the pane sees one up for its one down.
    const std::vector<std::string> want = {"b enter", "b cursor", "b down 25,50", "b cursor", "b up -1,-1",
                                           "b leave"};
    EXPECT_EQ(log, want);
}

TEST_F(Host, DoubleClickGoesToThePaneOfTheLastRelease)
{
    RecordingPane a(&log, "a");
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(0, 0, 200, 100));
    a.cursor = Qt::ArrowCursor;
    Settle();
    MouseMove(&host, QPoint(5, 5));
    Press(QPoint(5, 5));
    Release(QPoint(5, 5));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(6, 6), host.mapToGlobal(QPoint(6, 6)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &dbl);
    Release(QPoint(6, 6));
    // The pane is asked for a cursor after the move, the press, the release and the double click.
    // The release that ends the double click reaches no pane, so there is no second up.
    const std::vector<std::string> want = {"a enter", "a cursor", "a down 5,5", "a cursor",
                                           "a up 5,5", "a cursor", "a dbl 6,6", "a cursor"};
    EXPECT_EQ(log, want);
}

TEST_F(Host, RightButtonWorksOnlyAfterAFirstMoveInside)
{
    RecordingPane a(&log, "a");
    a.cursor = Qt::ArrowCursor;
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(0, 0, 200, 100));
    Settle();
    Press(QPoint(5, 5), Qt::RightButton);
    Release(QPoint(5, 5), Qt::RightButton);
    // Without a mouse move the host knows no pane under the pointer, so this press goes nowhere.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a rdown 5,5"), 0);
    MouseMove(&host, QPoint(5, 5));
    Press(QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a rdown 5,5"), 1);
}

TEST_F(Host, WheelAndKeysGoToTheFocusPaneUntilItIsHidden)
{
    RecordingPane a(&log, "a"), b(&log, "b"), c(&log, "c");
    c.wantsFocus = false;
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(0, 0, 50, 100));
    host.AddVirtualWnd(&b, nullptr, true, paint::Rect(50, 0, 100, 100));
    host.AddVirtualWnd(&c, nullptr, true, paint::Rect(100, 0, 200, 100));
    Settle();
    host.SetFocusWnd(&a);
    host.SetFocusWnd(&b);  // only when no pane has the focus
    MouseMove(&host, QPoint(150, 50));
    Press(QPoint(150, 50));  // c does not want the focus
    Release(QPoint(150, 50));
    // Drops the enter and cursor lines of the move over c, leaving only the wheel and the keys to
    // compare.
    log.clear();
    QWheelEvent wheel(QPointF(150, 50), host.mapToGlobal(QPointF(150, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&host, &wheel);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &press);
    QCoreApplication::sendEvent(&host, &up);
    // The wheel turns over c but goes to a, which has the focus. The key press arrives as the
    // character code 97 of "a", and the release of the down arrow as the Windows key code 40, not
    // as Qt's own number.
    const std::vector<std::string> want = {"a wheel 120", "a char 97", "a keyup 40"};
    EXPECT_EQ(log, want);

    host.ShowVirtualWnd(&a, false);
    log.clear();
    QCoreApplication::sendEvent(&host, &wheel);
    QCoreApplication::sendEvent(&host, &up);
    // Hiding the pane clears the focus and does not hand it to b, although b is still visible.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(host.GetFocusWnd(), nullptr);
}

TEST_F(Host, CursorWalksUpToTheFirstPaneThatSetsItElseTheArrow)
{
    RecordingPane parent(&log, "p"), child(&log, "c");
    host.AddVirtualWnd(&parent, nullptr, true, paint::Rect(0, 0, 200, 100));
    host.AddVirtualWnd(&child, &parent, true, paint::Rect(10, 10, 60, 60));
    Settle();
    parent.cursor = Qt::SizeHorCursor;
    MouseMove(&host, QPoint(20, 20));
    EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);
    // Only the child is entered. The parent is asked for a cursor because the child set none, but
    // it gets no enter of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"c enter", "c cursor", "p cursor"}));
    parent.cursor.reset();
    MouseMove(&host, QPoint(21, 20));
    EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Host, TimersMessagesAndAttachedControlsReachTheirPane)
{
    RecordingPane a(&log, "a"), b(&log, "b");
    host.AddVirtualWnd(&a, nullptr, true, paint::Rect(0, 0, 100, 100));
    host.AddVirtualWnd(&b, nullptr, true, paint::Rect(100, 0, 200, 100));
    // The host numbers its timers across all panes, so the results run 1, 2, 3 while the local id
    // is 7 each time. Ten minutes is far longer than the test runs, so only the 10 ms timer can
    // fire.
    EXPECT_EQ(host.SetVirtualTimer(&a, 7, 600000), 1);
    // A second timer for the same local id is a timer of its own that also
    // reaches the pane with the local id.
    EXPECT_EQ(host.SetVirtualTimer(&a, 7, 10), 2);
    EXPECT_EQ(host.SetVirtualTimer(&b, 7, 600000), 3);
    // Two ticks show that the timer repeats; the wait ends early once they are there and gives up
    // after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::count(log.begin(), log.end(), "a timer 7") >= 2; }, 5000));
    EXPECT_EQ(std::count(log.begin(), log.end(), "b timer 7"), 0);

    log.clear();
    uint32_t high = platform::WM_USER + 500, low = platform::WM_USER + 100;
    host.RegisterPrivateMessage(&a, high);
    platform::SendWindowMessage(&host, high);
    host.RegisterPrivateMessage(&b, low);  // the bound drops below a's message
    platform::SendWindowMessage(&host, high);
    platform::SendWindowMessage(&host, low);
    // WM_USER is 1024, which gives 1524 and 1124. The high message was sent twice but is logged
    // once, because after the lower registration it no longer reaches pane a.
    EXPECT_EQ(log, (std::vector<std::string>{"a msg 1524", "b msg 1124"}));

    log.clear();
    auto* button = new QPushButton(&host);
    auto* combo = new QComboBox(&host);
    combo->addItems({QStringLiteral("x"), QStringLiteral("y")});
    host.AttachChildControl(&b, button, 301, true, QString(), paint::Rect(5, 5, 50, 25));
    host.AttachChildControl(&b, combo, 302, true, QString(), paint::Rect(5, 30, 90, 50));
    // The rectangle is relative to the pane: 100 + 5 = 105. Right and bottom are not included, so
    // the size is 50 - 5 by 25 - 5.
    EXPECT_EQ(button->geometry(), QRect(105, 5, 45, 20));
    QTest::mouseClick(button, Qt::LeftButton);
    combo->setCurrentIndex(1);
    // The second number tells the kind of event, 0 for the button's click and 1 for the changed
    // choice in the combo box, as in the Windows notifications.
    EXPECT_EQ(log, (std::vector<std::string>{"b cmd 301 0", "b cmd 302 1"}));
    host.MoveVirtualWnd(&b, paint::Rect(120, 0, 200, 100));
    // An attached control keeps its offset of 5 when its pane moves to x = 120.
    EXPECT_EQ(button->geometry().topLeft(), QPoint(125, 5));
    host.ShowVirtualWnd(&b, false);
    EXPECT_FALSE(button->isVisibleTo(&host));

    log.clear();
    auto* bar = new QScrollBar(Qt::Vertical, &host);
    bar->setRange(0, 100);
    bar->setPageStep(10);
    // The value is set before the control is attached, so this change is not reported to the pane.
    bar->setValue(85);
    host.AttachChildControl(&a, bar, 303, true, QString(), paint::Rect(80, 0, 95, 100));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step from 85 would reach 95 but is held at the end of the range less one page, 100 -
    // 10 = 90. The next step changes nothing and therefore reports nothing.
    EXPECT_EQ(bar->value(), 90);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 90);
    EXPECT_EQ(log, (std::vector<std::string>{"a scroll 303 90"}));
}

TEST_F(Host, ImageButtonShowsItsLastStateWhilePressedOrCheckedAndClicksOnThePress)
{
    struct Clicks : CVirtualButtonEventHandler {
        void OnButtonClicked(int id) override { ids.push_back(id); }
        std::vector<int> ids;
    } clicks;
    host.CreateLayer(0);
    const QImage strip = RowStrip(20, 20, {kRed, kGreen, kBlue});
    CVirtualButton image, bitmap;
    host.AddVirtualWnd(&image, nullptr, true, paint::Rect(0, 0, 20, 20));
    host.AddVirtualWnd(&bitmap, nullptr, true, paint::Rect(40, 0, 60, 20));
    // The button keeps only a pointer, so the strip has to outlive it; being declared first, it is
    // destroyed after the button.
    image.m_pImage = &strip;
    image.m_nStates = 3;
    image.m_pHandler = &clicks;
    image.m_nId = 9;
    image.m_strTip = QStringLiteral("tip");
    bitmap.m_bitmap = RowStrip(20, 20, {kRed, kGreen});
    bitmap.m_pHandler = &clicks;
    Settle();
    EXPECT_EQ(PixelOf(host, 10, 10), kRed);
    EXPECT_EQ(PixelOf(host, 50, 10), kRed);
    MouseMove(&host, QPoint(10, 10));
    EXPECT_EQ(host.TipText(), QStringLiteral("tip"));
    Press(QPoint(10, 10));
    // The click is reported at the press, before the button is released.
    EXPECT_EQ(clicks.ids, std::vector<int>{9});
    EXPECT_EQ(PixelOf(host, 10, 10), kBlue);
    Release(QPoint(10, 10));
    EXPECT_EQ(PixelOf(host, 10, 10), kRed);
    MouseMove(&host, QPoint(50, 10));
    EXPECT_EQ(host.TipText(), QString());
    Press(QPoint(50, 10));
    EXPECT_EQ(PixelOf(host, 50, 10), kRed);  // pressing does not change a bitmap button
    Release(QPoint(50, 10));
    // The fields are written directly, so the test has to mark both panes for repainting itself.
    image.m_bChecked = bitmap.m_bChecked = true;
    host.InvalidateVirtualWnd(0, &image);
    host.InvalidateVirtualWnd(0, &bitmap);
    EXPECT_EQ(PixelOf(host, 10, 10), kBlue);
    // When checked, the bitmap button shows the second picture of its strip of two.
    EXPECT_EQ(PixelOf(host, 50, 10), kGreen);
}

TEST_F(Host, SplitterFollowsThePointerWithinItsLimitsAndReportsTheRelease)
{
    struct Moves : CVirtualSplitterWndEventHandler {
        void OnSplitterMoved(int id) override { ids.push_back(id); }
        std::vector<int> ids;
    } moves;
    // The wider host leaves room for the bar to travel to 202.
    host.resize(400, 100);
    CVirtualSplitterWnd bar;
    host.AddVirtualWnd(&bar, nullptr, true, paint::Rect(100, 0, 104, 100));
    bar.m_nOrientation = 1;
    // The limits are distances from the bar's present position, not places in the host.
    bar.m_nLowerLimit = -100;
    bar.m_nUpperLimit = 100;
    bar.m_nId = 4;
    bar.m_pHandler = &moves;
    Settle();
    MouseMove(&host, QPoint(102, 50));
    EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);
    Press(QPoint(102, 50));
    MouseMove(&host, QPoint(250, 50), Qt::LeftButton);  // 150 right of the bar's left edge
    // The distance of 150 is cut to the upper limit of 100, and the bar, 4 wide, is centred on x =
    // 200, which gives 198 to 202.
    EXPECT_EQ(host.GetVirtualWndRect(&bar), paint::Rect(198, 0, 202, 100));
    // Both limits move back by the 100 just travelled, so the ends of the allowed range stay where
    // they are in the host.
    EXPECT_EQ(bar.m_nLowerLimit, -200);
    EXPECT_EQ(bar.m_nUpperLimit, 0);
    EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);  // also when the pointer runs ahead
    // Dragging moves the bar at once, but the handler hears of it only at the release.
    EXPECT_TRUE(moves.ids.empty());
    Release(QPoint(250, 50));
    EXPECT_EQ(moves.ids, std::vector<int>{4});

    CVirtualSplitterWnd odd;  // an unknown orientation neither moves nor sets a cursor
    host.AddVirtualWnd(&odd, nullptr, true, paint::Rect(300, 0, 304, 100));
    odd.m_nOrientation = 5;
    odd.m_nUpperLimit = 50;
    MouseMove(&host, QPoint(302, 50));
    Press(QPoint(302, 50));
    MouseMove(&host, QPoint(330, 50), Qt::LeftButton);
    EXPECT_EQ(host.GetVirtualWndRect(&odd), paint::Rect(300, 0, 304, 100));
    Release(QPoint(330, 50));
}

TEST_F(Host, TitleTipLetsInputThroughAndHidesOnAMoveOutOfItsArea)
{
    CtrlDll3::CTitleTip* tip = host.TitleTip();
    // The tip lies over the host without taking the mouse, so the host keeps getting the moves it
    // needs to notice that the pointer has left the area.
    EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tip->windowFlags() & Qt::WindowTransparentForInput);
    const QRect area(host.mapToGlobal(QPoint(10, 10)), QSize(80, 20));
    // The test fills in the hover area by hand, in screen coordinates, to check the hiding without
    // the text measuring that Show does.
    tip->m_rectTitle = area;
    tip->setGeometry(area);
    tip->show();
    MouseMove(&host, QPoint(20, 15));
    EXPECT_TRUE(tip->isVisible());
    MouseMove(&host, QPoint(150, 80));
    EXPECT_FALSE(tip->isVisible());
    tip->show();
    Press(QPoint(20, 15));
    // The press is inside the area, so the click itself hides the tip here, not a move away.
    EXPECT_FALSE(tip->isVisible());
    Release(QPoint(20, 15));
}

}  // namespace

namespace {

TEST_F(Host, TitleTipShowsATextTooWideInItsOwnColoursAndASecondShowChangesNothing)
{
    CtrlDll3::CTitleTip* tip = host.TitleTip();
    const paint::Rect title(10, 10, 40, 30);
    // A text that fits its rectangle needs no tip, so nothing is shown.
    tip->Show(QStringLiteral("fits"), nullptr, nullptr, CLR_DEFAULT, kGreen, paint::Rect(10, 10, 400, 30));
    EXPECT_FALSE(tip->isVisible());
    tip->Show(QStringLiteral("a text far wider than thirty pixels"), nullptr, nullptr, kRed, kGreen, title);
    ASSERT_TRUE(tip->isVisible());
    // The tip starts at the corner of the title and keeps its height of 30 - 10 = 20.
    EXPECT_EQ(tip->geometry().topLeft(), host.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(tip->height(), 20);
    const QImage shot = tip->grab().toImage();
    // One pixel in from the corner the tip has the last colour passed, which is its background.
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(0, 200, 0));
    const QRect before = tip->geometry();
    // While the tip is visible another call is ignored, also with a different text, colour and
    // rectangle.
    tip->Show(QStringLiteral("x"), nullptr, nullptr, kRed, kBlue, paint::Rect(0, 0, 5, 5));
    EXPECT_EQ(tip->geometry(), before);
    EXPECT_TRUE(tip->InHoverRect(QPoint(40, 30)));  // the area grows one pixel right and down
    EXPECT_FALSE(tip->InHoverRect(QPoint(41, 30)));
    // The point is below the title's area, and that area decides, not the wider rectangle the tip
    // itself covers.
    MouseMove(&host, QPoint(60, 60));
    EXPECT_FALSE(tip->isVisible());
}

}  // namespace
