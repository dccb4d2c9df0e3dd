#pragma once
// The record of the current trade login, one per process.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class CLoginUser {
public:
    // A copy of the account: the name of the user's folder under UserData.
    QString GetFolderName() const { return account; }

    QPointer<QObject> notifyWindow;  // told of the trade session's progress (login dialog)
    int notifyMessage = 0;           // WM_USER+107 once the trade session opens
    QString account;                 // account of the current login
    uint8_t tradeDelay = 0;          // seconds an order waits before it is sent
    QString environmentName;         // server entry chosen at login, or "Real"/"Demo"
    int soundSwitch = 1;             // trade sounds only while not 0
    int lastTradeEvent = -1;         // kind of the last trade event (0 to 4)
};

// The process-wide record, created on first use; never freed.
CLoginUser* GetLoginUser();
