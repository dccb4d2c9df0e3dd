#include "shell/main_view.h"

#include "app/color/color_manager.h"
#include "platform/colorref_qcolor.h"
#include "shell/command_router.h"
#include "platform/command_ids.h"

#include <QPainter>

CMainView::CMainView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMainView::RegisterCommands(CommandTable& table)
{
    table.Add(platform::cmd::SaveChartImage, [this](int) {
        if (!IsCapturing())
            BeginCapture(window()->grab().toImage());
    });
}

void CMainView::CheckToolStripHover(const QPoint&) {}

void CMainView::HideDrawingToolPopups() {}

void CMainView::BeginCapture(const QImage& picture)
{
    CCaptureWindow* capture = m_screenshot.BeginCapture(picture);
    const QWidget* frame = window();
    capture->move(frame->mapToGlobal(QPoint(0, 0)));
    capture->show();
    capture->raise();
    capture->activateWindow();
    capture->setFocus();
}

void CMainView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_VIEW_BACK)));
}
