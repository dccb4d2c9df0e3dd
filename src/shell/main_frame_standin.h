#pragma once
// Stand-in of the main frame until the workspace shell is built: a plain
// window saying so. It answers the running-instance activation, closes on
// the hot key's close message and offers no business window.

#include "app/gui/app_services.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;

class MainFrameStandIn : public platform::MessageWindow<QMainWindow> {
    Q_OBJECT
public:
    MainFrameStandIn();
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    int m_nShown = 0;
    int m_activations = 0;
    // The quote store's coalesced change notices, and the daily drop of the
    // kind-4 ticks at 04:05 on the market clock.
    static constexpr int kTimerDayClear = 206;
    static constexpr int kTimerPostQuotes = 208;

private:
    void OnActivate();
    void OnTimer(int id);
    QLabel* m_note = nullptr;
    platform::IdTimers m_timers{[this](int id) { OnTimer(id); }};
};

class MainFrameServiceStandIn : public IMainFrameService {
public:
    ~MainFrameServiceStandIn() override;
    bool CreateFrame() override;
    QWidget* MainWindow() override { return m_frame; }
    void Hide() override;
    void ShowMaximized() override;
    void Activate() override;
    void ShowReLoginDlg(const QString& message) override;
    void SetShownMarker(int shown) override;
    // Hot keys treat the grid and its open editors by their own classes.
    bool IsGridControl(QObject* receiver) override;
    bool IsOpenGridEditor(QObject* receiver) override;

private:
    QPointer<MainFrameStandIn> m_frame;
};
