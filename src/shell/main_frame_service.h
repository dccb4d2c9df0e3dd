#pragma once
// The application's main-frame service: creates CMainFrame hidden and
// answers the application object, the login dialog and hot keys about it.
#include "app/gui/app_services.h"

#include <QPointer>

class CMainFrame;

class MainFrameService : public IMainFrameService {
public:
    ~MainFrameService() override;
    bool CreateFrame() override;
    QWidget* MainWindow() override;
    CMainFrame* Frame() const;
    void Hide() override;
    void ShowMaximized() override;
    void Activate() override;
    // Hides the frame with sizing refused and shows the login window.
    void ShowReLoginDlg(const QString& message) override;
    void SetShownMarker(int shown) override;
    int DefaultModeMarker() override;
    void SetFirstLoginDialogOpen(bool open) override;
    // Hot keys treat the grid and its open editors by their own classes.
    bool IsGridControl(QObject* receiver) override;
    bool IsOpenGridEditor(QObject* receiver) override;
    // The workspace page.
    void RestoreLastPage() override;
    QObject* ActiveBusinessWindow() override;
    int ActiveBusinessType() override;
    bool KeyStaysInActiveView(QObject* receiver) override;

private:
    QPointer<CMainFrame> m_frame;
};
