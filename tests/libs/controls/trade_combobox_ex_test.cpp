// The skinned drop-down list: what reaches the owner's handler (the user's
// choice, never a selection set by code), the selection's bounds, sorting,
// and the closed list.
#include "libs/controls/trade_combobox_ex.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TradeComboboxExTest, OnlyTheUsersChoiceReachesTheHandler)
{
    CTradeComboboxEx list;
    for (const char* text : {"GMT-1", "GMT+0", "GMT+1"})
        list.AddString(QString::fromLatin1(text));
    std::vector<int> chosen;
    list.SetSelChangeHandler([&](int index) { chosen.push_back(index); });

    // The rows run in order on one list and build on each other: -1 clears the selection, so the
    // refused 3 and -2 must leave it at -1. With three items the accepted indexes are -1 to 2.
    const struct {
        int index;
        bool accepted;
        int selected;
    } cases[] = {{2, true, 2}, {-1, true, -1}, {3, false, -1}, {-2, false, -1}, {0, true, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.SetCurSel(c.index), c.accepted) << c.index;
        EXPECT_EQ(list.GetCurSel(), c.selected) << c.index;
    }
    EXPECT_TRUE(chosen.empty()) << "a selection made by code is not the user's";

    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so emitting
    // it stands in for a click.
    emit list.activated(1);
    EXPECT_EQ(chosen, std::vector<int>{1});
}

TEST(TradeComboboxExTest, AutoSortKeepsTextOrderAndAClosedListNeverOpens)
{
    CTradeComboboxEx sorted;
    // Sorting is switched on before the first AddString, so each text has to find its place as it
    // is added.
    sorted.SetAutoSort(1);
    for (const char* text : {"c", "a", "b"})
        sorted.AddString(QString::fromLatin1(text));
    CTradeComboboxEx plain;
    for (const char* text : {"c", "a", "b"})
        plain.AddString(QString::fromLatin1(text));
    auto texts = [](const CTradeComboboxEx& list) {
        QStringList out;
        for (int i = 0; i < list.GetCount(); ++i)
            out << list.itemText(i);
        return out;
    };
    EXPECT_EQ(texts(sorted), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(texts(plain), (QStringList{"c", "a", "b"}));

    // Lets the widget count as shown without appearing on the screen; the popup's visibility can
    // still be asked.
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.show();
    plain.SetDropDown(0);
    plain.showPopup();
    QCoreApplication::processEvents();
    EXPECT_FALSE(plain.view()->isVisible());
    plain.SetDropDown(1);
    plain.showPopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(plain.view()->isVisible());
    plain.hidePopup();
}

TEST(TradeComboboxExTest, InsertAtAnIndexKeepsItsPlaceAndItsData)
{
    CTradeComboboxEx list;
    list.SetAutoSort(1);
    list.AddString(QStringLiteral("b"));
    // An explicit index wins over the sorting: "z" goes before "b", and index 9 becomes 2, giving
    // z, b, a.
    EXPECT_EQ(list.InsertString(0, QStringLiteral("z")), 0);
    EXPECT_EQ(list.InsertString(9, QStringLiteral("a")), 2);  // past the end appends
    EXPECT_TRUE(list.SetItemData(0, 71));
    EXPECT_FALSE(list.SetItemData(3, 1));
    EXPECT_EQ(list.GetItemData(0), 71);
    EXPECT_EQ(list.GetItemData(1), -1);  // none set
    // -1 answers both for an item without data and for an index past the end, so a caller can't
    // tell the two apart.
    EXPECT_EQ(list.GetItemData(5), -1);
    EXPECT_EQ(list.itemText(0), QStringLiteral("z"));
}

}  // namespace
