// The drawing palette offscreen with the installation's pictures and texts:
// what its clicks post to a recording chart view, how it paints the pressed
// cell and the skins, its buttons, dragging and tips; and the per-view
// palettes of IndicatorChartDialogs.
#include "dialogs/indicator/draw_tool_palette.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/png_button.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace draw_tool_palette_test {

// Sends mouse events to the drawing palette and compares what a recording chart view receives,
// which cell stays pressed and what the palette paints. The palette finds its target through the
// frame's active business window, which the fixture points at the recording view; Received then
// runs the event queue and empties the record, so each check sees only what came since the last
// one. Skin, language, install folder and the count of astronomical clicks are shared by the whole
// process, so the fixture sets them before building a palette.
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmDrawColour = platform::WM_USER + 503;

// A chart view that keeps the commands and colours it is sent.
class RecordingChartView : public platform::MessageWindow<QObject> {
public:
    // Turns each message into a line of text that tests can compare. The colour is padded to six
    // hexadecimal digits, so 0x0000FF with wParam 0 reads "colour 0 0000ff".
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == kWmCommand)
            received << QStringLiteral("command %1").arg(m.wParam);
        else if (m.message == kWmDrawColour)
            received << QStringLiteral("colour %1 %2").arg(m.wParam).arg(m.lParam, 6, 16, QLatin1Char('0'));
        return 0;
    }
    QStringList received;
};

// A cell by its group and its index in that group; -1 in both stands for no cell, as the palette
// itself reports when nothing is pressed.
struct CellRef {
    int group;
    int cell;
};
constexpr CellRef kAstro{1, 11};
constexpr CellRef kDeleteAll{0, 9};
constexpr CellRef kEmpty{-1, -1};  // below the second row, in no cell

// `buttons` is the state during the event: the left button for a press or a drag, none for a
// release or a hover. Local and global positions are passed separately because a drag moves the
// window under the pointer.
void SendMouse(QWidget* target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class DrawToolPaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        GetLangPublic()->SetLanguage(0);
        GetConfig()->m_nSkin = 0;
        m_frame.active = &m_view;
        // The count is static to the class, so an odd number left by an earlier test would turn
        // the first click here into a second one.
        CDlgDrawTool::SetAstroClicksForTesting(0);
        m_palette = std::make_unique<CDlgDrawTool>(&m_owner);
        // Lets show() do its work, with isVisible() true, without a window appearing on the
        // screen.
        m_palette->setAttribute(Qt::WA_DontShowOnScreen);
        m_palette->move(300, 200);
        m_palette->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The palette has two owners, this pointer and its parent m_owner. Deleting it here takes
        // it off the parent's list of children, so the parent does not delete it again.
        m_palette.reset();
        CDlgDrawTool::SetAstroClicksForTesting(0);
        GetConfig()->m_nSkin = 0;
        platform::SetInstallDirForTesting(QString());
        SetLangRootDirForTesting(QString());
    }

    QPoint Centre(CellRef c) const
    {
        // Empty space has no cell rectangle to ask for, so a fixed point below the second row is
        // used.
        if (c.group < 0)
            return QPoint(200, 74);
        return m_palette->CellRect(c.group, c.cell).ToQRect().center();
    }
    void Press(QPoint at)
    {
        SendMouse(m_palette.get(), QEvent::MouseButtonPress, at, m_palette->mapToGlobal(at), Qt::LeftButton);
    }
    void Release(QPoint at)
    {
        SendMouse(m_palette.get(), QEvent::MouseButtonRelease, at, m_palette->mapToGlobal(at), Qt::NoButton);
    }
    void Click(CellRef c)
    {
        Press(Centre(c));
        Release(Centre(c));
    }
    // A click on one of the palette's buttons, as the button gets it.
    void ClickButton(CPngButtonEx* button)
    {
        const QPoint at = button->rect().center();
        SendMouse(button, QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton);
        SendMouse(button, QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::NoButton);
        QApplication::processEvents();  // the button's notice reaches the palette
    }
    // What the view got since the last call.
    QStringList Received()
    {
        // Posted messages wait in the event queue; without this the record would still lack the
        // latest ones.
        QApplication::processEvents();
        QStringList got = m_view.received;
        m_view.received.clear();
        return got;
    }
    // Gives {-1, -1}, the same as kEmpty, when no cell is pressed.
    CellRef Pressed() const { return {m_palette->PressedGroup(), m_palette->PressedIndex()}; }
    QImage Shot() const { return m_palette->grab().toImage(); }
    // Cuts the cell out of a fresh picture of the whole palette, so two shots of one cell can be
    // compared pixel by pixel.
    QImage CellShot(CellRef c) const { return Shot().copy(m_palette->CellRect(c.group, c.cell).ToQRect()); }

    QWidget m_owner;
    RecordingChartView m_view;
    dialogs_test::ActiveWindowFrame m_frame;
    dialogs_test::ScriptedCommonDialogs m_dialogs;
    std::unique_ptr<CDlgDrawTool> m_palette;
};

