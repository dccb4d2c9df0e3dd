#pragma once
// The frame's look at every event of the application before it is
// delivered, in this order: (1) minimise, maximise and restore requests to
// the frame are eaten while sizing is refused, and a restore request closes
// the session hub's waiting box; (2) mouse moves tell the main view where
// the cursor is; (3) during a screen capture a double click, a right press
// or Escape ends it and is eaten (a double click saves the marked part);
// (4) the pane-drag tracker. Everything else is delivered as usual.
#include <QObject>
#include <QPointer>

class CMainFrame;

class FrameEventFilter : public QObject {
    Q_OBJECT
public:
    explicit FrameEventFilter(CMainFrame* frame);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Closes every visible waiting box of the session hub (when it exists).
    static void CloseHubWaitingBox();

private:
    bool OnSysCommand(QObject* watched, QEvent* event);
    bool OnCaptureInput(QEvent* event);
    QPointer<CMainFrame> m_frame;
};
