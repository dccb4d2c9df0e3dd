// Every tool on the three charts of a chart view against the in-process
// demo dealer: placed with mouse events, moved, edited through the object
// menu's properties command (a scripted dialog), saved per product and
// period, and back on the same elements in a new view.
#include "tests/src/chart/draw/dealer/draw_managers_dealer_fixture.h"

#include "chart/draw/draw_object_dialogs.h"
#include "ui/controls/popup_menu.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace draw_dealer_test;

class EditingDialogs : public IDrawObjectDialogs {
public:
    bool InputText(QWidget*, DrawTextDialogValues& v) override
    {
        v.text = QStringLiteral("note");
        return true;
    }
    bool EditProperties(QWidget*, DrawPropertiesDialogValues& v) override
    {
        ++asked;
        v.beginPrice = price;
        v.colour = 0x00AA00;
        return true;
    }
    double price = 0.0;
    int asked = 0;
};

class DrawObjectCommandsFromDealer : public DrawManagersFromDealer {
protected:
    void SetUp() override
    {
        DrawManagersFromDealer::SetUp();
        RegisterDrawObjectDialogs(&dialogs_);
    }
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        RegisterDrawObjectDialogs(nullptr);
        DrawManagersFromDealer::TearDown();
    }
    // The point at fractions of the price pane's plot, across the part
    // that holds data (the time-sharing day runs on past the last minute).
    QPoint DataPoint(int kind, double f, double g)
    {
        const QPoint left = PlotPoint(kind, 0.0, g), right = PlotPoint(kind, 1.0, g);
        const CDrawPixelConverter conv(ChartKind(kind), Manager(kind).Host(), 0);
        const int end = std::min(right.x(), conv.DataEndX());
        return QPoint(left.x() + int(f * (end - left.x())), left.y());
    }
    void Command(int id) { platform::SendWindowMessage(view_.get(), CKLineView::WM_COMMAND, platform::WPARAM(id)); }
    // A point where the pointer hovers the pane's only object (not one of
    // its handles, so that a press picks it up).
    std::optional<QPoint> HoverPoint(int kind)
    {
        CDrawManagerBase& m = Manager(kind);
        const DrawLineItem o = m.Items().front();
        std::vector<QPoint> candidates;
        for (int i = 1; i < 20; ++i)
            candidates.emplace_back(o.beginX + (o.endX - o.beginX) * i / 20, o.beginY + (o.endY - o.beginY) * i / 20);
        for (int d = 1; d <= 14; ++d)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    candidates.push_back(QPoint(o.beginX + dx * d, o.beginY + dy * d));
        // The fitted tools lie where the data is: the rows between the ends.
        const paint::Rect plot = m.Renderer().PlotRect();
        for (int x = std::min(o.beginX, o.endX) + 3; x < std::max(o.beginX, o.endX); x += 6)
            for (int y = plot.top + 2; y < plot.bottom; y += 2)
                candidates.emplace_back(x, y);
        for (const QPoint p : candidates) {
            if (!m.Renderer().HitTest(p.x(), p.y()))
                continue;
            Mouse(QEvent::MouseMove, p, kind);
            if (m.m_bHovered && !m.m_bReshaping)
                return p;
        }
        return std::nullopt;
    }

    EditingDialogs dialogs_;
};

