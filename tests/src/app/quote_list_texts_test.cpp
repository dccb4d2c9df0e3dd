// The quote list's texts and its menu 181 as the installation tree ships
// them in the three languages (zh_TW as generated at build time).
#include "libs/langtext/lang_menu.h"
#include "libs/langtext/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

QString LangDir(int lang) { return QStringLiteral(TRADER_INSTALL_TREE "/res/lang/") + LangFolderName(lang); }

TEST(QuoteListTextsTest, EveryIdTheQuoteListShowsHasATextInAllLanguages)
{
    // Module strings: column captions, column switches, cell texts, messages.
    const int moduleIds[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315,
                             317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 327, 330, 331, 332, 334, 335,
                             336, 337, 338, 339, 50128, 33634, 33640, 33642, 33677, 33678};
    // Library texts: captions, tile texts, menu items, tips, the favourites tab.
    const int libraryIds[] = {301,   310,   311,   338,   339,   7510,  40621, 40800, 40861, 46129, 46132,
                              50285, 60066, 60748, 62506, 62509, 63306, 64300, 64303, 64306, 64500};
    // Fresh tables for each language keep a text of one language from hiding a gap in the next.
    // Module and library need separate tables because some ids, such as 301 and 338, are checked
    // in both spaces.
    for (int lang = 0; lang < 3; ++lang) {
        TextTable module, library;
        // Stops at a folder that yields no texts, instead of reporting every id as missing.
        ASSERT_GT(module.LoadSpace(LangDir(lang), QStringLiteral("module")), 0);
        ASSERT_GT(library.LoadSpace(LangDir(lang), QStringLiteral("textres")), 0);
        for (int id : moduleIds)
            EXPECT_FALSE(module.Text(id).isEmpty()) << "string " << id << " in " << LangFolderName(lang).toStdString();
        for (int id : libraryIds)
            EXPECT_FALSE(library.Text(id).isEmpty()) << "text " << id << " in " << LangFolderName(lang).toStdString();
    }
}

// Collects the command ids of one menu level in menu order. Items of any other kind are skipped,
// children are not searched, and a repeated id is kept so that the caller can detect it.
std::vector<int> Commands(const std::vector<LangMenuItem>& items)
{
    std::vector<int> ids;
    for (const LangMenuItem& item : items)
        if (item.kind == LangMenuItem::Command)
            ids.push_back(item.commandId);
    return ids;
}

TEST(QuoteListTextsTest, Menu181HoldsTheListCommandsWithTheChartsWhereTheTileMenuGreysThem)
{
    const std::set<int> expected{50001, 50003, 50004, 50005, 50006, 50007, 50008,
                                 50009, 50010, 50012, 52224, 33229, 33230};
    for (int lang = 0; lang < 3; ++lang) {
        const std::string where = LangFolderName(lang).toStdString();
        TextTable module;
        ASSERT_GT(module.LoadSpace(LangDir(lang), QStringLiteral("module")), 0);
        LangMenuSet menus;
        ASSERT_GT(menus.AddFolder(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"), module), 0);
        const LangMenu* menu = menus.Find(181);
        ASSERT_NE(menu, nullptr) << where;
        ASSERT_FALSE(menu->items.empty());
        ASSERT_EQ(menu->items[0].kind, LangMenuItem::Popup) << where;
        // The commands are not direct items of menu 181 but the children of its first item, a
        // popup.
        const std::vector<LangMenuItem>& popup = menu->items[0].children;
        const std::vector<int> ids = Commands(popup);
        // The set ignores order and swallows repeats, so the size check that follows is what finds
        // a command listed twice.
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected) << where;
        EXPECT_EQ(ids.size(), expected.size()) << where << ": a command twice";
        for (const LangMenuItem& item : popup) {
            if (item.kind == LangMenuItem::Command) {
                EXPECT_FALSE(item.text.isEmpty()) << where << " " << item.commandId;
            }
        }

        // The tile menu removes 50008, 50012 and, by list, 50006 or 50007.
        for (int removedByList : {50006, 50007}) {
            // Items that are not commands go in as 0, because they take up a position too. With
            // 50008, 50012 and one of 50006 or 50007 gone, 50001 must stand at index 3 and 50003
            // at index 4, whichever of the two was removed.
            std::vector<int> left;
            for (const LangMenuItem& item : popup) {
                const int id = item.kind == LangMenuItem::Command ? item.commandId : 0;
                if (id != 50008 && id != 50012 && id != removedByList)
                    left.push_back(id);
            }
            // Guards the reads at index 3 and 4.
            ASSERT_GT(left.size(), 4u);
            EXPECT_EQ(left[3], 50001) << where;
            EXPECT_EQ(left[4], 50003) << where;
        }
    }
}

}  // namespace
