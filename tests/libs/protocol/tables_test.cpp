/*
 * Checks the two static lookup tables, one for commands and one for result codes. The command test
 * looks up a fixed list of codes and then walks the whole table for range; the result test walks
 * its table and looks each entry up again. Both also try codes that must be absent.
 */
#include "libs/protocol/command_codes.h"
#include "libs/protocol/result_codes.h"

#include <gtest/gtest.h>

#include <set>

using namespace protocol;

TEST(CommandTable, HoldsEveryCommandTheTerminalDispatches)
{
    const uint16_t dispatched[] = {
        0x1009, 0x100C, 0x100D, 0x1101, 0x1102, 0x1103, 0x1201, 0x1202, 0x1204, 0x1208, 0x120C, 0x1218,
        0x1220, 0x1221, 0x1222, 0x1224, 0x1308, 0x1309, 0x130A, 0x1315, 0x1316, 0x1402, 0x1404, 0x1701,
        0x1702, 0x1703, 0x1705, 0x1709, 0x1801, 0x1802, 0x1807, 0x1901, 0x1902, 0x1905, 0x1906, 0x1C01,
        0x1C02, 0x1C04, 0x1C05, 0x1E01, 0x1E02, 0x1E03, 0x1E04, 0x1E05, 0x2304, 0x3207, 0x4001};
    // Guards the list itself: a code lost while editing stops the build instead of quietly going
    // untested.
    static_assert(std::size(dispatched) == 47);
    for (uint16_t code : dispatched) {
        const CommandInfo* info = FindCommand(code);
        ASSERT_NE(info, nullptr) << std::hex << code;
        // The terminal receives these, so an entry marked as sent by the client alone would be
        // wrong.
        EXPECT_NE(info->direction, CommandDirection::kClientToServer) << std::hex << code;
    }
    for (const CommandInfo& info : AllCommands()) {
        if (info.code >= 0x7F00) {
            EXPECT_LE(info.code, 0x7FFF);
        }
    }
    EXPECT_EQ(FindCommand(0x1708), nullptr);
    EXPECT_EQ(CommandName(0x1316), QStringLiteral("CMD_USER_FORCE_LOGOUT"));
    // A code without an entry is named by its four hex digits, leading zeros included.
    EXPECT_EQ(CommandName(0x0042), QStringLiteral("0x0042"));
}

TEST(ResultTable, CodesHaveTextsAndStayInsideTheTerminalsNumbering)
{
    std::set<int32_t> seen;
    for (const ResultCodeInfo& info : AllResultCodes()) {
        // insert() reports false for a code already seen, so duplicates fail here.
        EXPECT_TRUE(seen.insert(info.code).second) << info.code;
        // 1..100 have texts in the terminal; 101..109 are the terminal's own.
        EXPECT_TRUE(info.code >= 0 && info.code <= 100) << info.code;
        for (const char* text : {info.textSimplified, info.textTraditional, info.textEnglish})
            EXPECT_FALSE(QString::fromUtf8(text).trimmed().isEmpty()) << info.code;
        // Compares addresses, not contents: the lookup must return the very entry of the table,
        // which requires AllResultCodes() to refer to the stored table and not to a copy.
        EXPECT_EQ(FindResultCode(info.code), &info);
    }
    EXPECT_EQ(FindResultCode(101), nullptr);
}