// Builds the text that Received gives when joined with commas: {719, 719} becomes "command
// 719,command 719".
QString Commands(std::initializer_list<int> ids)
{
    QStringList list;
    for (int id : ids)
        list << QStringLiteral("command %1").arg(id);
    return list.join(QLatin1Char(','));
}

TEST_F(DrawToolPaletteTest, EachCellPostsItsToolCommand)
{
    struct Row {
        CellRef cell;
        int command;
    };
    // The commands do not follow the cell order, so each pair is written out: cell 5 of group 0
    // sends 704, but cell 6 sends 716, and 718 belongs to the middle of group 2.
    const Row rows[] = {
        {{0, 0}, 699}, {{0, 1}, 700}, {{0, 2}, 701},  {{0, 3}, 702},  {{0, 4}, 703}, {{0, 5}, 704},
        {{0, 6}, 716}, {{0, 7}, 717}, {{0, 8}, 726},  {{0, 9}, 729},  {{1, 0}, 705}, {{1, 1}, 706},
        {{1, 2}, 707}, {{1, 3}, 708}, {{1, 4}, 709},  {{1, 5}, 710},  {{1, 6}, 711}, {{1, 7}, 712},
        {{1, 8}, 713}, {{1, 9}, 714}, {{1, 10}, 715}, {{1, 11}, 719}, {{2, 0}, 720}, {{2, 1}, 721},
        {{2, 2}, 722}, {{2, 3}, 718}, {{2, 4}, 723},  {{2, 5}, 724},  {{2, 6}, 725},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "cell " << row.cell.group << "," << row.cell.cell);
        // Starts each row with nothing pressed, since a pressed cell can change what the next
        // click does.
        m_palette->ResetHotItem();
        Click(row.cell);
        EXPECT_EQ(Received().join(QLatin1Char(',')), Commands({row.command}));
        // Every tool has its name for the tip.
        EXPECT_FALSE(m_palette->ToolName(CDlgDrawTool::SlotOf(row.cell.group, row.cell.cell)).isEmpty());
    }
}

