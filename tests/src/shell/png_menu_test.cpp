// The owner-drawn menu: insertion by position only, copying a menu with
// nested sub-menus, the item sizes and the drawn look.
#include "shell/png_menu.h"

#include <QAction>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Inserting is refused unless MF_BYPOSITION is given, and an accepted item is put in front of
// whatever stands at its position.
TEST(PngMenuTest, AppendWithoutByPositionIsRefusedAndAddsNothing)
{
    CPngMenu menu;
    EXPECT_FALSE(menu.AppendItem(0, 0, 5, QStringLiteral("x")));
    // MF_SEPARATOR does not stand in for MF_BYPOSITION, so this call is refused as well. Both the
    // records and the QAction list must then still be empty.
    EXPECT_FALSE(menu.AppendItem(0, CPngMenu::MF_SEPARATOR, 0, QString()));
    EXPECT_EQ(menu.ItemCount(), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
    // By position: in front of the first, the records follow the menu's order.
    ASSERT_TRUE(menu.AppendItem(0, CPngMenu::MF_BYPOSITION, 2, QStringLiteral("second")));
    // Position 0 is used again, so this item pushes "second" back: the order is id 1, id 2,
    // although id 2 was added first.
    ASSERT_TRUE(menu.AppendItem(0, CPngMenu::MF_BYPOSITION, 1, QStringLiteral("first")));
    ASSERT_EQ(menu.ItemCount(), 2);
    EXPECT_EQ(menu.Item(0)->id, 1);
    // CommandOf and ItemOf start from the QAction, which shows that each action leads to its own
    // record and not merely that both lists have two entries.
    EXPECT_EQ(CPngMenu::CommandOf(menu.actions().at(0)), 1);
    EXPECT_EQ(menu.ItemOf(menu.actions().at(1))->text, QStringLiteral("second"));
}

TEST(PngMenuTest, LoadMenuCopiesNestedSubMenusOwnerDrawn)
{
    // The source is a plain QMenu three levels deep. Its command ids travel in QAction::data(),
    // which is where the copy has to pick them up.
    QMenu source;
    source.addAction(QStringLiteral("open"))->setData(11);
    source.addSeparator();
    QMenu* sub = source.addMenu(QStringLiteral("more"));
    sub->addAction(QStringLiteral("a"))->setData(21);
    QMenu* nested = sub->addMenu(QStringLiteral("deeper"));
    QAction* off = nested->addAction(QStringLiteral("off"));
    off->setData(31);
    off->setEnabled(false);

    CPngMenu menu;
    // An item is there before the load. LoadMenu replaces it: appending would give a count of 4,
    // not 3.
    menu.AppendItem(0, CPngMenu::MF_BYPOSITION, 99, QStringLiteral("old"));
    ASSERT_TRUE(menu.LoadMenu(&source));
    ASSERT_EQ(menu.ItemCount(), 3) << "the old item went first";
    EXPECT_EQ(menu.Item(0)->kind, tagPNGMENUITEM::Command);
    EXPECT_EQ(menu.Item(0)->id, 11);
    EXPECT_EQ(menu.Item(1)->kind, tagPNGMENUITEM::Separator);
    ASSERT_EQ(menu.Item(2)->kind, tagPNGMENUITEM::Popup);
    CPngMenu* copied = menu.Item(2)->submenu;
    ASSERT_NE(copied, nullptr);
    // The record and the QAction must name the same sub-menu, or the one that opens would not be
    // the one the records describe.
    EXPECT_EQ(menu.actions().at(2)->menu(), copied);
    ASSERT_EQ(copied->ItemCount(), 2);
    CPngMenu* deeper = copied->Item(1)->submenu;
    ASSERT_NE(deeper, nullptr) << "the nested sub-menu is owner-drawn too";
    ASSERT_EQ(deeper->ItemCount(), 1);
    EXPECT_EQ(deeper->Item(0)->id, 31);
    // The disabled state has to survive the copy through two levels of nesting.
    EXPECT_FALSE(deeper->actions().at(0)->isEnabled());

    menu.DestroyItems();
    EXPECT_EQ(menu.ItemCount(), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST(PngMenuTest, SeparatorMeasuresSixteenByTwoAndItemsTheOwnersSizeAndDrawTheIconColumn)
{
    CPngMenu menu;
    menu.SetItemSize(QSize(140, 36));
    menu.AppendItem(0, CPngMenu::MF_BYPOSITION, 1, QStringLiteral("one"));
    menu.AppendItem(1, CPngMenu::MF_BYPOSITION | CPngMenu::MF_SEPARATOR, 0, QString());
    menu.AppendItem(2, CPngMenu::MF_BYPOSITION | CPngMenu::MF_GRAYED, 2, QStringLiteral("two"));
    EXPECT_EQ(menu.MeasureItem(*menu.Item(1)), QSize(16, 2));
    EXPECT_EQ(menu.MeasureItem(*menu.Item(0)), QSize(140, 36));
    menu.ensurePolished();
    // The measured sizes must also reach QMenu's own layout. For the separator only the height is
    // compared, because QMenu lays out a column at the width of its widest item.
    EXPECT_EQ(menu.actionGeometry(menu.actions().at(1)).height(), 2);
    EXPECT_EQ(menu.actionGeometry(menu.actions().at(0)).size(), QSize(140, 36));

    // Action rectangles are in menu coordinates, so they can be used directly as pixel positions
    // in the grabbed picture.
    const QImage picture = menu.grab().toImage();
    const QRect first = menu.actionGeometry(menu.actions().at(0));
    const QRect third = menu.actionGeometry(menu.actions().at(2));
    EXPECT_EQ(picture.pixelColor(first.left() + 20, first.top() + 3), QColor(0xE6, 0xE6, 0xE6)) << "icon column";
    EXPECT_EQ(picture.pixelColor(first.left() + 100, first.top() + 3), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(third.left() + 20, third.top() + 3), QColor(Qt::white)) << "disabled: no column";
    // The grab above has to come first: the 0 is a result of drawing the disabled row, while the
    // enabled row keeps its 1.
    EXPECT_EQ(menu.Item(2)->enabled, 0) << "cleared once drawn disabled";
    EXPECT_EQ(menu.Item(0)->enabled, 1);
}

}  // namespace
