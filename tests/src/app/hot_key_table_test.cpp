/*
 * Checks the hot key table: how the default and stored tables are completed, searched, named and
 * written back as bytes. LoadHotKeys fills a list from stored bytes or, given null, from the
 * defaults, and the searches then answer with a function number, or 0 when nothing matches.
 * Display names come from two lookup functions, replaced here by fakes whose answers show the id
 * asked for.
 */
#include "app/hotkeys/hot_key_table.h"

#include <gtest/gtest.h>

namespace {

HotKeyTexts FakeTexts()
{
    // The first lookup answers with L and the second with T, so a name shows which one supplied
    // it. Id 2041 gets real words for the search by name.
    return {[](int id) { return id == 2041 ? QStringLiteral("Quit App") : QStringLiteral("L%1").arg(id); },
            [](int id) { return QStringLiteral("T%1").arg(id); }};
}

TEST(HotKeyTableTest, DefaultTableCompletedAndSearchable)
{
    HotKeyList table;
    LoadHotKeys(table, nullptr);
    ASSERT_EQ(table.size(), 42u);
    EXPECT_EQ(table.front().function, 1);
    EXPECT_EQ(table.back().function, 57);
    EXPECT_EQ(HotKeyText(table.back()), QStringLiteral("SHIFT+F8"));
    EXPECT_EQ(FindHotKey(table, QStringLiteral("F4")), 37);
    EXPECT_EQ(FindHotKey(table, QStringLiteral("3+ENTER")), 5);
    EXPECT_EQ(FindHotKey(table, QStringLiteral("ctrl+q")), 23);
    EXPECT_EQ(FindHotKey(table, QString()), 0);
    EXPECT_EQ(FindHotKey(table, QStringLiteral("CTRL+Z")), 0);

    LoadHotKeyNames(table, FakeTexts());
    // The same search takes a name as well as a key text, and ignores case in both.
    EXPECT_EQ(FindHotKey(table, QStringLiteral("quit app")), 23);
    EXPECT_EQ(HotKeyName(table[16]), QStringLiteral("T7166"));  // function 17
    EXPECT_EQ(HotKeyName(table[17]), QStringLiteral("+1T7168"));
}

TEST(HotKeyTableTest, StoredTableGetsMissingEntriesAndRoundTrips)
{
    HotKeyList stored(2);
    stored[0].function = 23;
    SetHotKeyText(stored[0], QStringLiteral("CTRL+Q"));
    stored[1].function = 99;  // damaged number: kept, named ""
    const Bytes bytes = EncodeHotKeys(stored);
    // Two records make 248 bytes, so one takes 124. The key text of the first starts at byte 44,
    // here with the C of CTRL+Q.
    ASSERT_EQ(bytes.size(), 248u);
    EXPECT_EQ(bytes[44], 'C');

    Bytes partial = bytes;
    // 248 + 100 = 348 bytes hold two whole records of 124 and a rest of 100, which is dropped.
    partial.resize(bytes.size() + 100);  // partial trailing record ignored
    HotKeyList table;
    LoadHotKeys(table, &partial);
    // The two stored entries keep their places and five missing ones are appended behind them.
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[2].function, 37);
    EXPECT_EQ(HotKeyName(table[2]), QStringLiteral("新订单"));
    EXPECT_EQ(HotKeyText(table[2]), QStringLiteral("F4"));
    EXPECT_EQ(table[4].function, 55);
    EXPECT_EQ(HotKeyName(table[4]), QString());
    EXPECT_EQ(HotKeyText(table[4]), QStringLiteral("HOME"));
    EXPECT_EQ(HotKeyFunctionName(99, FakeTexts()), QString());

    HotKeyList again;
    const Bytes saved = EncodeHotKeys(table);
    LoadHotKeys(again, &saved);
    // Equal bytes also show that loading an already completed table adds nothing more.
    EXPECT_EQ(EncodeHotKeys(again), saved);

    // Texts are cut to their fields.
    SetHotKeyName(table[0], QString(30, QLatin1Char('n')));
    EXPECT_EQ(HotKeyName(table[0]).size(), 19);
}

TEST(HotKeyTableTest, EnterKeysForTheWizard)
{
    HotKeyList table;
    LoadHotKeys(table, nullptr);
    AddHotKeyIfMissing(table, 14, QStringLiteral("33+ENTER"));
    AddHotKeyIfMissing(table, 15, QStringLiteral("CTRL+ENTER"));
    std::vector<HotKeyItem*> out;
    // The prefix 3 matches 3+ENTER as well as 33+ENTER, in table order.
    FindEnterHotKeys(table, out, QStringLiteral("3"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->function, 5);
    EXPECT_EQ(out[1]->function, 14);
    FindEnterHotKeys(table, out, QStringLiteral("CTRL"));
    // The list is cleared by each search, so the two earlier hits are gone. CTRL+ENTER is not
    // counted as an enter key.
    EXPECT_TRUE(out.empty());
    FindEnterHotKeys(table, out, QString());
    EXPECT_EQ(out.size(), 11u);
}

}  // namespace
