#pragma once
// Command codes of the trade and message connections. A request carries the
// code of the answer it asks for (a list request the code of its pages, an
// order request 0x1701, ...); the frame's seq names the request answered.
#include <QString>

#include <cstdint>
#include <span>

namespace protocol {

enum CommandCode : uint16_t {
    kCmdKeepAlive = 0x1009,
    kCmdSettlement = 0x100C,
    kCmdServerTime = 0x100D,
    kCmdSymbolAdd = 0x1101,
    kCmdSymbolUpdate = 0x1102,
    kCmdSymbolDelete = 0x1103,
    kCmdGroupAdd = 0x1201,
    kCmdGroupUpdate = 0x1202,
    kCmdGroupGet = 0x1204,
    kCmdGroupSymbolList = 0x1208,
    kCmdGroupTradeTimeList = 0x120C,
    kCmdGroupListVersion = 0x1218,
    kCmdMarginLevelAdd = 0x1220,
    kCmdMarginLevelUpdate = 0x1221,
    kCmdMarginLevelDelete = 0x1222,
    kCmdMarginLevelList = 0x1224,
    kCmdUserLogin = 0x1307,
    kCmdUserLogout = 0x1308,
    kCmdUserLoginInfo = 0x1309,
    kCmdUserAccountList = 0x130A,
    kCmdInitLoginInfo = 0x1314,
    kCmdUserLogout2 = 0x1315,
    kCmdUserForceLogout = 0x1316,
    kCmdAccountUpdate = 0x1402,
    kCmdAccountGet = 0x1404,
    kCmdOrderAdd = 0x1701,
    kCmdOrderUpdate = 0x1702,
    kCmdOrderDelete = 0x1703,
    kCmdOrderList = 0x1705,
    kCmdOrderSystem = 0x1708,  // only as the cmd of a simple response
    kCmdOrderCancel = 0x1709,
    kCmdDealAdd = 0x1801,
    kCmdDealUpdate = 0x1802,
    kCmdDealTodayList = 0x1807,
    kCmdPositionAdd = 0x1901,
    kCmdPositionUpdate = 0x1902,
    kCmdPositionList = 0x1905,
    kCmdPositionHistoryList = 0x1906,
    kCmdHolidayAdd = 0x1C01,
    kCmdHolidayUpdate = 0x1C02,
    kCmdHolidayGet = 0x1C04,
    kCmdHolidayList = 0x1C05,
    kCmdTradeTimeAdd = 0x1E01,
    kCmdTradeTimeUpdate = 0x1E02,
    kCmdTradeTimeDelete = 0x1E03,
    kCmdTradeTimeGet = 0x1E04,
    kCmdTradeTimeList = 0x1E05,
    kCmdCompanyGet = 0x2304,
    kCmdMarginLevelBatchUpdate = 0x3207,
    kCmdSimpleResponse = 0x4001,
    // Codes of our own, from 0x7F00.
    kCmdLoginAnswer = 0x7F00,    // answer of the trade login: LoginAnswerBlock
    kCmdMessageLogin = 0x7F01,   // message-server login and its answer
    kCmdMessagePush = 0x7F02,    // pushed notice or private message
    kCmdEcho = 0x7F03,           // message-server keep-alive and its answer
    kCmdError = 0x7F04,          // the peer's last word before it closes
};

enum class CommandDirection : uint8_t {
    kServerToClient,  // sent by the dealer only
    kClientToServer,  // sent by the terminal only
    kBoth,            // a request code that is also its answer's code
};

struct CommandInfo {
    uint16_t code;
    const char* name;  // the name the logs use
    CommandDirection direction;
};

// Every code of the table, in code order.
std::span<const CommandInfo> AllCommands();
// The entry of a code, or null for a code nobody speaks.
const CommandInfo* FindCommand(uint16_t code);
// The name of a code for log lines ("0x1234" when unknown).
QString CommandName(uint16_t code);

}  // namespace protocol
