// The drawing managers' pointer state machine, cursors, tips, colours and
// overlay on a fake chart pane in a real host window.
#include "tests/src/chart/draw/draw_manager_fixture.h"

#include "app/lang/lang_public.h"

#include <QFile>

namespace draw_manager_test {

namespace {

namespace msg = platform::msg;

// Points of the scenarios: empty places of the price pane, the seeded
// object's middle and end, places the object is moved or reshaped to.
enum At { kEmpty1, kEmpty2, kMid, kMidMoved, kEnd, kEndMoved, kOnLineRight, kSubPane2, kFarAway };

// An At converts to int by itself, so value carries both meanings and op decides which one holds;
// T(0) arms tool 0, while D(kEmpty1), also stored as 0, presses at a point.
struct Step {
    char op;  // 't' tool, 'm' move, 'd' press, 'u' release
    int value;  // the tool of 't', else an At
};

// The expectations are checked once, after the last step, except writtenAfter, which is gathered
// step by step. Its numbers are zero-based positions in steps and count the tool steps too.
struct Scenario {
    const char* name;
    int seedTool;  // -1: the pane starts empty
    std::vector<Step> steps;
    int pane;  // the pane whose objects and file are checked
    size_t objects;
    std::vector<PostedMessage> posted;
    std::vector<int> writtenAfter;  // steps after which the pane's file was written
    int toolAfter;
    bool seedChanged;
};

Step T(int tool) { return {'t', tool}; }
Step Mv(At a) { return {'m', a}; }
Step D(At a) { return {'d', a}; }
Step U(At a) { return {'u', a}; }

}  // namespace

// Each row runs through the same loop: reset, open, seed, work out the points, play the steps,
// compare. In the first row the steps are 0 tool, 1 press, 2 release, 3 move, 4 press, 5 release,
// so writtenAfter {4} says that the second press completes and saves the segment, not the release
// after it.
TEST_F(DrawManagerTest, PointerScenariosOnTheTimeSharingChart)
{
    // The refusal message is compared with the text of the language table, so the expectation
    // follows the loaded language instead of a fixed wording.
    const QString prompt = LoadLangString(kTextInputPrompt);
    const Scenario scenarios[] = {
        {"two presses place a segment, the release between does nothing", -1,
         {T(0), D(kEmpty1), U(kEmpty1), Mv(kEmpty2), D(kEmpty2), U(kEmpty2)}, 0, 1,
         {{msg::DrawToolReleased, 700, {}}}, {4}, ToolNone, false},
        {"a one-point tool places on its press", -1, {T(19), D(kEmpty1), U(kEmpty1)}, 0, 1,
         {{msg::DrawToolReleased, 720, {}}}, {1}, ToolNone, false},
        {"the eraser deletes the object under the pointer", ToolSegment, {T(33), Mv(kMid), D(kMid)}, 0, 0,
         {{msg::DrawToolReleased, 726, {}}}, {2}, ToolNone, false},
        {"the eraser on empty space bands, the next press ends it", ToolSegment,
         {T(33), D(kEmpty1), Mv(kEmpty2), D(kEmpty2)}, 0, 1, {{msg::DrawToolReleased, 726, {}}}, {}, ToolNone, false},
        {"a two-point tool over an object picks it up", ToolSegment,
         {T(0), Mv(kMid), D(kMid), U(kMid), Mv(kMidMoved), D(kMidMoved), U(kMidMoved)}, 0, 1, {}, {5}, ToolSegment,
         true},
        {"a one-point tool over an object places a new one", ToolSegment, {T(19), Mv(kMid), D(kMid)}, 0, 2,
         {{msg::DrawToolReleased, 720, {}}}, {2}, ToolNone, false},
        {"a move is saved once, on the drop", ToolSegment,
         {Mv(kMid), D(kMid), U(kMid), Mv(kMidMoved), D(kMidMoved), U(kMidMoved)}, 0, 1, {}, {4}, ToolNone, true},
        {"a reshape is written on the last release", ToolSegment,
         {Mv(kEnd), D(kEnd), U(kEnd), Mv(kEndMoved), D(kEndMoved), U(kEndMoved)}, 0, 1, {}, {5}, ToolNone, true},
        {"the second press of a reshape places nothing with a tool armed", ToolSegment,
         {T(0), Mv(kEnd), D(kEnd), U(kEnd), Mv(kEndMoved), D(kEndMoved), U(kEndMoved)}, 0, 1, {}, {6}, ToolSegment,
         true},
        {"a drop leaving both points outside changes nothing", ToolHorizontal,
         {Mv(kOnLineRight), D(kOnLineRight), Mv(kFarAway), D(kFarAway), U(kFarAway)}, 0, 1, {}, {}, ToolNone, false},
        {"a regression tool in a sub-pane is refused", -1, {T(11), D(kSubPane2), U(kSubPane2)}, 2, 0,
         {{msg::DrawToolText, 0, prompt}}, {}, ToolRegressionBand, false},
        {"a release without a press does nothing", -1, {T(0), U(kEmpty1), Mv(kEmpty2)}, 0, 0, {}, {}, ToolSegment,
         false},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // Some rows end with a tool still armed, such as the pick-up row that leaves ToolSegment.
        // Resetting before the chart is opened keeps that from steering the next row.
        ResetDrawState();
        Open(kChartTimeSharing);
        // The horizontal line gets two equal points, so a drag from x 900 to x -5000 shifts both
        // by -5900, to about -5100, and neither is left inside the pane. The other seeds slope
        // from (200, 100) to (400, 200), which keeps their middle well away from their ends.
        if (sc.seedTool == ToolHorizontal)
            Seed(ToolHorizontal, {800, 150}, {800, 150});
        else if (sc.seedTool >= 0)
            Seed(sc.seedTool, {200, 100}, {400, 200});
        // A copy taken before the steps run; it gives the points to aim at and is the state the
        // first object is compared with at the end.
        const std::vector<DrawLineItem> seeded = M(sc.pane).Items();
        // One slot per At value, so a new enumerator needs a larger array. The slots of the
        // object's points stay (0, 0) when nothing is seeded, which is why rows with seedTool -1
        // name just the fixed places.
        QPoint at[9];
        if (!seeded.empty()) {
            const DrawLineItem& o = seeded.front();
            // For a segment whose pixels are (200, 100) and (400, 200) the middle is (300, 150),
            // its moved place (400, 190), the end (400, 200) and the reshaped end (460, 150).
            at[kMid] = QPoint((o.beginX + o.endX) / 2, (o.beginY + o.endY) / 2);
            at[kEnd] = QPoint(o.endX, o.endY);
            at[kOnLineRight] = QPoint(900, o.beginY);
        }
        at[kEmpty1] = {600, 300};
        at[kEmpty2] = {800, 250};
        // These two are offsets from the object's points, so they have to be worked out after the
        // block above has filled those in.
        at[kMidMoved] = at[kMid] + QPoint(100, 40);
        at[kEndMoved] = at[kEnd] + QPoint(60, -50);
        at[kSubPane2] = {500, 447};
        at[kFarAway] = {-5000, 9000};
        std::vector<int> written;
        for (size_t i = 0; i < sc.steps.size(); ++i) {
            // The file is removed before each step, so finding it afterwards proves that this very
            // step wrote it; a file left by an earlier step would otherwise be counted again.
            QFile::remove(PaneFile(sc.pane));
            const Step& s = sc.steps[i];
            // A tool step holds a tool code and must not index the points: T(33) would read far
            // past the nine entries.
            const QPoint p = s.op == 't' ? QPoint() : at[s.value];
            switch (s.op) {
            case 't': Tool() = s.value; break;
            case 'm': Move(p); break;
            case 'd': Press(p); break;
            case 'u': Release(p); break;
            }
            if (QFile::exists(PaneFile(sc.pane)))
                written.push_back(int(i));
        }
        EXPECT_EQ(M(sc.pane).Items().size(), sc.objects);
        EXPECT_EQ(TakePosted(), sc.posted);
        EXPECT_EQ(written, sc.writtenAfter);
        EXPECT_EQ(Tool(), sc.toolAfter);
        // Where the eraser has emptied the pane there is nothing to compare. In the row that ends
        // with two objects the first one is still the seeded one, so the check shows that placing
        // beside it left it alone.
        if (!seeded.empty() && !M(sc.pane).Items().empty()) {
            const DrawLineItem& a = seeded.front();
            const DrawLineItem& b = M(sc.pane).Items().front();
            const bool changed = a.beginX != b.beginX || a.beginY != b.beginY || a.endX != b.endX || a.endY != b.endY;
            EXPECT_EQ(changed, sc.seedChanged);
        }
        // Whatever the row did, even when it was refused or ended on a press without a release, no
        // placement or move may be left pending.
        EXPECT_FALSE(M(sc.pane).IsDrawingOrMoving());
    }
}

TEST_F(DrawManagerTest, WithNoToolAndNothingHoveredNoEventIsTaken)
{
    Open(kChartKLine);
    // The points lie inside the pane, far outside the chart and lower down. A false return means
    // the event was not taken, so it has to come back for all of them.
    for (const QPoint p : {QPoint(300, 100), QPoint(-40, 5000), QPoint(500, 450)}) {
        EXPECT_FALSE(M().MouseMove(p.x(), p.y()));
        EXPECT_FALSE(M().OnLButtonDown(p.x(), p.y()));
        EXPECT_FALSE(M().LButtonUp(p.x(), p.y()));
        EXPECT_FALSE(M().OnSetCursor(p.x(), p.y()));
    }
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(DrawManagerTest, FinishedPlacementFollowsTheKindsPointRules)
{
    struct Case {
        ChartKind kind;
        int tool;
        QPoint from;
        QPoint to;
        bool beginLeftOfEnd;
    };
    // K-line: the fans, regressions and cycle lines are kept left to right;
    // other tools keep the order they were drawn in.
    const Case cases[] = {
        {kChartKLine, ToolSpeedLines, {800, 100}, {300, 200}, true},
        {kChartKLine, ToolCycleLines, {800, 100}, {300, 200}, true},
        {kChartKLine, ToolSegment, {800, 100}, {300, 200}, false},
        {kChartTimeSharing, ToolSpeedLines, {800, 100}, {300, 200}, false},
    };
    // The points are drawn from x 800 to x 300. Where the kind orders them, the end drawn second
    // becomes the begin and beginX < endX holds; otherwise the begin stays on the right and the
    // comparison is false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ResetDrawState();
        Open(c.kind);
        Tool() = c.tool;
        ASSERT_TRUE(Press(c.from));
        Move(c.to);
        ASSERT_TRUE(Press(c.to));
        ASSERT_EQ(M().Items().size(), 1u);
        EXPECT_EQ(M().Items()[0].beginX < M().Items()[0].endX, c.beginLeftOfEnd);
    }

    // The time-sharing end stops on the last minute.
    ResetDrawState();
    Open(kChartTimeSharing, 120);
    // The converter is built on the same pane, so the expected bound and time come from the
    // chart's data and not from fixed pixels.
    const CDrawPixelConverter conv(kChartTimeSharing, &m_pane, 0);
    Tool() = ToolSegment;
    Press({300, 100});
    Move({930, 200});
    Press({930, 200});
    ASSERT_EQ(M().Items().size(), 1u);
    // The press at x 930 must be pulled back in pixels and in time alike; an offset of exactly
    // zero means that the point sits on the minute itself, not beside it.
    EXPECT_EQ(M().Items()[0].endX, conv.RightBound());
    EXPECT_EQ(M().Items()[0].endTime, conv.LastTime());
    EXPECT_EQ(M().Items()[0].endOffset, 0.0);
}

TEST_F(DrawManagerTest, ColoursOfNewTextsAndArrowsByKind)
{
    struct Case {
        ChartKind kind;
        int tool;
        bool kline;
    };
    const Case cases[] = {{kChartTimeSharing, ToolText, false}, {kChartTick, ToolUpArrow, false},
                          {kChartKLine, ToolText, true},       {kChartKLine, ToolDownArrow, true},
                          {kChartKLine, ToolSegment, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ResetDrawState();
        Open(c.kind);
        // The colours and the text are set before the press because the placement takes them from
        // the manager. The three values differ, so a mix-up between them shows.
        M().m_crColor = 0x00FF00;
        M().m_crTextColor = 0x123456;
        M().m_strText = QStringLiteral("entry");
        Tool() = c.tool;
        ASSERT_TRUE(Press({400, 150}));
        if (c.tool == ToolText) {
            // The chart view answers the request with the text dialog.
            EXPECT_EQ(TakePosted(), (std::vector<PostedMessage>{{msg::DrawToolTextInput, 0, {}}}));
            M().FinishDrawing();
        } else if (!IsOnePointTool(c.tool)) {
            Move({500, 200});
            Press({500, 200});
        }
        ASSERT_EQ(M().Items().size(), 1u);
        const DrawLineItem& item = M().Items()[0];
        // The second colour keeps the plain drawing colour in all the cases; the first is the one
        // that varies by kind and tool.
        EXPECT_EQ(item.colour2, 0x00FF00u);
        // The cast is valid just for the K-line manager, so the flag has to be tested first.
        const COLORREF marker = c.kline ? static_cast<CKlineDrawManager&>(M()).m_crMarker : 0;
        // The segment is tested first because it keeps the drawing colour although it is a K-line
        // case. Intraday texts and arrows are combined with the background: over 0x1A1A1A, for
        // example, 0x00FF00 would become 0x1AE51A.
        const COLORREF expected = c.tool == ToolSegment                ? 0x00FF00u
                                  : !c.kline                           ? XorColor(0x00FF00, CShapeRenderer::ChartBackground())
                                  : c.tool == ToolText                 ? 0x123456u
                                                                       : marker;
        EXPECT_EQ(item.colour1, expected);
        // The manager holds a text in all the cases, but arrows and segments must not pick it up.
        EXPECT_EQ(item.text, c.tool == ToolText ? QStringLiteral("entry") : QString());
    }
}

TEST_F(DrawManagerTest, ArrowDroppedWhereItWasPickedUpKeepsItsPoint)
{
    Open(kChartKLine, 300);
    Tool() = ToolUpArrow;
    ASSERT_TRUE(Press({500, 150}));
    ASSERT_EQ(M().Items().size(), 1u);
    const DrawLineItem placed = M().Items()[0];
    // On the arrow's picture, which hangs below its point.
    const QPoint on(placed.beginX + 8, placed.beginY + 6);
    // The first press picks the arrow up and the second drops it. The pointer is 8 pixels right of
    // the arrow's point, so a drop that took the pointer as the new point would shift it; three
    // rounds also let a smaller drift add up.
    for (int round = 0; round < 3; ++round) {
        Move(on);
        ASSERT_TRUE(M().m_bHovered);
        Press(on);
        Move(on);
        Press(on);
    }
    EXPECT_EQ(M().Items()[0].beginTime, placed.beginTime);
    EXPECT_EQ(M().Items()[0].beginX, placed.beginX);
}

TEST_F(DrawManagerTest, CursorFollowsTheState)
{
    Open(kChartTick);
    Seed(ToolSegment, {200, 100}, {400, 200});
    const DrawLineItem o = M().Items()[0];
    const QPoint mid((o.beginX + o.endX) / 2, (o.beginY + o.endY) / 2);
    struct Case {
        const char* name;
        int tool;
        QPoint moveTo;
        bool pressThere;
        int cursor;
    };
    const Case cases[] = {
        {"no tool, nothing under the pointer", ToolNone, {700, 300}, false, -1},
        {"a tool armed", ToolRectangle, {700, 300}, false, kCursorDraw},
        {"over an object", ToolNone, mid, false, kCursorHover},
        {"the eraser over an object", ToolEraser, mid, false, kCursorErase},
        {"an object picked up", ToolNone, mid, true, kCursorMove},
        {"on an end handle", ToolNone, {o.endX, o.endY}, false, kCursorSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing over an empty place first ends the hover left by the previous case, before the
        // new tool is set.
        Move({700, 300});
        Tool() = c.tool;
        Move(c.moveTo);
        if (c.pressThere)
            Press(c.moveTo);
        EXPECT_EQ(M().CursorChoice(), c.cursor);
        // A choice of -1 means that the manager leaves the cursor alone, and the event must then
        // be reported as not taken.
        EXPECT_EQ(M().OnSetCursor(c.moveTo.x(), c.moveTo.y()), c.cursor >= 0);
        // The second press at the same place ends the move with no distance covered, so the next
        // case starts idle and the points worked out above still fit the object.
        if (c.pressThere)
            Press(c.moveTo);  // dropped again
    }
}

TEST_F(DrawManagerTest, HoverTipIsSentOnlyWhenItsTextChanges)
{
    Open(kChartTimeSharing);
    Seed(ToolHorizontal, {500, 150}, {500, 150});
    const int y = M().Items()[0].beginY;
    // The move goes through the host window rather than straight to the manager, so the tip is
    // checked where the host keeps it.
    HostMouse(QEvent::MouseMove, {300, y});
    const QString shown = m_screen->TipText();
    // The price is worked out from the object's own pixel row, not from the seeded 150, and
    // compared as text with four decimals.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\n") + QString::asprintf("%.4f", double(m_pane.YToPrice(y, 0)))))
        << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(LoadLangString(FindDrawTool(ToolHorizontal)->tipTextId) + QStringLiteral("（")));
    // The tip holds within 100 pixels of the pointer, in the host's coordinates.
    const QPoint host = m_screen->VirtualToHost(M().Host()->GetDrawWindow(), QPoint(300, y));
    // A QRect built from two corners includes both, so the area is 201 pixels wide and high with
    // the pointer in its centre.
    EXPECT_EQ(M().m_tipRect, QRect(host - QPoint(100, 100), host + QPoint(100, 100)));

    // The same text is not sent again: what the host shows stays.
    m_screen->UpdateTipText(QStringLiteral("other"));
    // The pointer is still on the line and the tip text is unchanged; a repeated send would
    // overwrite the marker text put there above.
    HostMouse(QEvent::MouseMove, {320, y});
    EXPECT_EQ(m_screen->TipText(), QStringLiteral("other"));
    HostMouse(QEvent::MouseMove, {700, 300});
    EXPECT_EQ(m_screen->TipText(), QString());
    EXPECT_TRUE(M().m_tipRect.isEmpty());
    // Leaving the line cleared the tip, so the same text now counts as a change and has to be sent
    // again.
    HostMouse(QEvent::MouseMove, {320, y});
    EXPECT_EQ(m_screen->TipText(), shown);
}

TEST_F(DrawManagerTest, OverlayShowsTheRubberBandWhilePlacingAndHandlesOnHover)
{
    Open(kChartTimeSharing);
    const QRgb back = platform::ToQColor(m_pane.background).rgb();
    // This works at points where the chart itself paints nothing but background, so each sampled
    // point is also checked in a state where it must be blank.
    const auto inked = [&](const QImage& image, QPoint p) { return image.pixel(p) != back; };

    // The eraser bands like any two-point tool and leaves no object.
    Tool() = ToolEraser;
    ASSERT_TRUE(Press({200, 300}));
    Move({600, 300});
    // The band runs from x 200 to x 600 at height 300, so the sample is its middle.
    EXPECT_TRUE(inked(Grab(), {400, 300}));
    Press({600, 300});
    EXPECT_FALSE(inked(Grab(), {400, 300}));

    Seed(ToolSegment, {200, 100}, {400, 200});
    const DrawLineItem o = M().Items()[0];
    const QPoint corner(o.beginX - 3, o.beginY);  // the handle's left edge
    // A repaint is requested after seeding, so that the blank check below is made on an image
    // drawn with the object present.
    m_screen->InvalidateVirtualWnd(1, &m_pane);
    EXPECT_FALSE(inked(Grab(), corner));
    Move({(o.beginX + o.endX) / 2, (o.beginY + o.endY) / 2});
    ASSERT_TRUE(M().m_bHovered);
    ASSERT_TRUE(M().m_bHandlesShown);
    EXPECT_TRUE(inked(Grab(), corner));
    // Moving to an empty place must take the handles off the picture again, not merely end the
    // hover.
    Move({700, 300});
    EXPECT_FALSE(inked(Grab(), corner));
}

}  // namespace draw_manager_test