TEST_F(DrawToolPaletteTest, ClickSequencesFollowThePressedCell)
{
    struct Case {
        const char* name;
        std::vector<CellRef> clicks;
        std::vector<int> commands;
        CellRef pressedAfter;
    };
    // The astronomical cell works in pairs: the first click leaves it pressed, the second releases
    // it, and both send 719. A tool in between does not restart the pair, so cell 11, cell 1, cell
    // 11 sends 719, 700, 719 and ends with nothing pressed. A click on empty space keeps an
    // ordinary tool pressed and sends nothing, but counts as the second click while the
    // astronomical cell is pressed.
    const Case cases[] = {
        {"a tool once", {{0, 0}}, {699}, {0, 0}},
        {"the pressed tool again sends nothing", {{0, 0}, {0, 0}}, {699}, {0, 0}},
        {"another tool takes over", {{0, 0}, {2, 3}}, {699, 718}, {2, 3}},
        {"no cell with nothing pressed", {kEmpty}, {}, kEmpty},
        {"no cell with a tool pressed", {{0, 0}, kEmpty}, {699}, {0, 0}},
        {"astronomical cycles once stays pressed", {kAstro}, {719}, kAstro},
        {"astronomical cycles twice springs back", {kAstro, kAstro}, {719, 719}, kEmpty},
        {"a tool between the two clicks", {kAstro, {0, 1}, kAstro}, {719, 700, 719}, kEmpty},
        {"no cell counts on the pressed astronomical cell", {kAstro, kEmpty}, {719, 719}, kEmpty},
        {"delete-all each time", {kDeleteAll, kDeleteAll}, {729, 729}, kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_palette->ResetHotItem();
        // The case with a single astronomical click leaves the count odd; unless it is set back,
        // the next case would begin with a second click.
        CDlgDrawTool::SetAstroClicksForTesting(0);
        for (CellRef cell : c.clicks)
            Click(cell);
        QStringList expected;
        for (int id : c.commands)
            expected << QStringLiteral("command %1").arg(id);
        EXPECT_EQ(Received(), expected);
        EXPECT_EQ(Pressed().group, c.pressedAfter.group);
        EXPECT_EQ(Pressed().cell, c.pressedAfter.cell);
    }
}

TEST_F(DrawToolPaletteTest, AstronomicalClicksAreCountedAcrossPalettes)
{
    // A second palette with the same owner has its own pressed cell but shares the click count.
    // One click on each makes two in all, so the second palette's cell springs back although it
    // was clicked only once.
    CDlgDrawTool other(&m_owner);
    other.setAttribute(Qt::WA_DontShowOnScreen);
    other.show();
    Click(kAstro);  // the marks on
    const QPoint at = other.CellRect(kAstro.group, kAstro.cell).ToQRect().center();
    SendMouse(&other, QEvent::MouseButtonPress, at, other.mapToGlobal(at), Qt::LeftButton);
    SendMouse(&other, QEvent::MouseButtonRelease, at, other.mapToGlobal(at), Qt::NoButton);
    EXPECT_EQ(Received().join(QLatin1Char(',')), Commands({719, 719}));
    EXPECT_EQ(other.PressedIndex(), -1);  // the second click of the process switched them off
}

TEST_F(DrawToolPaletteTest, PressedCellsShowThePressedPictureUntilReleased)
{
    // The idle picture is taken before the click and serves twice: the pressed cell must differ
    // from it, and the released cell must match it exactly.
    const QImage idle = CellShot({1, 5});
    Click({1, 5});
    Received();
    EXPECT_NE(CellShot({1, 5}), idle);
    m_palette->ResetHotItem();  // the chart finished the drawing
    EXPECT_EQ(CellShot({1, 5}), idle);

    // Delete-all is pressed while the button is down and springs back on release.
    const QImage deleteIdle = CellShot(kDeleteAll);
    Press(Centre(kDeleteAll));
    // The command is already there before the release, so delete-all acts on the press.
    EXPECT_EQ(Received().join(QLatin1Char(',')), Commands({729}));
    EXPECT_NE(CellShot(kDeleteAll), deleteIdle);
    Release(Centre(kDeleteAll));
    EXPECT_EQ(CellShot(kDeleteAll), deleteIdle);
    EXPECT_EQ(Pressed().group, -1);
}

TEST_F(DrawToolPaletteTest, CloseCancelsTheToolAndHidesAtItsPlace)
{
    // Dragged by the title row first.
    const QPoint start = m_palette->pos();
    const QPoint grip(200, 10);
    // Mapped once, before the drag: after the palette has moved, the same local point would map to
    // another place on the screen. The drag of (40, 30) takes the palette from (300, 200) to (340,
    // 230).
    const QPoint global = m_palette->mapToGlobal(grip);
    SendMouse(m_palette.get(), QEvent::MouseButtonPress, grip, global, Qt::LeftButton);
    SendMouse(m_palette.get(), QEvent::MouseMove, grip + QPoint(40, 30), global + QPoint(40, 30), Qt::LeftButton);
    SendMouse(m_palette.get(), QEvent::MouseButtonRelease, grip + QPoint(40, 30), global + QPoint(40, 30),
              Qt::NoButton);
    EXPECT_EQ(m_palette->pos(), start + QPoint(40, 30));
    EXPECT_TRUE(Received().isEmpty());  // the title row is no cell

    Click({0, 3});
    // Drops the command of the tool just clicked, so that the next check sees only the 697 sent by
    // closing.
    Received();
    ClickButton(m_palette->CloseButton());
    EXPECT_EQ(Received().join(QLatin1Char(',')), Commands({697}));
    EXPECT_FALSE(m_palette->isVisible());
    EXPECT_EQ(Pressed().group, -1);
    m_palette->show();
    // Closing only hides the palette, so showing it again must bring it back where it was dragged
    // and not where it was created.
    EXPECT_EQ(m_palette->pos(), start + QPoint(40, 30));
}

TEST_F(DrawToolPaletteTest, ColourIsPostedAfterOkAndCancel)
{
    // A point inside the colour button, 10 pixels from its left edge at half height, where the
    // current colour is painted.
    const QPoint swatch(m_palette->ColourButton()->geometry().left() + 10,
                        m_palette->ColourButton()->geometry().center().y());
    m_dialogs.ok = false;
    ClickButton(m_palette->ColourButton());  // cancelled
    EXPECT_EQ(m_dialogs.colourAsked, 1);
    EXPECT_EQ(m_dialogs.colourShown, COLORREF(0xFF00FF));
    // Cancel posts too: the view is sent the colour the palette already had, here its first one.
    EXPECT_EQ(Received(), QStringList{QStringLiteral("colour 0 ff00ff")});
    EXPECT_EQ(Shot().pixelColor(swatch), platform::ToQColor(0xFF00FF));

    m_dialogs.ok = true;
    m_dialogs.colourAnswer = 0x0000FF;  // red
    ClickButton(m_palette->ColourButton());
    EXPECT_EQ(Received(), QStringList{QStringLiteral("colour 0 0000ff")});
    EXPECT_EQ(m_palette->Colour(), COLORREF(0x0000FF));
    EXPECT_EQ(Shot().pixelColor(swatch), QColor(Qt::red));
    m_dialogs.ok = false;
    ClickButton(m_palette->ColourButton());  // cancel keeps the red
    // The picker opens with the palette's current colour, so the red chosen before must be what it
    // is shown.
    EXPECT_EQ(m_dialogs.colourShown, COLORREF(0x0000FF));
    EXPECT_EQ(Received(), QStringList{QStringLiteral("colour 0 0000ff")});
}

TEST_F(DrawToolPaletteTest, NothingIsPostedWithoutAnActiveChartView)
{
    struct Case {
        const char* name;
        QObject* active;
        int type;
    };
    // The second case keeps the recording view as the active window and changes only the type. A
    // palette that looked at the window alone would post to it, and the record would not stay
    // empty.
    const Case cases[] = {{"no business window", nullptr, BusinessWindowType::Empty},
                          {"a quote list", &m_view, BusinessWindowType::QuoteList}};
    m_dialogs.colourAnswer = 0x00FF00;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame.active = c.active;
        m_frame.type = c.type;
        m_palette->ResetHotItem();
        Click({0, 2});
        EXPECT_EQ(Pressed().cell, 2);  // the cell is pressed all the same
        ClickButton(m_palette->ColourButton());
        ClickButton(m_palette->CloseButton());
        EXPECT_TRUE(Received().isEmpty());
        // The close button hid the palette; the next case needs it visible again.
        m_palette->show();
    }
}

