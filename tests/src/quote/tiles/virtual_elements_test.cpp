// Windowless elements: nested coordinates, embedded boxes that follow their
// tile, the skin button's picture and mouse rules, and the tip window.
#include "tile_host_fixture.h"

#include "tests/support/wait_for.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using tiles_test::RecordingTile;
using tiles_test::TileHostFixture;

namespace {

TEST(VirtualElements, NestedCoordinatesAddEveryAncestorsCorner)
{
    CVirtualWndBase outer, inner, leaf;
    outer.Create(nullptr, 100, 100, nullptr);
    inner.Create(nullptr, 50, 50, &outer);
    leaf.Create(nullptr, 10, 10, &inner);
    outer.SetRect(paint::Rect(100, 200, 300, 400));
    EXPECT_EQ(outer.AddChild(&inner, paint::Rect(10, 20, 60, 70)), 1);
    EXPECT_EQ(outer.AddChild(&inner, paint::Rect(0, 0, 1, 1)), 0);  // already a child
    EXPECT_EQ(outer.AddChild(nullptr, paint::Rect()), 0);
    inner.AddChild(&leaf, paint::Rect(5, 5, 15, 15));
    // Each corner is added on the way up: x is 1 + 5 + 10 + 100 = 116 and y is 2 + 5 + 20 + 200 =
    // 227. The outer element's own corner counts although it has no parent.
    EXPECT_EQ(leaf.LocalToHost(QPoint(1, 2)), QPoint(116, 227));
    EXPECT_EQ(leaf.HostToLocal(QPoint(116, 227)), QPoint(1, 2));
    EXPECT_EQ(leaf.LocalRectToHost(paint::Rect(0, 0, 10, 10)), paint::Rect(115, 225, 125, 235));

    outer.Show(1, 1);
    EXPECT_EQ(leaf.IsVisibleInTree(), 1);
    inner.Show(0, 1);
    EXPECT_EQ(leaf.IsVisibleInTree(), 0);  // the leaf's own flag went with it
    leaf.Show(1, 1);
    EXPECT_EQ(leaf.IsVisibleInTree(), 0);  // an ancestor is hidden
    EXPECT_EQ(outer.Show(0, 1), 1);        // the previous flag
}

TEST(VirtualElements, ChildrenGetMovesInTheirOwnCoordinatesAndOneHoverAtATime)
{
    TileHostFixture f(1, {850, 600});
    RecordingTile& tile = *f.tiles[0];
    const paint::Rect b = RecordingTile::kButton;
    tile.OnMouseMove(b.left + 5, b.top + 5);
    EXPECT_TRUE(tile.button.IsHover());
    tile.OnMouseMove(1, 1);  // off the button: it leaves
    EXPECT_FALSE(tile.button.IsHover());
    tile.OnMouseMove(b.left + 5, b.top + 5);
    tile.OnMouseLeave();
    EXPECT_FALSE(tile.button.IsHover());
}

// Forty tiles with a combo box in tile 0, which is in view, and one in tile 20, which is not. The
// boxes are children of the host, while the tile only keeps a record of each; the shown mark in
// that record is what allows the host to show the box.
struct BoxFixture : TileHostFixture {
    BoxFixture() : TileHostFixture(40, {850, 600}, 40)
    {
        for (int i : {0, 20}) {
            boxes[i ? 1 : 0] = new QComboBox(&host);
            boxes[i ? 1 : 0]->setEditable(true);
            boxes[i ? 1 : 0]->hide();
            tiles[i]->AddEmbeddedWindow(boxes[i ? 1 : 0], kBoxRect);
            tiles[i]->FindEmbeddedWindow(boxes[i ? 1 : 0])->shown = 1;
        }
        Place();
    }
    void Place()
    {
        host.repaint();  // the host places the boxes after painting
        QCoreApplication::processEvents();
    }
    static constexpr paint::Rect kBoxRect{144, 2, 196, 24};
    QComboBox* boxes[2] = {};
};

TEST(VirtualElements, AnEmbeddedBoxFollowsItsTileAndStaysHiddenUntilPlaced)
{
    BoxFixture f;
    QComboBox* box = f.boxes[0];
    ASSERT_TRUE(box->isVisible());
    // Tile 0 starts at (6, 6), so the box's corner (144, 2) lands on (150, 8); its size is 196 -
    // 144 = 52 by 24 - 2 = 22.
    EXPECT_EQ(box->geometry(), QRect(150, 8, 52, 22));
    EXPECT_EQ(f.tiles[0]->IsOnBareSurface(150, 10), 0);
    EXPECT_EQ(f.tiles[0]->IsOnBareSurface(150, 110), 1);

    // Hiding the tile takes its box away at once. Showing it again, here with 5 as the flag,
    // leaves the box hidden until the host next paints and places it.
    f.tiles[0]->Show(0, 1);
    EXPECT_FALSE(box->isVisible());
    f.tiles[0]->Show(5, 0);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(f.tiles[0]->IsVisible());
    f.Place();
    EXPECT_TRUE(box->isVisible());

    // A record not marked shown keeps its box hidden whatever the tile does.
    f.tiles[0]->FindEmbeddedWindow(box)->shown = 0;
    f.Place();
    EXPECT_FALSE(box->isVisible());
}

TEST(VirtualElements, BoxesOutOfViewOrUnderTheBarAreHidden)
{
    // Tiles stand 136 apart downwards from y 6 with four to a row, so tile 20 opens the sixth row
    // at 6 + 5 * 136 = 686, past the height of 600. Three rows of scrolling move the products on
    // by 12, which is how child 20 comes to show product 32.
    BoxFixture f;
    EXPECT_FALSE(f.boxes[1]->isVisible());  // tile 20 lies below the client area
    f.host.OnVScroll(SB_THUMBTRACK, 3 * 136);
    f.Place();
    // Scrolled: child 20 shows product 32, still out of view; child 0 stays on top.
    EXPECT_FALSE(f.boxes[1]->isVisible());
    EXPECT_TRUE(f.boxes[0]->isVisible());

    // A box entirely under the bar.
    auto* edge = new QComboBox(&f.host);
    f.tiles[3]->AddEmbeddedWindow(edge, paint::Rect(216, 10, 230, 30));  // host x 834..848
    f.tiles[3]->FindEmbeddedWindow(edge)->shown = 1;
    f.Place();
    ASSERT_TRUE(f.host.IsScrollBarShown());
    EXPECT_FALSE(edge->isVisible());
    // Local x 180 is host x 798, so the box now starts left of the bar. PlaceEmbeddedWindow shows
    // it directly, without another paint.
    f.tiles[3]->PlaceEmbeddedWindow(edge, paint::Rect(180, 10, 230, 30));  // partly visible
    EXPECT_TRUE(edge->isVisible());
}

TEST(VirtualElements, ABoxHiddenByAShrinkReturnsWhenTheHostGrowsBack)
{
    BoxFixture f;
    auto* box = new QComboBox(&f.host);
    f.tiles[4]->AddEmbeddedWindow(box, BoxFixture::kBoxRect);  // host y 144..166
    f.tiles[4]->FindEmbeddedWindow(box)->shown = 1;
    f.Place();
    ASSERT_TRUE(box->isVisible());
    // At a height of 140 the box, which begins at y 144, is wholly outside. Its place in the tile
    // is the same after both resizes, so acting only on a changed position would leave it hidden
    // afterwards.
    f.host.resize(850, 140);
    f.Place();
    EXPECT_FALSE(box->isVisible());
    f.host.resize(850, 600);
    f.Place();
    EXPECT_TRUE(box->isVisible());  // in place already, and shown again
}

TEST(VirtualElements, ABoxDeletedElsewhereIsSkipped)
{
    BoxFixture f;
    delete f.boxes[0];
    // Hiding, showing, placing and the lots refresh all deal with embedded boxes, so each is run
    // after the deletion. The point (150, 10), covered while the box lived, must then count as
    // bare surface.
    f.tiles[0]->Show(0, 1);
    f.tiles[0]->Show(1, 1);
    f.Place();
    f.host.RefreshLotsBoxes();
    EXPECT_EQ(f.tiles[0]->FindEmbeddedWindow(f.boxes[0]), nullptr);
    EXPECT_EQ(f.tiles[0]->IsOnBareSurface(150, 10), 1);
}

TEST(VirtualElements, TheLotsTimerSelectsTheShownBoxesText)
{
    TileHostTimings quick;
    quick.lotsRefreshMs = 10;
    TileHostFixture f(4, {850, 600}, 4, quick);
    auto* box = new QComboBox(&f.host);
    box->setEditable(true);
    box->setEditText(QStringLiteral("0.01"));
    f.tiles[0]->AddEmbeddedWindow(box, BoxFixture::kBoxRect);
    f.tiles[0]->FindEmbeddedWindow(box)->shown = 1;
    // Starts with nothing selected, so the text found selected below can only come from the lots
    // refresh.
    box->lineEdit()->deselect();
    f.host.RecalcLayout();
    // The 10 ms timer may fire late on a loaded machine.
    EXPECT_TRUE(WaitFor([&] { return box->lineEdit()->selectedText() == QStringLiteral("0.01"); }, 3000))
        << qPrintable(box->lineEdit()->selectedText());
}

// Paints a button alone into an image over a known background.
QImage PaintButton(CVirtualSkinButton& button, int w, int h)
{
    // The tests give the image the button's size and put the button at (0, 0), so element and
    // image coordinates agree. White lets keyed-out pixels be told from drawn ones.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    paint::Dc dc(&image);
    button.OnDraw(&dc);
    return image;
}

// A COLORREF holds blue in its high colour byte and red in its low one, the reverse of QRgb, so
// pure red compares as 0x0000FF and pure blue as 0xFF0000.
COLORREF At(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

TEST(VirtualSkinButton, WithoutAStripItFillsAndFramesByState)
{
    CVirtualSkinButton button;
    button.Create(paint::Rect(0, 0, 40, 20), nullptr, nullptr, 7, nullptr);
    QImage img = PaintButton(button, 40, 20);
    EXPECT_EQ(At(img, 20, 10), 0x3C3C3Cu);
    EXPECT_EQ(At(img, 0, 0), 0x9F9F9Fu);
    button.Enable(0);
    img = PaintButton(button, 40, 20);
    EXPECT_EQ(At(img, 20, 10), 0xF7F3F7u);
    EXPECT_EQ(At(img, 39, 19), 0xCECBCEu);
}

TEST(VirtualSkinButton, SlicesKeepTheirEndsAndStretchTheMiddleColumn)
{
    // Columns: 0-3 red, 4 green, 5-15 magenta (keyed), 16-19 blue; four equal rows.
    QImage strip(20, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            strip.setPixel(x, y, x < 4 ? qRgb(255, 0, 0) : x == 4 ? qRgb(0, 255, 0) : x < 16 ? qRgb(255, 0, 255)
                                                                                          : qRgb(0, 0, 255));
    CVirtualSkinButton button;
    button.Create(paint::Rect(0, 0, 60, 10), nullptr, nullptr, 1, nullptr);
    // Four columns at each end are copied as they are. The 52 between them, x 4 to 55, repeat
    // strip column 4, so the magenta columns are not drawn.
    button.SetBitmap(&strip, 4, 4);
    EXPECT_EQ(button.StateHeight(), 10);
    const QImage img = PaintButton(button, 60, 10);
    EXPECT_EQ(At(img, 2, 5), 0x0000FFu);   // red
    EXPECT_EQ(At(img, 30, 5), 0x00FF00u);  // the stretched column
    EXPECT_EQ(At(img, 58, 5), 0xFF0000u);  // blue

    CVirtualSkinButton whole;
    whole.Create(paint::Rect(0, 0, 20, 10), nullptr, nullptr, 1, nullptr);
    // With no end slices the 20 by 10 row is drawn whole, and x 10 falls in the magenta columns 5
    // to 15.
    whole.SetBitmap(&strip, 0, 0);
    const QImage plain = PaintButton(whole, 20, 10);
    EXPECT_EQ(At(plain, 10, 5), 0xFFFFFFu);  // magenta keyed out: the background shows
}

struct Clicks : ISkinBtnEventHandler {
    void OnClick(int id) override { clicks.push_back(id); }
    void OnDblClick(int id) override { doubles.push_back(id); }
    std::vector<int> clicks, doubles;
};

TEST(VirtualSkinButton, TheRegionDecidesWhereItReacts)
{
    Clicks owner;
    CVirtualSkinButton button;
    button.Create(paint::Rect(0, 0, 94, 62), nullptr, nullptr, 2, &owner);
    button.SetBitmap(&tiles_test::ButtonStrip(), 0, 0);

    button.OnMouseMove(10, 10);
    EXPECT_FALSE(button.IsHover());  // no region: never hovered

    // The region covers 50 of the button's 94 columns. A press at x 70 is inside the rectangle but
    // outside the region, so it must be ignored.
    button.SetRegion(QRegion(0, 0, 50, 62));
    button.OnLButtonDown(70, 10);  // outside the region
    EXPECT_FALSE(button.IsPressed());
    button.OnMouseMove(10, 10);
    EXPECT_TRUE(button.IsHover());
    button.OnLButtonDown(10, 10);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.StateRow(), 2);
    // The click is reported with the button's id, here 2, once press and release have both fallen
    // inside the region.
    button.OnLButtonUp(10, 10);
    EXPECT_EQ(owner.clicks, std::vector<int>{2});
    button.OnLButtonDblClk(10, 10);
    EXPECT_EQ(owner.doubles, std::vector<int>{2});
    button.OnMouseMove(70, 10);  // out of the region: as a leave
    EXPECT_FALSE(button.IsHover());
    EXPECT_EQ(button.StateRow(), 0);
}

TEST(TileTips, ShowsTheTextAndHidesItselfAfterTheDelay)
{
    TileHostTimings quick;
    quick.tipHideMs = 30;
    TileHostFixture f(1, {850, 600}, 1, quick);
    f.host.ShowTip(1, QStringLiteral("hint"), QRect(10, 20, 60, 20));
    EXPECT_TRUE(f.host.Tips()->isVisible());
    EXPECT_EQ(f.host.Tips()->geometry(), QRect(10, 20, 60, 20));
    EXPECT_EQ(f.host.Tips()->Text(), QStringLiteral("hint"));
    EXPECT_EQ(PixelOf(*f.host.Tips(), 1, 1), 0xA0D8E7u);
    QTest::qWait(100);
    EXPECT_FALSE(f.host.Tips()->isVisible());
    f.host.ShowTip(1, QStringLiteral("again"), QRect(10, 20, 60, 20));
    f.host.ShowTip(0, QString(), QRect(10, 20, 60, 20));
    EXPECT_FALSE(f.host.Tips()->isVisible());
    EXPECT_EQ(CDlgTips().size(), QSize(215, 88));
}

}  // namespace
