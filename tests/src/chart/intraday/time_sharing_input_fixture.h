#pragma once
// A time-sharing chart in its host fed real pointer, wheel and key events:
// the host passes characters only, so key presses go to its focus pane as
// the chart view forwards them. The view, the indicator strip and the five
// drawing managers record what the chart asks of them; the pointer moves
// the keys ask for are recorded instead of made.
#include "tests/src/chart/intraday/time_sharing_indicators_fixture.h"
#include "tests/src/chart/kline/kline_view_link_fake.h"

#include "chart/kline/chart_cursor_pieces.h"
#include "ui/virtual/virtual_wnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace time_sharing_test {

// A pane's drawing manager: records the points it gets; takes a press,
// shows its object menu or sets the cursor when told to.
class RecordingPaneManager : public IChartDrawManager {
public:
    void DeleteSelected() override { calls << QStringLiteral("delete"); }
    bool OnLButtonDown(int x, int y) override
    {
        calls << QStringLiteral("down %1,%2").arg(x).arg(y);
        return takesPress;
    }
    void OnLButtonUp(int x, int y) override { calls << QStringLiteral("up %1,%2").arg(x).arg(y); }
    void OnMouseMove(int x, int y) override { calls << QStringLiteral("move %1,%2").arg(x).arg(y); }
    bool OnRButtonUp(int, int) override
    {
        calls << QStringLiteral("rup");
        return showsMenu;
    }
    bool OnSetCursor(int, int) override { return setsCursor; }
    bool IsDrawingOrMoving() const override { return editing; }
    const std::vector<DrawLineItem>& Items() const override { return items; }
    QStringList calls;
    std::vector<DrawLineItem> items;
    bool takesPress = false;
    bool showsMenu = false;
    bool setsCursor = false;
    bool editing = false;
};

class RecordingStrip : public IChartIndicatorStrip {
public:
    void UpdateIndicatorList() override { ++updates; }
    int updates = 0;
};

// Key presses on the host go to its focus pane, as the chart view sends them.
class KeysToFocusPane : public QObject {
public:
    explicit KeysToFocusPane(CVirtualScreen* host) : m_host(host) { host->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !m_host->GetFocusWnd())
            return false;
        m_host->GetFocusWnd()->OnKeyDown(VirtualKeyFromQtKey(static_cast<QKeyEvent*>(e)->key()));
        return true;
    }

private:
    CVirtualScreen* m_host;
};

class TimeSharingInputFixture : public TimeSharingIndicatorFixture {
protected:
    void SetUp() override
    {
        TimeSharingIndicatorFixture::SetUp();
        SetPointerMoveHookForTesting([this](QPoint at) { m_pointerMoves.push_back(at); });
        m_keys = std::make_unique<KeysToFocusPane>(m_host.get());
        MACD()->fixed.paramCount = 3;
        const float defaults[3] = {12.0f, 26.0f, 9.0f};
        const char* names[3] = {"SHORT", "LONG", "MID"};
        for (int i = 0; i < 3; ++i) {
            MACD()->fixed.paramDefault[i] = defaults[i];
            MACD()->paramNames[i] = QString::fromLatin1(names[i]);
        }
    }
    void TearDown() override
    {
        m_keys.reset();
        SetPointerMoveHookForTesting(nullptr);
        TimeSharingIndicatorFixture::TearDown();
    }
    static CFormularContent* MACD() { return GetData()->KLineData().FindFormular(QStringLiteral("MACD")); }

    // One day of `minutes` minutes, the chart active and linked, the focus
    // pane of its host, with `subPanes` sub-panes (VOL, MACD, ...).
    CFenShiWnd& LinkedChart(int minutes = 60, int subPanes = 0, int days = 1)
    {
        ReceiveDays(kGold, days, minutes);
        CFenShiWnd& c = AddChart();
        ChartViewLinks links;
        links.view = &m_view;
        links.indicatorStrip = &m_strip;
        links.drawManagers = m_managerPointers;
        c.SetViewLinks(links);
        c.m_nDayCount = days;
        c.SetProduct(kGold, true);
        c.SetActive(true);
        if (subPanes > 0)
            c.SetPaneCount(1 + subPanes);
        m_host->SetFocusWnd(&c);
        for (RecordingPaneManager& m : m_managers)
            m.calls.clear();
        m_view.calls.clear();
        return c;
    }

    void Move(QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, at, m_host->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_host.get(), &e);
    }
    // The pointer moves there first, as it does before every press.
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Move(at);
        QTest::mouseClick(m_host.get(), button, Qt::NoModifier, at);
    }
    // Press, release, then the double click: the host's second press.
    void DoubleClick(QPoint at)
    {
        Move(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, m_host->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(m_host.get(), &e);
        }
    }
    void Wheel(int delta)
    {
        const QPoint at(400, 100);
        QWheelEvent e(at, m_host->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_host.get(), &e);
    }
    void Key(Qt::Key key) { QTest::keyClick(m_host.get(), key); }
    // Layer 0 as the host composed it, the pending repaints done.
    QImage Layer0()
    {
        m_host->grab(QRect(0, 0, 1, 1));
        VirtualLayerInfo info;
        m_host->GetLayerInfo(0, &info);
        return QImage(info.pixels, info.width, info.height, QImage::Format_RGB32).copy(0, 0, kWidth, kHeight);
    }
    static int Y(const CFenShiWnd& c, double v, int pane)
    {
        return kline_geometry::RoundFloat(float(c.PriceToY(float(v), pane)));
    }

    kline_chart_test::RecordingViewLink m_view;
    RecordingStrip m_strip;
    RecordingPaneManager m_managers[CFenShiWnd::kPaneCount];
    IChartDrawManager* m_managerPointers[CFenShiWnd::kPaneCount] = {&m_managers[0], &m_managers[1], &m_managers[2],
                                                                    &m_managers[3], &m_managers[4]};
    std::unique_ptr<KeysToFocusPane> m_keys;
    std::vector<QPoint> m_pointerMoves;
};

}  // namespace time_sharing_test
