// The grid's vertical bar keeps the style's picture of a state and draws it
// again: every state must give the pixels of a bar painted by the style,
// and a change of state a new picture.
#include "ui/grid/grid_skin_scroll_bar.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// grab() paints the widget into a pixmap even though it is never shown, so one call here is one
// paint of the bar.
QImage Picture(QScrollBar& bar)
{
    return bar.grab().toImage();
}

struct BarState {
    const char* name;
    std::function<void(QScrollBar&)> set;
};

TEST(GridSkinScrollBar, EveryStateHasTheStylesPixels)
{
    QScrollBar plain(Qt::Vertical);
    GridSkinScrollBar kept(Qt::Vertical);
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&plain), static_cast<QScrollBar*>(&kept)}) {
        // Needed for a picture to be kept at all: without its own filled background the bar paints
        // through the style, as the next test checks.
        bar->setAutoFillBackground(true);
        bar->resize(16, 1200);
        bar->setRange(0, 1960);
        bar->setPageStep(40);
    }
    // The steps add up, so their order matters: "longer list" leaves the value at 1960 while the
    // maximum grows to 5000, which moves the slider up from the end.
    const BarState states[] = {
        {"top", [](QScrollBar& b) { b.setValue(0); }},
        {"middle", [](QScrollBar& b) { b.setValue(900); }},
        {"bottom", [](QScrollBar& b) { b.setValue(1960); }},
        {"longer list", [](QScrollBar& b) { b.setRange(0, 5000); }},
        {"shorter bar", [](QScrollBar& b) { b.resize(16, 300); }},
        {"disabled", [](QScrollBar& b) { b.setEnabled(false); }},
        {"enabled again", [](QScrollBar& b) { b.setEnabled(true); }},
        {"other window colour",
         [](QScrollBar& b) {
             QPalette p = b.palette();
             p.setColor(QPalette::Window, QColor(30, 40, 50));
             p.setColor(QPalette::Button, QColor(70, 20, 20));
             b.setPalette(p);
         }},
        {"back to the top", [](QScrollBar& b) { b.setValue(0); }},
    };
    // Starts null, so the first state passes the difference check below.
    QImage before;
    for (const BarState& state : states) {
        SCOPED_TRACE(state.name);
        state.set(plain);
        state.set(kept);
        const QImage want = Picture(plain);
        // The first grab after a change has to draw the new state; the second, with nothing
        // changed between, has to repeat it from the kept picture.
        EXPECT_EQ(Picture(kept), want) << "first paint";
        EXPECT_TRUE(kept.HasKeptPicture());
        EXPECT_EQ(Picture(kept), want) << "from the kept picture";
        // Without a visible difference from the previous state, a stale picture would pass the
        // comparisons above.
        EXPECT_NE(want, before);
        before = want;
    }
}

TEST(GridSkinScrollBar, ABarWithoutItsOwnSolidBackgroundPaintsThroughTheStyle)
{
    GridSkinScrollBar bar(Qt::Vertical);
    bar.resize(16, 400);
    bar.setRange(0, 100);
    Picture(bar);
    EXPECT_FALSE(bar.HasKeptPicture());
    bar.setAutoFillBackground(true);
    Picture(bar);
    EXPECT_TRUE(bar.HasKeptPicture());
    // The switch is static, not part of this bar, so it is turned on again at the end for tests
    // that run later in the process.
    GridSkinScrollBar::SetKeptPictureForTesting(false);
    Picture(bar);
    EXPECT_FALSE(bar.HasKeptPicture());
    GridSkinScrollBar::SetKeptPictureForTesting(true);
}

}  // namespace
