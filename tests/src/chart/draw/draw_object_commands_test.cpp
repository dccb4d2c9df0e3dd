// The managers' commands on whole objects: the Delete key, the object
// menu, delete and delete-all, the text and properties dialogs (scripted),
// colours after a skin change and the astronomical marks switch.
#include "tests/src/chart/draw/draw_manager_fixture.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "chart/draw/draw_object_dialogs.h"
#include "ui/controls/popup_menu.h"

#include <QFile>

#include <functional>
#include <limits>

namespace draw_manager_test {

namespace {

namespace msg = platform::msg;

class ScriptedDialogs : public IDrawObjectDialogs {
public:
    bool InputText(QWidget*, DrawTextDialogValues& v) override
    {
        textShown = v;
        if (ok)
            v = textAnswer;
        return ok;
    }
    bool EditProperties(QWidget*, DrawPropertiesDialogValues& v) override
    {
        shown = v;
        if (ok && edit)
            edit(v);
        return ok;
    }
    bool ok = true;
    DrawTextDialogValues textShown, textAnswer;
    DrawPropertiesDialogValues shown;
    std::function<void(DrawPropertiesDialogValues&)> edit;
};

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DrawObjectCommandsTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        RegisterDrawObjectDialogs(&m_dialogs);
        SetAstroCyclesListener([this](bool on) { m_astroHeard.push_back(on); });
        GetColorManager()->m_nSkin = 0;
    }
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        SetAstroCyclesListener({});
        RegisterDrawObjectDialogs(nullptr);
        GetColorManager()->m_nSkin = 0;
        DrawManagerTest::TearDown();
    }
    // The pointer over the middle of pane 0's first object.
    void HoverFirst(int pane = 0)
    {
        const DrawLineItem& o = M(pane).Items().front();
        Move({(o.beginX + o.endX) / 2, (o.beginY + o.endY) / 2});
        ASSERT_TRUE(M(pane).m_bHovered);
    }
    // The object as the hover detection selects it.
    void Select(const DrawLineItem& o) { GetDrawKindState(m_kind).selectedShape = PixelShapeOf(o); }
    // What the chart does with the Delete key and with command 727.
    void DeleteKey()
    {
        for (auto& m : m_managers)
            m->DeleteSelected();
    }
    void MenuDelete()
    {
        for (auto& m : m_managers)
            m->RemoveSelected();
    }

    ScriptedDialogs m_dialogs;
    std::vector<bool> m_astroHeard;
};

}  // namespace

TEST_F(DrawObjectCommandsTest, DeleteKeyRemovesTheHoveredObjectWithoutATool)
{
    Open(kChartTimeSharing);
    Seed(ToolSegment, {200, 100}, {400, 200});
    Seed(ToolSegment, {500, 100}, {700, 300});

    // Nothing hovered: the key does nothing.
    DeleteKey();
    EXPECT_EQ(M().Items().size(), 2u);
    EXPECT_TRUE(TakePosted().empty());

    HoverFirst();
    ASSERT_EQ(Tool(), ToolNone);
    DeleteKey();
    ASSERT_EQ(M().Items().size(), 1u);
    EXPECT_EQ(M().Items()[0].beginX, 500);
    EXPECT_EQ(ReadDrawLineFile(PaneFile(), m_kind, 0).size(), 1u);
    EXPECT_EQ(TakePosted(), (std::vector<PostedMessage>{{msg::DrawToolReleased, 726, {}}}));
    EXPECT_EQ(M().Renderer().Shapes().size(), 1u);
}

