/*
 * Shows a captured picture in a frameless window, lets the user mark a rectangle by dragging, and
 * hands back a cut-out of it. A press stores the anchor and clears the old mark, each left-button
 * move marks the area between anchor and pointer, and FinishCapture reads the mark before it
 * destroys the window.
 */
#include "ui/controls/screenshot.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

CCaptureWindow::CCaptureWindow(const QImage& picture, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), picture_(picture)
{
    resize(picture.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void CCaptureWindow::SetMarkedRect(const QRect& rect)
{
    // Clipping to the picture keeps the later copy from reaching outside its pixels.
    marked_ = rect.normalized().intersected(QRect(QPoint(0, 0), picture_.size()));
    update();
}

void CCaptureWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    // Dim what is not marked.
    QRegion dim(rect());
    dim -= marked_;
    p.setClipRegion(dim);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    // The clip kept the dimming off the mark; the outline needs it lifted.
    p.setClipping(false);
    if (!marked_.isEmpty()) {
        p.setPen(QPen(QColor(64, 150, 255), 1));
        // A one-pixel pen draws one pixel past the right and bottom, so the outline shrinks to
        // stay inside the mark.
        p.drawRect(marked_.adjusted(0, 0, -1, -1));
    }
}

namespace {
// The rectangle a drag between two points marks (the end point excluded).
QRect Between(const QPoint& a, const QPoint& b)
{
    // Works for any drag direction: from (30, 40) to (10, 15) gives corner (10, 15) and size 20 by
    // 25.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}
}  // namespace

void CCaptureWindow::mousePressEvent(QMouseEvent* event)
{
    anchor_ = event->position().toPoint();
    SetMarkedRect(QRect());
}

void CCaptureWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        SetMarkedRect(Between(anchor_, event->position().toPoint()));
}

CScreenshot::CScreenshot() = default;
CScreenshot::~CScreenshot() = default;

CCaptureWindow* CScreenshot::BeginCapture(const QImage& picture)
{
    window_ = std::make_unique<CCaptureWindow>(picture);
    return window_.get();
}

std::optional<QImage> CScreenshot::FinishCapture()
{
    if (!window_)
        return std::nullopt;
    const QRect marked = window_->MarkedRect();
    std::optional<QImage> result;
    if (!marked.isEmpty())
        result = window_->Picture().copy(marked);
    // The result is a separate copy of the pixels, so it outlives the window.
    window_.reset();
    return result;
}