TEST_F(DrawToolPaletteTest, SkinChangeRecoloursAndReloadsPictures)
{
    const QPoint background(50, 74);  // below the second row
    const CellRef cell{0, 5};
    // In a COLORREF blue is the high byte, so 0x201B13 is red 0x13, green 0x1B, blue 0x20.
    EXPECT_EQ(Shot().pixelColor(background), platform::ToQColor(0x201B13));
    const QImage dark = CellShot(cell);

    GetConfig()->m_nSkin = 1;
    // Reads the pictures again for the skin now set in the configuration; the way back to skin 0
    // below needs the same call.
    m_palette->LoadImages();
    const QImage light = CellShot(cell);
    EXPECT_EQ(Shot().pixelColor(background), platform::ToQColor(0xFFFFFF));
    // The cell shows the white folder's picture: an opaque pixel of its
    // normal state is there as drawn.
    const QImage file(QStringLiteral(TRADER_INSTALL_TREE "/img/white/tool-36.png"));
    ASSERT_FALSE(file.isNull());
    // Looks for the first fully opaque pixel in the top left 20 by 20 of the file. A translucent
    // one would blend with the background and match neither colour. The inner break leaves one row
    // only; the outer loop then stops because x is no longer -1.
    QPoint ink(-1, -1);
    for (int y = 0; y < 20 && ink.x() < 0; ++y)
        for (int x = 0; x < 20; ++x)
            if (file.pixelColor(x, y).alpha() == 255) {
                ink = QPoint(x, y);
                break;
            }
    ASSERT_GE(ink.x(), 0);
    // The same coordinates are used in the file and in the cell, so the picture has to be drawn
    // unscaled from the cell's top left corner.
    EXPECT_EQ(light.pixelColor(ink), file.pixelColor(ink));
    EXPECT_NE(light.pixelColor(ink), dark.pixelColor(ink));

    GetConfig()->m_nSkin = 0;
    m_palette->LoadImages();
    EXPECT_EQ(CellShot(cell), dark);
}

TEST_F(DrawToolPaletteTest, MissingPicturesLeaveCellsBlank)
{
    QTemporaryDir empty;
    platform::SetInstallDirForTesting(empty.path() + QLatin1Char('/'));
    // Loading from an empty folder must also drop the pictures loaded in SetUp, as every pixel of
    // the cell is then expected to have the background colour.
    m_palette->LoadImages();
    const QImage cell = CellShot({1, 0});
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            ASSERT_EQ(cell.pixelColor(x, y), platform::ToQColor(0x201B13)) << x << "," << y;
    Click({1, 0});  // still a working cell
    EXPECT_EQ(Received().join(QLatin1Char(',')), Commands({705}));
}