TEST_F(DrawObjectCommandsTest, ObjectMenuOnlyOverAnObjectOrAHandle)
{
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));  // the language texts
    GetLangPublic()->SetLanguage(2);
    std::vector<std::pair<int, QString>> items;
    int shown = 0;
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        ++shown;
        items.clear();
        for (int i = 0; i < menu.ItemCount(); ++i)
            items.emplace_back(menu.CommandAt(i), menu.TextAt(i));
        return 728;
    });
    Open(kChartKLine);
    Seed(ToolSegment, {200, 100}, {400, 200});
    const DrawLineItem o = M().Items().front();

    Move({600, 300});
    EXPECT_FALSE(M().OnRButtonUp(600, 300));
    EXPECT_EQ(shown, 0);

    for (const QPoint at : {QPoint((o.beginX + o.endX) / 2, (o.beginY + o.endY) / 2), QPoint(o.endX, o.endY)}) {
        Move(at);
        ASSERT_TRUE(M().m_bHovered || M().m_bReshaping);
        EXPECT_TRUE(M().OnRButtonUp(at.x(), at.y()));
    }
    EXPECT_EQ(shown, 2);
    const std::vector<std::pair<int, QString>> expected = {
        {727, LoadLangString(kTextDeleteSelected) + "(&E)"},
        {729, LoadLangString(kTextDeleteAll) + "(&A)"},
        {0, QString()},
        {728, LoadLangString(kTextProperties) + "(&P)"}};
    EXPECT_EQ(items, expected);
    EXPECT_FALSE(items[0].second.startsWith(QLatin1String("(&")));
    // The choice goes to the chart view as its command.
    EXPECT_EQ(TakePosted(), (std::vector<PostedMessage>{{CPopupMenu::kWmCommand, 728, {}},
                                                        {CPopupMenu::kWmCommand, 728, {}}}));
    GetLangPublic()->SetLanguage(0);
    platform::SetInstallDirForTesting({});
}

TEST_F(DrawObjectCommandsTest, TextDialogFinishesOrAbandonsThePlacement)
{
    Open(kChartTick);
    M().m_textFont.lfHeight = -20;
    Tool() = ToolText;
    ASSERT_TRUE(Press({400, 150}));
    ASSERT_EQ(TakePosted(), (std::vector<PostedMessage>{{msg::DrawToolTextInput, 0, {}}}));

    // Cancel: no object, no tool, the palette's cell released.
    m_dialogs.ok = false;
    M().InputText();
    EXPECT_TRUE(M().Items().empty());
    EXPECT_EQ(Tool(), ToolNone);
    EXPECT_FALSE(M().IsDrawingOrMoving());
    EXPECT_EQ(TakePosted(), (std::vector<PostedMessage>{{msg::DrawToolReleased, 718, {}}}));
    EXPECT_FALSE(QFile::exists(PaneFile()));
    // The dialog started empty, red, in the manager's font.
    EXPECT_TRUE(m_dialogs.textShown.text.isEmpty());
    EXPECT_EQ(m_dialogs.textShown.colour, 0x0000FFu);
    EXPECT_EQ(m_dialogs.textShown.font.lfHeight, -20);

    // OK keeps text, font and colour; an empty text still places an object.
    m_dialogs.ok = true;
    for (const QString& text : {QStringLiteral("breakout"), QString()}) {
        Tool() = ToolText;
        ASSERT_TRUE(Press({400, 150}));
        m_dialogs.textAnswer.text = text;
        m_dialogs.textAnswer.font.lfHeight = -16;
        m_dialogs.textAnswer.colour = 0x00FF00;
        M().InputText();
        EXPECT_EQ(M().Items().back().text, text);
        EXPECT_EQ(M().Items().back().font.lfHeight, -16);
        EXPECT_EQ(M().m_crTextColor, 0x00FF00u);
        EXPECT_EQ(Tool(), ToolNone);
    }
    EXPECT_EQ(ReadDrawLineFile(PaneFile(), m_kind, 0).size(), 2u);
}

TEST_F(DrawObjectCommandsTest, DeleteTakesTheFirstEqualObjectAndOnlyInTheSelectedPane)
{
    Open(kChartTimeSharing);
    Seed(ToolSegment, {200, 100}, {400, 200});
    Seed(ToolSegment, {200, 100}, {400, 200});
    // Same type and pixels, told apart by their colour.
    DrawLineItem first = M().Items()[0], second = M().Items()[1];
    first.colour2 = 0x111111;
    second.colour2 = 0x222222;
    Open(kChartTimeSharing);
    M(0).AppendItem(first);
    M(0).AppendItem(second);
    M(0).UpdatePixelCoords();
    // Pane 1 holds an equal object (its pixels as pane 0's).
    M(1).AppendItem(first);
    HoverFirst();
    ASSERT_EQ(GetChartDrawState().selectedPane[m_kind], 0);

    MenuDelete();
    ASSERT_EQ(M(0).Items().size(), 1u);
    EXPECT_EQ(M(0).Items()[0].colour2, 0x222222u);
    EXPECT_EQ(M(1).Items().size(), 1u);
    EXPECT_FALSE(QFile::exists(PaneFile(1)));
    for (int pane = 0; pane < 5; ++pane)
        EXPECT_FALSE(M(pane).IsDrawingOrMoving());
}

