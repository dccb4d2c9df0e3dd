#pragma once
// Drawing managers on a fake chart pane shown in a real offscreen host
// window: the pane paints its managers' layer 1 and overlay, and a
// recording chart view keeps the messages the managers post. Drawing files
// go to a temporary data folder.
#include "chart/draw/draw_files.h"
#include "chart/draw/draw_kind_state.h"
#include "chart/draw/draw_manager.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "platform/window_message.h"
#include "tests/support/fake_draw_host.h"
#include "ui/virtual/virtual_screen.h"
#include "ui/virtual/virtual_wnd.h"
#include "app/config/config.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace draw_manager_test {

struct PostedMessage {
    uint32_t message = 0;
    platform::WPARAM wParam = 0;
    QString text;  // the payload of DrawToolText
    bool operator==(const PostedMessage&) const = default;
};

class RecordingChartView : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        PostedMessage p{m.message, m.wParam, {}};
        if (const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload))
            p.text = text->value;
        posted.push_back(p);
        return 0;
    }
    std::vector<PostedMessage> posted;
};

// The chart pane: layer 0 the skin background, layer 1 the objects, the
// overlay the managers' previews and handles.
class ManagedPane : public CVirtualWnd, public FakeDrawHost {
public:
    CVirtualScreen* screen = nullptr;
    QObject* view = nullptr;
    std::array<IChartDrawManager*, 5> managers{};
    COLORREF background = 0xFFFFFF;

    CVirtualWnd* GetDrawWindow() const override { return const_cast<ManagedPane*>(this); }
    CVirtualScreen* GetDrawScreen() const override { return screen; }
    QObject* GetDrawView() const override { return view; }
    // The pointer as the charts pass it: every pane's manager in pane
    // order; a press stops at the first that takes it.
    void OnMouseMove(int x, int y) override
    {
        for (IChartDrawManager* m : managers)
            m->OnMouseMove(x, y);
    }
    void OnLButtonDown(int x, int y) override
    {
        for (IChartDrawManager* m : managers)
            if (m->OnLButtonDown(x, y))
                return;
    }
    void OnLButtonUp(int x, int y) override
    {
        for (IChartDrawManager* m : managers)
            m->OnLButtonUp(x, y);
    }
    bool OnSetCursor(int x, int y) override
    {
        bool set = false;
        for (IChartDrawManager* m : managers)
            set = m->OnSetCursor(x, y) || set;
        return set;
    }
    void OnDraw(int layer, paint::Dc* dc) override
    {
        if (layer == 0)
            dc->FillSolidRect(paint::Rect(0, 0, width, 600), background);
        for (IChartDrawManager* m : managers) {
            if (!m)
                continue;
            if (layer == 1)
                m->Draw(dc);
            else if (layer == -1)
                m->DrawSelection(dc);
        }
    }
};

class DrawManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetConfig()->m_strUserName = QStringLiteral("drawer");
        ResetDrawState();
    }
    void TearDown() override
    {
        m_managers = {};
        m_screen.reset();
        ResetDrawState();
        GetConfig()->m_strUserName.clear();
        platform::SetDataDirForTesting({});
    }
    static void ResetDrawState()
    {
        GetChartDrawState() = ChartDrawState();
        for (ChartKind k : {kChartKLine, kChartTimeSharing, kChartTick}) {
            GetDrawKindState(k).selectedShape = DrawShape();
            GetDrawKindState(k).lastTip.clear();
        }
    }

    // The kind's fixture chart of `elements` elements in a 1000 x 600
    // host, with the managers of the five panes.
    void Open(ChartKind kind, int elements = 240)
    {
        static_cast<FakeDrawHost&>(m_pane) = FakeDrawHost::Fixture(kind, elements);
        m_kind = kind;
        if (kind == kChartKLine) {
            ASSERT_TRUE(m_pane.FillBarStore(m_store));
        }
        m_screen = std::make_unique<CVirtualScreen>();
        m_screen->resize(1000, 600);
        for (int layer = 0; layer < 3; ++layer)
            m_screen->CreateLayer(layer);
        m_screen->AddVirtualWnd(&m_pane, nullptr, true, paint::Rect(0, 0, 1000, 600));
        m_pane.screen = m_screen.get();
        TakePosted();  // what earlier charts of the test left
        m_pane.view = &m_view;
        DrawManagerFactory factory;
        for (int pane = 0; pane < 5; ++pane) {
            std::unique_ptr<IChartDrawManager> m = factory.Create(kind, &m_pane, pane);
            m_managers[size_t(pane)].reset(static_cast<CDrawManagerBase*>(m.release()));
            m_managers[size_t(pane)]->SetBarStore(&m_store);
            m_pane.managers[size_t(pane)] = m_managers[size_t(pane)].get();
        }
    }
    CDrawManagerBase& M(int pane = 0) { return *m_managers[size_t(pane)]; }
    int& Tool() { return GetChartDrawState().currentTool[int(m_kind)]; }

    // An object of the pane placed from pixel points and converted.
    void Seed(int tool, QPoint p1, QPoint p2, int pane = 0)
    {
        DrawShape s;
        s.type = tool;
        s.x1 = p1.x();
        s.y1 = p1.y();
        s.x2 = p2.x();
        s.y2 = p2.y();
        DrawLineItem item;
        item.tool = tool;
        ShapeToModel(CDrawPixelConverter(m_kind, &m_pane, pane, &m_store), s, item);
        M(pane).AppendItem(item);
        M(pane).UpdatePixelCoords();
    }
    // What the chart window does with the pointer.
    bool Press(QPoint p)
    {
        for (auto& m : m_managers)
            if (m->OnLButtonDown(p.x(), p.y()))
                return true;
        return false;
    }
    void Release(QPoint p) { m_pane.OnLButtonUp(p.x(), p.y()); }
    void Move(QPoint p) { m_pane.OnMouseMove(p.x(), p.y()); }
    // The same as mouse events of the host window.
    void HostMouse(QEvent::Type type, QPoint p)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(p), QPointF(p), QPointF(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(m_screen.get(), &e);
    }
    std::vector<PostedMessage> TakePosted()
    {
        QCoreApplication::sendPostedEvents(&m_view);
        return std::exchange(m_view.posted, {});
    }
    QString PaneFile(int pane = 0) const
    {
        return DrawLineFilePathIn(GetConfig()->UserDir(), m_kind, m_pane.codeId, m_pane.period, pane);
    }
    QImage Grab()
    {
        QCoreApplication::processEvents();
        return m_screen->grab().toImage();
    }

    QTemporaryDir m_data;
    ChartKind m_kind = kChartTimeSharing;
    ManagedPane m_pane;
    CKLineData m_store;
    RecordingChartView m_view;
    std::unique_ptr<CVirtualScreen> m_screen;
    std::array<std::unique_ptr<CDrawManagerBase>, 5> m_managers;
};

}  // namespace draw_manager_test