TEST_F(DrawToolPaletteTest, TipNamesTheHotCellInTheCurrentLanguage)
{
    // No button is held, so this is a hover and not a drag.
    auto move = [this](QPoint at) {
        SendMouse(m_palette.get(), QEvent::MouseMove, at, m_palette->mapToGlobal(at), Qt::NoButton);
    };
    move(Centre({1, 5}));
    EXPECT_EQ(m_palette->TipText(), QStringLiteral("甘氏线"));
    move(Centre(kEmpty));  // no cell: the tip stays
    EXPECT_EQ(m_palette->TipText(), QStringLiteral("甘氏线"));
    move(Centre({2, 3}));
    EXPECT_EQ(m_palette->TipText(), QStringLiteral("文本输入"));
    GetLangPublic()->SetLanguage(2);
    // The tip must change without another mouse move: the palette looks up the name of the cell
    // hovered last in the new language.
    m_palette->UpdateLangText();
    EXPECT_EQ(m_palette->TipText(), QStringLiteral("Text"));
    EXPECT_EQ(m_palette->ToolName(CDlgDrawTool::kDeleteAllSlot), QStringLiteral("Delete all"));
    // The language is shared by the process and TearDown does not set it back, so the test does.
    GetLangPublic()->SetLanguage(0);
}

TEST_F(DrawToolPaletteTest, ChartDialogsKeepOnePalettePerView)
{
    IndicatorChartDialogs dialogs;
    // Held by pointer so that the view can be deleted in the middle of the test.
    auto view = std::make_unique<QWidget>();
    QWidget otherView;
    EXPECT_FALSE(dialogs.HasDrawingPalette(view.get()));
    dialogs.CreateDrawingPalette(view.get());
    CDlgDrawTool* palette = dialogs.Palette(view.get());
    ASSERT_NE(palette, nullptr);
    palette->setAttribute(Qt::WA_DontShowOnScreen);
    EXPECT_EQ(palette->parent(), view.get());
    EXPECT_FALSE(palette->isVisible());  // created hidden
    dialogs.CreateDrawingPalette(view.get());
    // A second create for the same view must keep the existing palette, not replace it.
    EXPECT_EQ(dialogs.Palette(view.get()), palette);
    EXPECT_FALSE(dialogs.HasDrawingPalette(&otherView));

    dialogs.MoveDrawingPalette(view.get(), QPoint(640, 120));
    dialogs.ShowDrawingPalette(view.get(), true);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->pos(), QPoint(640, 120));
    EXPECT_EQ(palette->size(), QSize(CDlgDrawTool::kWidth, CDlgDrawTool::kHeight));

    const QPoint at = palette->CellRect(0, 4).ToQRect().center();
    SendMouse(palette, QEvent::MouseButtonPress, at, palette->mapToGlobal(at), Qt::LeftButton);
    SendMouse(palette, QEvent::MouseButtonRelease, at, palette->mapToGlobal(at), Qt::NoButton);
    EXPECT_EQ(palette->PressedIndex(), 4);
    // Through the dialogs' entry the pressed cell 4 is released, as ResetHotItem does on the
    // palette itself.
    dialogs.ResetDrawingPaletteHotItem(view.get());
    EXPECT_EQ(palette->PressedIndex(), -1);

    GetConfig()->m_nSkin = 1;
    GetLangPublic()->SetLanguage(2);
    // One call has to bring both changes over: the white background of skin 1 and the English tool
    // names.
    dialogs.ReloadDrawingPalette(view.get());
    EXPECT_EQ(palette->grab().toImage().pixelColor(50, 74), QColor(Qt::white));
    EXPECT_EQ(palette->ToolName(0), QStringLiteral("Trend line"));
    GetLangPublic()->SetLanguage(0);

    dialogs.ShowDrawingPalette(view.get(), false);
    EXPECT_FALSE(palette->isVisible());
    // The palette goes with its view; the entries answer as for no palette.
    const QWidget* gone = view.get();
    // Deleting the view deletes the palette as its child, so `palette` must not be used from here
    // on. The old address serves only to ask whether the dialogs still know a palette for it.
    view.reset();
    EXPECT_FALSE(dialogs.HasDrawingPalette(gone));
}

}  // namespace draw_tool_palette_test