TEST_F(DrawObjectCommandsTest, DeleteAllEmptiesThePaneAndTheKLineAndTimeSharingHideTheMarks)
{
    const QByteArray declarationOnly = FormatDrawLines({}).toUtf8();
    for (ChartKind kind : {kChartKLine, kChartTimeSharing, kChartTick}) {
        SCOPED_TRACE(kind);
        ResetDrawState();
        m_astroHeard.clear();
        Open(kind);
        Seed(ToolSegment, {200, 100}, {400, 200});
        Tool() = ToolUpArrow;
        SetAstroCyclesShown(true);
        for (auto& m : m_managers)
            m->DeleteAll();
        EXPECT_TRUE(M().Items().empty());
        EXPECT_TRUE(M().Renderer().Shapes().empty());
        EXPECT_EQ(Tool(), ToolNone);
        EXPECT_EQ(FileBytes(PaneFile()), declarationOnly);
        const bool hides = kind != kChartTick;
        EXPECT_EQ(GetChartDrawState().astroMarksShown, !hides);
        const std::vector<bool> heard = hides ? std::vector<bool>{true, false} : std::vector<bool>{true};
        EXPECT_EQ(m_astroHeard, heard);
    }
}

TEST_F(DrawObjectCommandsTest, AstroCommandShowsThenHidesTheMarks)
{
    Open(kChartKLine);
    GetChartDrawState().astroReferenceTime = 12345;
    auto& kline = static_cast<CKlineDrawManager&>(M());
    kline.ToggleAstroCycles();
    EXPECT_TRUE(GetChartDrawState().astroMarksShown);
    EXPECT_EQ(GetChartDrawState().astroReferenceTime, 0);
    kline.ToggleAstroCycles();
    EXPECT_FALSE(GetChartDrawState().astroMarksShown);
    EXPECT_EQ(m_astroHeard, (std::vector<bool>{true, false}));
}

TEST_F(DrawObjectCommandsTest, ColourRulesOfPropertiesAndSkinChangeByKind)
{
    // A text and an arrow per kind, drawn in the drawing colour on the dark
    // skin, then the properties dialog closed with OK unchanged, a skin
    // change, and OK with a new colour.
    for (ChartKind kind : {kChartKLine, kChartTimeSharing, kChartTick}) {
        SCOPED_TRACE(kind);
        ResetDrawState();
        GetColorManager()->m_nSkin = 0;
        Open(kind);
        const COLORREF dark = CShapeRenderer::ChartBackground();
        const COLORREF marker = kind == kChartKLine ? static_cast<CKlineDrawManager&>(M()).m_crMarker : 0;
        M().m_crColor = 0x3060C0;
        m_dialogs.textAnswer.text = QStringLiteral("t");
        m_dialogs.textAnswer.colour = 0x0000FF;
        Tool() = ToolText;
        ASSERT_TRUE(Press({300, 150}));
        M().InputText();
        Tool() = ToolUpArrow;
        ASSERT_TRUE(Press({600, 150}));
        ASSERT_EQ(M().Items().size(), 2u);
        const COLORREF textShown = kind == kChartKLine ? 0x0000FF : XorColor(0x3060C0, dark);
        EXPECT_EQ(M().Items()[0].colour1, textShown);
        EXPECT_EQ(M().Items()[0].colour2, 0x3060C0u);

        // Loaded from the file: the same colours.
        M().LoadDrawLines();
        ASSERT_EQ(M().Items().size(), 2u);
        const COLORREF loadedText = kind == kChartKLine ? 0x3060C0 : XorColor(0x3060C0, dark);
        EXPECT_EQ(M().Items()[0].colour1, loadedText);
        EXPECT_EQ(M().Items()[1].colour1, 0x3060C0u);

        // OK with the colour it was given: both colours and the file stay.
        const QByteArray saved = FileBytes(PaneFile());
        m_dialogs.edit = nullptr;
        for (const DrawLineItem& o : std::vector<DrawLineItem>(M().Items())) {
            Select(o);
            M().EditProperties();
            EXPECT_EQ(m_dialogs.shown.colour, 0x3060C0u);
        }
        EXPECT_EQ(M().Items()[0].colour1, loadedText);
        EXPECT_EQ(FileBytes(PaneFile()), saved);

        // Skin change: time-sharing and tick texts are seen in the same
        // colour; K-line arrows take the marker colour and texts keep their
        // own (the marker colour is a background they could vanish in). No
        // save.
        const COLORREF seenBefore = XorColor(M().Items()[0].colour1, dark);
        GetColorManager()->m_nSkin = 1;
        const COLORREF light = CShapeRenderer::ChartBackground();
        ASSERT_NE(light, dark);
        M().UpdateTextColors();
        M().ApplyMarkerColor();
        if (kind == kChartKLine) {
            EXPECT_EQ(M().Items()[0].colour1, 0x3060C0u);
            EXPECT_EQ(M().Items()[1].colour1, marker);
        } else {
            EXPECT_EQ(XorColor(M().Items()[0].colour1, light), seenBefore);
            EXPECT_EQ(M().Items()[1].colour1, 0x3060C0u);
        }
        EXPECT_EQ(FileBytes(PaneFile()), saved);

        // OK with a new colour: base and display, texts of the intraday
        // kinds combined with the background.
        m_dialogs.edit = [](DrawPropertiesDialogValues& v) { v.colour = 0x00AA00; };
        const DrawLineItem text = M().Items()[0];
        Select(text);
        M().EditProperties();
        EXPECT_EQ(M().Items()[0].colour2, 0x00AA00u);
        EXPECT_EQ(M().Items()[0].colour1, kind == kChartKLine ? 0x00AA00u : XorColor(0x00AA00, light));
        EXPECT_EQ(ReadDrawLineFile(PaneFile(), kind, 0)[0].colour2, 0x00AA00u);
    }
}

