/*
 * Keeps the one table of command codes, with a log name and a sending direction for each, and
 * answers lookups on it. The table is built at compile time, in ascending code order, and the
 * build stops if that order is broken, because the lookup is a binary search. CommandName goes
 * through FindCommand and falls back to a hex string, so a log line gets a name even for a code
 * outside the table. Nothing here changes after compilation, so calls need no set-up, order or
 * locking.
 */
#include "libs/protocol/command_codes.h"

#include <algorithm>
#include <array>

namespace protocol {

namespace {

using D = CommandDirection;

// The array size is deduced from the entries, so a new command needs just its row, put at its
// place by numeric code. kCmdOrderSystem (0x1708) has no row, so a lookup of it finds nothing.
constexpr std::array kCommands = {
    CommandInfo{kCmdKeepAlive, "CMD_KEEP_ALIVE", D::kBoth},
    CommandInfo{kCmdSettlement, "CMD_SERVER_NOTIFY_SETTLEMENT", D::kServerToClient},
    CommandInfo{kCmdServerTime, "CMD_SERVER_GET_TIME", D::kBoth},
    CommandInfo{kCmdSymbolAdd, "CMD_SYMBOL_ADD", D::kServerToClient},
    CommandInfo{kCmdSymbolUpdate, "CMD_SYMBOL_UPDATE", D::kServerToClient},
    CommandInfo{kCmdSymbolDelete, "CMD_SYMBOL_DELETE", D::kServerToClient},
    CommandInfo{kCmdGroupAdd, "CMD_GROUP_ADD", D::kServerToClient},
    CommandInfo{kCmdGroupUpdate, "CMD_GROUP_UPDATE", D::kServerToClient},
    CommandInfo{kCmdGroupGet, "CMD_GROUP_GET", D::kServerToClient},
    CommandInfo{kCmdGroupSymbolList, "CMD_GROUP_SYMBOL_LIST", D::kBoth},
    CommandInfo{kCmdGroupTradeTimeList, "CMD_GROUP_TRADETIME_LIST", D::kBoth},
    CommandInfo{kCmdGroupListVersion, "CMD_GROUP_LIST_VERSION", D::kServerToClient},
    CommandInfo{kCmdMarginLevelAdd, "CMD_SYMBOL_MARGIN_LEVEL_ADD", D::kServerToClient},
    CommandInfo{kCmdMarginLevelUpdate, "CMD_SYMBOL_MARGIN_LEVEL_UPDATE", D::kServerToClient},
    CommandInfo{kCmdMarginLevelDelete, "CMD_SYMBOL_MARGIN_LEVEL_DELETE", D::kServerToClient},
    CommandInfo{kCmdMarginLevelList, "CMD_SYMBOL_MARGIN_LEVEL_LIST", D::kBoth},
    CommandInfo{kCmdUserLogin, "CMD_USER_LOGIN", D::kClientToServer},
    CommandInfo{kCmdUserLogout, "CMD_USER_LOGOUT", D::kServerToClient},
    CommandInfo{kCmdUserLoginInfo, "CMD_USER_LOGIN_INFO", D::kServerToClient},
    CommandInfo{kCmdUserAccountList, "CMD_USER_ACCOUNT_LIST", D::kServerToClient},
    CommandInfo{kCmdInitLoginInfo, "CMD_USER_INIT_LOGIN_INFO", D::kClientToServer},
    CommandInfo{kCmdUserLogout2, "CMD_USER_LOGOUT2", D::kBoth},
    CommandInfo{kCmdUserForceLogout, "CMD_USER_FORCE_LOGOUT", D::kServerToClient},
    CommandInfo{kCmdAccountUpdate, "CMD_ACCOUNT_UPDATE", D::kServerToClient},
    CommandInfo{kCmdAccountGet, "CMD_ACCOUNT_GET", D::kServerToClient},
    CommandInfo{kCmdOrderAdd, "CMD_ORDER_ADD", D::kBoth},
    CommandInfo{kCmdOrderUpdate, "CMD_ORDER_UPDATE", D::kBoth},
    CommandInfo{kCmdOrderDelete, "CMD_ORDER_DELETE", D::kServerToClient},
    CommandInfo{kCmdOrderList, "CMD_ORDER_LIST", D::kBoth},
    CommandInfo{kCmdOrderCancel, "CMD_ORDER_CANCEL", D::kBoth},
    CommandInfo{kCmdDealAdd, "CMD_DEAL_ADD", D::kServerToClient},
    CommandInfo{kCmdDealUpdate, "CMD_DEAL_UPDATE", D::kServerToClient},
    CommandInfo{kCmdDealTodayList, "CMD_DEAL_TODAY_LIST", D::kBoth},
    CommandInfo{kCmdPositionAdd, "CMD_POSITION_ADD", D::kServerToClient},
    CommandInfo{kCmdPositionUpdate, "CMD_POSITION_UPDATE", D::kBoth},
    CommandInfo{kCmdPositionList, "CMD_POSITION_LIST", D::kBoth},
    CommandInfo{kCmdPositionHistoryList, "CMD_POSITION_HISTORY_LIST", D::kServerToClient},
    CommandInfo{kCmdHolidayAdd, "CMD_HOLIDAY_ADD", D::kServerToClient},
    CommandInfo{kCmdHolidayUpdate, "CMD_HOLIDAY_UPDATE", D::kServerToClient},
    CommandInfo{kCmdHolidayGet, "CMD_HOLIDAY_GET", D::kServerToClient},
    CommandInfo{kCmdHolidayList, "CMD_HOLIDAY_LIST", D::kServerToClient},
    CommandInfo{kCmdTradeTimeAdd, "CMD_TRADETIME_ADD", D::kServerToClient},
    CommandInfo{kCmdTradeTimeUpdate, "CMD_TRADETIME_UPDATE", D::kServerToClient},
    CommandInfo{kCmdTradeTimeDelete, "CMD_TRADETIME_DELETE", D::kServerToClient},
    CommandInfo{kCmdTradeTimeGet, "CMD_TRADETIME_GET", D::kServerToClient},
    CommandInfo{kCmdTradeTimeList, "CMD_TRADETIME_LIST", D::kServerToClient},
    CommandInfo{kCmdCompanyGet, "CMD_COMPANY_GET", D::kServerToClient},
    CommandInfo{kCmdMarginLevelBatchUpdate, "CMD_SYMBOL_MARGIN_LEVEL_BATCH_UPDATE", D::kBoth},
    CommandInfo{kCmdSimpleResponse, "SimpleResponse", D::kServerToClient},
    CommandInfo{kCmdLoginAnswer, "CMD_LOGIN_ANSWER", D::kServerToClient},
    CommandInfo{kCmdMessageLogin, "CMD_MESSAGE_LOGIN", D::kBoth},
    CommandInfo{kCmdMessagePush, "CMD_MESSAGE_PUSH", D::kServerToClient},
    CommandInfo{kCmdEcho, "CMD_ECHO", D::kBoth},
    CommandInfo{kCmdError, "CMD_ERROR", D::kBoth},
};

// A row out of order would make the binary search miss codes that are present. Equal neighbours
// pass this check; the search would then return the first of them.
static_assert(std::is_sorted(kCommands.begin(), kCommands.end(),
                             [](const CommandInfo& a, const CommandInfo& b) { return a.code < b.code; }));

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const CommandInfo> AllCommands()
{
    return kCommands;
}

// The pointer leads into the static table: it never dangles and must not be freed. Callers have to
// test for null before reading it.
const CommandInfo* FindCommand(uint16_t code)
{
    // Finds the first row whose code is not below the one asked for, which may be a different code
    // or the end.
    const auto it = std::lower_bound(kCommands.begin(), kCommands.end(), code,
                                     [](const CommandInfo& c, uint16_t v) { return c.code < v; });
    // The end test must come first, since end cannot be dereferenced. 0x1708 stops at the 0x1709
    // row, fails the comparison and gives null; 0xFFFF runs to the end and gives null too.
    return it != kCommands.end() && it->code == code ? &*it : nullptr;
}

QString CommandName(uint16_t code)
{
    if (const CommandInfo* info = FindCommand(code))
        return QString::fromLatin1(info->name);
    // Pads to four hex digits with zeros, in lower case: 0x1C03 becomes "0x1c03" and 10 becomes
    // "0x000a".
    return QStringLiteral("0x%1").arg(code, 4, 16, QLatin1Char('0'));
}

}  // namespace protocol
