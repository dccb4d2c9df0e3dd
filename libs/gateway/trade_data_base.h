#pragma once
// The store the gateway session fills: decoded commands go into its queue
// (slot 0) from the library's thread, the owner pops them on the UI thread
// (slot 1). The other slots set session values the store keeps.
#include <QString>

#include <cstdint>

class CQmr7AckCmd;

class CTradeDataBase {
public:
    // Slot 0: takes ownership of the command. Must be safe from any thread.
    virtual void PushCommand(CQmr7AckCmd* command) = 0;
    // Slot 1: the oldest queued command (the caller owns it), or null.
    virtual CQmr7AckCmd* PopCommand() = 0;
    // Slots 2 to 5: session texts 1, 3, 4 and 5.
    virtual void SetSessionText1(const QString& text) = 0;
    virtual void SetSessionText3(const QString& text) = 0;
    virtual void SetSessionText4(const QString& text) = 0;
    virtual void SetSessionText5(const QString& text) = 0;
    // Slot 6: a 32-bit notice; the store does nothing with it.
    virtual void Notify(uint32_t code) = 0;
    // Slot 7.
    virtual void SetSessionValue(int value) = 0;
    // Slot 8: the server time of the last 0x100D, seconds since 1970.
    virtual void SetServerTime(int64_t time) = 0;
    // Slot 9.
    virtual ~CTradeDataBase() = default;
    // Slot 10, 11.
    virtual void Reset() = 0;
    virtual void ClearAll() = 0;
    // Slot 12: session text 6.
    virtual void SetSessionText6(const QString& text) = 0;
    // Slots 13, 14.
    virtual void SetSessionFlag1(bool value) = 0;
    virtual void SetSessionFlag2(bool value) = 0;
};
