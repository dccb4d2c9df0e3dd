/*
 * Paints a scroll bar from a kept picture of the style's drawing, as long as nothing that picture
 * depends on has changed. Each paint gathers those inputs into a Look and compares it with the one
 * the picture was made for, and only a difference runs the style again. Hovered, pressed, fading
 * or unusually backed bars, and targets that are not images, drop the picture and go to
 * QScrollBar.
 */
#include "ui/grid/grid_skin_scroll_bar.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

bool& KeptPictureOn()
{
    // One switch for all bars of the process.
    static bool on = true;
    return on;
}

}  // namespace

GridSkinScrollBar::GridSkinScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void GridSkinScrollBar::SetKeptPictureForTesting(bool on)
{
    KeptPictureOn() = on;
}

void GridSkinScrollBar::mousePressEvent(QMouseEvent* event)
{
    // Set before the base class runs, so a paint it causes already sees the press. isSliderDown()
    // alone would miss presses on the arrows and the groove.
    m_bPressed = true;
    QScrollBar::mousePressEvent(event);
}

void GridSkinScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_bPressed = false;
    QScrollBar::mouseReleaseEvent(event);
}

void GridSkinScrollBar::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    // The picture is filled with this colour before the style draws, so only a solid, opaque
    // background will do.
    const QBrush background = palette().brush(backgroundRole());
    // The hovered or pressed part is the base class's own knowledge, and a
    // transient bar fades: those paint as the base class does.
    const bool plain = KeptPictureOn() && !m_bPressed && !isSliderDown() && !underMouse() && autoFillBackground() &&
                       background.style() == Qt::SolidPattern && background.isOpaque() &&
                       !style()->styleHint(QStyle::SH_ScrollBar_Transient, &opt, this);
    QPainter painter(this);
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // The device type is checked first, as the cast itself checks nothing.
    const QImage* target =
        device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    if (!plain || !target) {
        m_picture = QImage();
        // The base class opens its own painter on this widget, and a device takes only one at a
        // time.
        painter.end();
        QScrollBar::paintEvent(event);
        return;
    }
    Look look;
    look.size = size();
    look.ratio = target->devicePixelRatio();
    look.state = int(opt.state);
    look.direction = int(opt.direction);
    look.orientation = int(opt.orientation);
    look.palette = opt.palette.cacheKey();
    look.style = style();
    look.minimum = opt.minimum;
    look.maximum = opt.maximum;
    look.position = opt.sliderPosition;
    look.value = opt.sliderValue;
    look.singleStep = opt.singleStep;
    look.pageStep = opt.pageStep;
    look.upsideDown = opt.upsideDown;
    look.background = background.color().rgba();
    look.format = int(target->format());
    if (m_picture.isNull() || !(look == m_look)) {
        m_look = look;
        // The size is in device pixels: a 16 by 100 bar at ratio 1.5 gets a 24 by 150 picture.
        // Setting the ratio on it lets the style draw in the widget's own coordinates.
        m_picture = QImage(look.size * look.ratio, target->format());
        m_picture.setDevicePixelRatio(look.ratio);
        // What the widget's own background fill leaves under the style's paint.
        m_picture.fill(background.color());
        QPainter onPicture(&m_picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &onPicture, this);
    }
    painter.drawImage(QPoint(0, 0), m_picture);
}
