#pragma once
// Product session tables: each product group's day start and end per
// weekday, in a summer and a winter table, from config/gamename*.xml (one
// file per UI language). Kept in CConfig's session members.

#include "app/config/config.h"

#include <QString>

#include <cstdint>
#include <vector>

// Group order of the files and of CConfig::m_sessions.
enum SessionGroup { SG_FX, SG_GOLD, SG_CNH, SG_USDX, SG_USOIL, SG_UKOIL, SG_GOLDX, SG_CIF, SG_HSI, SG_SSI, SG_ES, SG_YM, SG_NQ };
constexpr int kSummer = 0;
constexpr int kWinter = 1;

// Loads the file of the language type (0, 1, 2); another type loads
// nothing. The lists are emptied first, so a missing or broken file leaves
// them empty.
bool LoadProductTables(CConfig& config, int langType);
bool LoadProductTablesFromFile(CConfig& config, const QString& path);

// Copies the session list of the code's group; out is left as it was when no
// group matches.
void FindSessionList(const CConfig& config, const QString& code, std::vector<SessionRecord>& out, bool summer);

// Day start and end of the first record of the code's list for weekday;
// 3:00-3:00 in summer and 4:00-4:00 in winter without one.
void GetSummerSessionTimes(const CConfig& config, const QString& code, int weekday, int& startHour,
                           int& startMinute, int& endHour, int& endMinute);
void GetWinterSessionTimes(const CConfig& config, const QString& code, int weekday, int& startHour,
                           int& startMinute, int& endHour, int& endMinute);

// "HH:MM:SS" to three values; a text shorter than 8 characters gives 0:00:00.
void ParseSessionTime(const QString& text, uint8_t out[3]);

// Local midnight of the second Sunday of March and of the first Sunday of
// November of the local year of t (seconds since 1970).
void GetDaylightSavingPeriod(int64_t t, int64_t& start, int64_t& end);