TEST_F(DrawObjectCommandsTest, PropertiesTimesLandOnElementsAndCancelChangesNothing)
{
    struct Case {
        ChartKind kind;
        int periodKind;
        int64_t beginShift;  // added to the second element's time
        int expectBeginElement;
    };
    const Case cases[] = {
        {kChartTimeSharing, 16, 60, 2},  // a minute missing from the list: the next one
        {kChartKLine, 5, 0, 1},          // a daily bar's own time stays
        {kChartTick, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ResetDrawState();
        Open(c.kind);
        if (c.kind == kChartTimeSharing)  // a break after the second minute
            m_pane.times.erase(m_pane.times.begin() + m_pane.first + 2);
        Seed(ToolSegment, {300, 100}, {500, 200});
        const DrawLineItem before = M().Items()[0];
        const CDrawPixelConverter conv(c.kind, &m_pane, 0, &m_store);
        HoverFirst();

        m_dialogs.ok = false;
        M().EditProperties();
        EXPECT_EQ(m_dialogs.shown.periodKind, c.periodKind);
        EXPECT_EQ(m_dialogs.shown.tool, ToolSegment);
        EXPECT_EQ(m_dialogs.shown.beginTime, int64_t(before.beginTime));
        EXPECT_NE(m_dialogs.shown.endTime, 0);
        EXPECT_DOUBLE_EQ(m_dialogs.shown.beginPrice, double(before.beginPrice));
        EXPECT_FALSE(QFile::exists(PaneFile()));

        m_dialogs.ok = true;
        const int64_t second = conv.TimeOf(1);
        m_dialogs.edit = [&](DrawPropertiesDialogValues& v) {
            v.beginTime = second + c.beginShift;
            v.endTime = std::numeric_limits<int64_t>::max();  // past the data: the last element
            v.beginPrice = 1e300;                               // saturates
            v.endPrice = 101.25;
        };
        M().EditProperties();
        const DrawLineItem& after = M().Items()[0];
        EXPECT_EQ(after.beginTime, conv.TimeOf(c.expectBeginElement));
        EXPECT_EQ(after.endTime, conv.LastTime());
        EXPECT_EQ(after.beginOffset, 0.0);
        EXPECT_EQ(after.beginPrice, std::numeric_limits<float>::max());
        EXPECT_FLOAT_EQ(after.endPrice, 101.25f);
        const std::vector<DrawLineItem> saved = ReadDrawLineFile(PaneFile(), c.kind, 0);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].beginTime, after.beginTime);
    }

    // No object matches the selection: nothing is asked or changed.
    ResetDrawState();
    Open(kChartTimeSharing);
    QFile::remove(PaneFile());
    m_dialogs.shown = {};
    M().EditProperties();
    EXPECT_EQ(m_dialogs.shown.tool, 0);
    EXPECT_FALSE(QFile::exists(PaneFile()));
}

}  // namespace draw_manager_test
