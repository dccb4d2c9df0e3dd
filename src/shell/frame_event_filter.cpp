/*
 * Looks at each application event ahead of its receiver and either eats it or lets it through. A
 * system command goes to its own check and no further; other events pass the hover report, the
 * capture check and the drag tracker in turn, and one eaten by the capture check never reaches the
 * tracker. The frame is held by a QPointer, so once it is gone everything passes.
 */
#include "shell/frame_event_filter.h"

#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "trade/gui/waiting_box.h"
#include "trade/hub/trading_module.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

FrameEventFilter::FrameEventFilter(CMainFrame* frame) : m_frame(frame) {}

void FrameEventFilter::CloseHubWaitingBox()
{
    if (!TradingModule().hub)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<CDlgWaiting*>(widget); box && box->isVisible())
            box->close();
}

bool FrameEventFilter::OnSysCommand(QObject* watched, QEvent* event)
{
    if (watched != m_frame.data())
        return false;
    const int command = static_cast<SysCommandEvent*>(event)->Command();
    if (command != sc::Minimize && command != sc::Maximize && command != sc::Restore)
        return false;
    // The box is closed before sizing is looked at, so a restore request that is then refused has
    // still closed it.
    if (command == sc::Restore)
        CloseHubWaitingBox();
    return !m_frame->SizingAllowed();
}

bool FrameEventFilter::OnCaptureInput(QEvent* event)
{
    CMainView* view = m_frame->MainView();
    if (!view || !view->IsCapturing())
        return false;
    bool end = false, save = false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // A left double click sets both flags; a right one sets neither, so it is delivered like
        // other input.
        end = save = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonPress:
        end = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        break;
    case QEvent::KeyPress:
        end = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        break;
    default:
        break;
    }
    if (!end)
        return false;
    // The capture window may be the event's receiver: it goes after this
    // event, and the save dialog runs outside the filter.
    if (CCaptureWindow* capture = view->CaptureWindow())
        capture->hide();
    // The captured QPointer is tested again when the queued call runs, since the frame may be gone
    // by then.
    QMetaObject::invokeMethod(
        m_frame, [frame = m_frame, save] {
            if (frame)
                frame->EndCapture(save);
        },
        Qt::QueuedConnection);
    return true;
}

bool FrameEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_frame)
        return false;
    if (event->type() == SysCommandEvent::EventType())
        return OnSysCommand(watched, event);
    if (event->type() == QEvent::MouseMove) {
        if (CMainView* view = m_frame->MainView())
            view->CheckToolStripHover(watched, *static_cast<QMouseEvent*>(event));
    }
    if (OnCaptureInput(event))
        return true;
    m_frame->TrackMouseMessage(watched, event);
    return false;
}
