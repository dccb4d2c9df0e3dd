#pragma once
// A main frame for tests that answer only some of its calls: the frame's own
// calls do nothing, the workspace queries keep the interface's defaults.
#include "app/gui/app_services.h"

class StubMainFrame : public IMainFrameService {
public:
    bool CreateFrame() override { return true; }
    QWidget* MainWindow() override { return nullptr; }
    void Hide() override {}
    void ShowMaximized() override {}
    void Activate() override {}
    void ShowReLoginDlg(const QString&) override {}
    void SetShownMarker(int) override {}
};
