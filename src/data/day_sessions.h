#pragma once
// A product's trading day as sessions of one-minute slots: which sessions a
// day has, whether a time lies in one, and the slot index of a time.
//
// Times of day are UTC clock times of time + the data time shift. A session
// whose end is not after its begin runs past midnight; begin equal to end is
// a full 24-hour day. Session bytes outside 0-23 h / 0-59 min make every
// calculation give false, 0 or -1.

#include <cstdint>

struct DaySession {
    uint8_t beginMinute = 0;
    uint8_t beginHour = 0;
    uint8_t endMinute = 0;
    uint8_t endHour = 0;
};

struct DaySessions {
    static constexpr int kMaxSessions = 4;
    int digits = 0;
    int count = 0;
    DaySession sessions[kMaxSessions];
};

// Before this time (2011-07-17 00:00 minus eight hours, UTC) a product's day
// runs from its session record's opening time, 24 hours, with 2 digits.
constexpr int64_t kOldSessionRuleLimit = 1310832000;

bool IsValidSession(const DaySession& s);
bool SessionRunsPastMidnight(const DaySession& s);
// Length in minutes plus 1 (a full day gives 1441); 0 for a bad session.
int GetSessionMinuteCount(const DaySession& s);
// begin <= time of day <= end; false for time 0 and a bad session.
bool IsInSession(int64_t time, const DaySession& s);

// Over the sessions CData gives for ruleTime (GetData()).
bool IsOutsideSessions(int32_t codeId, int64_t time, int64_t ruleTime);
int GetMinuteIndexInDay(int32_t codeId, int64_t time, int64_t ruleTime);
int64_t GetTimeOfMinuteIndex(int64_t date, int32_t codeId, int index, int64_t ruleTime);
int64_t GetSessionBeginTime(int32_t codeId, int64_t time, int64_t ruleTime);