TEST_F(DrawObjectCommandsFromDealer, EveryToolIsDrawnMovedEditedAndBackInANewView)
{
    std::vector<int> tools;
    for (int code = 0; code < ToolNone; ++code)
        if (const DrawToolInfo* info = FindDrawTool(code); info && info->hasShape)
            tools.push_back(code);
    ASSERT_EQ(tools.size(), 26u);
    for (int kind : {kChartKLine, kChartTimeSharing, kChartTick}) {
        const int period = kind == kChartKLine ? 1 : 0;
        const auto open = [&] {
            ASSERT_NO_FATAL_FAILURE(OpenView(kind));
            if (kind == kChartKLine)
                ASSERT_TRUE(SetPeriodAndWait(period));
        };
        ASSERT_NO_FATAL_FAILURE(open());
        for (int tool : tools) {
            SCOPED_TRACE(QStringLiteral("kind %1 tool %2").arg(kind).arg(tool).toStdString());
            Command(729);  // the menu's delete-all: an empty pane
            ASSERT_TRUE(Manager(kind).Items().empty());

            Command(ToolToCommand(tool));
            const QPoint a = DataPoint(kind, 0.3, 0.35), b = DataPoint(kind, 0.55, 0.6);
            Click(a, kind);
            QCoreApplication::processEvents();  // the text tool's dialog
            if (!IsOnePointTool(tool)) {
                Mouse(QEvent::MouseMove, (a + b) / 2, kind);
                Click(b, kind);
            }
            Mouse(QEvent::MouseMove, PlotPoint(kind, 0.95, 0.05), kind);
            ASSERT_EQ(Manager(kind).Items().size(), 1u);
            EXPECT_EQ(GetChartDrawState().currentTool[kind], ToolNone);
            const DrawLineItem placed = Manager(kind).Items()[0];

            // Picked up and dropped further right and down.
            const std::optional<QPoint> over = HoverPoint(kind);
            ASSERT_TRUE(over);
            Click(*over, kind);
            const QPoint drop = *over + QPoint(DataPoint(kind, 0.1, 0).x() - DataPoint(kind, 0, 0).x(), 30);
            Mouse(QEvent::MouseMove, drop, kind);
            Click(drop, kind);
            const DrawLineItem moved = Manager(kind).Items()[0];
            EXPECT_GT(moved.beginTime, placed.beginTime);
            EXPECT_LT(moved.beginPrice, placed.beginPrice);

            // The object menu's properties: a new begin price and colour.
            const std::optional<QPoint> again = HoverPoint(kind);
            ASSERT_TRUE(again);
            int chosen = 0;
            CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
                chosen = menu.CommandAt(3);
                return chosen;
            });
            Mouse(QEvent::MouseButtonPress, *again, kind, Qt::RightButton);
            Mouse(QEvent::MouseButtonRelease, *again, kind, Qt::RightButton);
            ASSERT_EQ(chosen, 728);
            dialogs_.price = double(moved.beginPrice) + 1.5;
            QCoreApplication::processEvents();  // the menu's command reaches the view
            const std::vector<DrawLineItem> edited = FileItems(kind, period);
            ASSERT_EQ(edited.size(), 1u);
            EXPECT_FLOAT_EQ(edited[0].beginPrice, float(dialogs_.price));
            EXPECT_EQ(edited[0].beginTime, moved.beginTime);
            EXPECT_EQ(edited[0].colour2, 0x00AA00u);
            // The K-line cycle tools are kept in whole bars by rebuilding
            // them from their pixels at each paint: their prices move by up
            // to a pixel's worth.
            const bool cycles = kind == kChartKLine && (tool == ToolCycleLines || tool == ToolFibCycle);
            const IChartDrawHost& chart = *Manager(kind).Host();
            const float pixel = cycles ? std::abs(chart.YToPrice(100, 0) - chart.YToPrice(101, 0)) : 0.0f;
            ExpectSameElements(Manager(kind).Items(), edited, pixel);

            // A new view after the old one is gone.
            ASSERT_NO_FATAL_FAILURE(open());
            ExpectSameElements(Manager(kind).Items(), edited, pixel);
        }

        // Another product shows none of them.
        SymbolInfo other;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("ETHUSD"), other));
        ASSERT_NO_FATAL_FAILURE(OpenView(kind, other.codeId));
        EXPECT_TRUE(Manager(kind).Items().empty());
    }

    // The K-line periods keep separate sets: the hour chart starts empty,
    // and its object stays off the five-minute chart.
    ASSERT_NO_FATAL_FAILURE(OpenView(kChartKLine));
    ASSERT_TRUE(SetPeriodAndWait(4));
    EXPECT_TRUE(Manager(kChartKLine).Items().empty());
    DrawSegment(kChartKLine, 0.2, 0.6);
    const std::vector<DrawLineItem> hours = Manager(kChartKLine).Items();
    ASSERT_EQ(hours.size(), 1u);
    ASSERT_TRUE(SetPeriodAndWait(1));
    ASSERT_EQ(Manager(kChartKLine).Items().size(), 1u);
    EXPECT_EQ(Manager(kChartKLine).Items()[0].tool, tools.back());
    ExpectSameElements(FileItems(kChartKLine, 4), hours);
}

}  // namespace
