/*
 * Opens the combo box's real popup and clicks in two places of a row: on the glyph, which must
 * only call back, and beside it, which must select. Row positions come from the view, so the popup
 * has to be shown and the events processed before a rectangle is asked for. The callback stores
 * its arguments in a list, whose size then shows whether a click was taken for the glyph.
 */
#include "libs/controls/new_combo_box.h"
#include "tests/support/widget_click.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
struct DeleteCall {
    QWidget* owner;
    int index;
    CNewComboBox* combo;
};

void ClickViewport(QAbstractItemView* view, QPoint pos) { test_input::Click(view->viewport(), pos); }
}  // namespace

TEST(NewComboBoxTest, GlyphCallsBackWithItsIndexBesideItSelects)
{
    QWidget owner;
    owner.resize(300, 200);
    auto* combo = new CNewComboBox(&owner);
    combo->setGeometry(10, 10, 200, 24);
    combo->addItems({"alpha", "beta", "gamma"});
    std::vector<DeleteCall> calls;
    combo->SetDeleteItemCallback([&](QWidget* w, int index, CNewComboBox* c) { calls.push_back({w, index, c}); });
    owner.show();
    QCoreApplication::processEvents();

    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    const QRect second = view->visualRect(combo->model()->index(1, 0));
    ClickViewport(view, CNewComboBox::GlyphRect(second).center());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, &owner);
    EXPECT_EQ(calls[0].index, 1);
    EXPECT_EQ(calls[0].combo, combo);
    // Adding items to an empty combo box selects the first one, so 0 is the selection from before
    // the click.
    EXPECT_EQ(combo->currentIndex(), 0);  // the glyph chose nothing
    EXPECT_EQ(combo->count(), 3);        // and deleted nothing: the owner decides

    combo->showPopup();
    QCoreApplication::processEvents();
    const QRect third = view->visualRect(combo->model()->index(2, 0));
    // Ten pixels from the left edge lies beside the glyph.
    ClickViewport(view, QPoint(third.left() + 10, third.center().y()));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), "gamma");

    EXPECT_TRUE(combo->DeleteOneItem(0));
    // Two items are left by now, so index 5 is out of range and must change nothing.
    EXPECT_FALSE(combo->DeleteOneItem(5));
    EXPECT_EQ(combo->count(), 2);
}
