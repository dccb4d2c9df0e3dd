#pragma once
// CLoginDlg: the trading module's login window. Never shown: it holds the
// account and password the session hub logs in with and turns the hub's
// login steps and UI states into WM_USER+107 messages to the window named
// in the current-user record (the login dialog). UI thread only.
#include "platform/id_timers.h"
#include "trade/hub/session_hub.h"

#include <QObject>
#include <QString>

#include <functional>

class CLoginDlg : public QObject, public IHubLoginView {
public:
    // The re-login countdown's timer and its start value.
    static constexpr int kTimerCountdown = 100;
    static constexpr int kCountdownStart = 10;

    CLoginDlg();
    ~CLoginDlg() override;

    // Stores the text and posts it (code 1 when isError, else 0) with an
    // owned copy to the registered window.
    void SetLoginStatusText(const QString& text, int isError);

    // IHubLoginView
    void SetLoginStep(int session, int step, int code) override;
    void SetLoginUiState(int state) override;
    QString AccountText() const override { return m_strAccount; }
    QString PasswordText() const override { return m_strPassword; }
    QString PhoneLoginNumber() const override;
    // State 0 runs the login dialog's state 0 (a new trade login).
    void OnTypeStates(int state) override;
    // Also fills the login dialog's account and password.
    void SetLoginFields(const QString& account, const QString& password) override;
    QString StatusText() const override { return m_strStatus; }
    int UiState() const override { return m_nUiState; }

    bool IsLoggingIn() const { return m_bLoggingIn; }
    int Countdown() const { return m_nCountdown; }
    bool CountdownRunning() const { return m_bCountdownRunning; }
    // The countdown's pace comes from this (rand() in the product); tests fix it.
    void SetRandomSource(std::function<int()> random) { m_random = std::move(random); }
    // One countdown tick, as timer 100 runs it.
    void OnCountdownTick();

private:
    void StopCountdown();

    QString m_strAccount, m_strPassword, m_strStatus;
    int m_nUiState = 0;
    bool m_bLoggingIn = false;
    int m_nCountdown = 0;
    bool m_bCountdownRunning = false;
    std::function<int()> m_random;
    platform::IdTimers m_timers{[this](int id) {
        if (id == kTimerCountdown)
            OnCountdownTick();
    }};
};
