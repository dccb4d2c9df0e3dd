/*
 * Shows a fixed square box that plays a looping picture centred on its parent. The constructor
 * loads the picture and ties it to the box, the show and hide events start and stop it, and
 * paintEvent draws its current state over a plain background.
 */
#include "trade/gui/waiting_box.h"

#include "app/color/color_manager.h"
#include "platform/app_paths.h"
#include "ui/controls/draw_helpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

CDlgWaiting::CDlgWaiting(QWidget* owner, const QString& gifPath)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(kSize, kSize);
    loaded_ = player_.LoadFile(gifPath.isEmpty() ? platform::InstallPath(QStringLiteral("img/loading.gif")) : gifPath);
    // rect() is the full 80 by 80 area only because setFixedSize ran first; registered earlier,
    // the target would have another size.
    player_.AddTarget(this, rect());
    player_.m_bStretch = true;
    CenterOnOwner();
}

void CDlgWaiting::CenterOnOwner()
{
    QRect area;
    if (const QWidget* owner = parentWidget())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With an owner at x 100 and 500 wide, the box lands at 100 + (500 - 80) / 2 = 310. Without a
    // valid area it stays where it is.
    if (area.isValid())
        move(area.x() + (area.width() - kSize) / 2, area.y() + (area.height() - kSize) / 2);
}

void CDlgWaiting::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    const paint::Rect client(0, 0, width(), height());
    CMemDCLy dc(&target, client);
    dc.FillSolidRect(client, GetColorManager()->GetColor(CLR_DIALOG_BACK));
    player_.DrawTarget(this, &dc);
}

void CDlgWaiting::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CDlgWaiting::closeEvent(QCloseEvent* event)
{
    // Closing only hides: the hub keeps the box for its whole life.
    hide();
    event->accept();
}

// The animation runs only while the box shows.
void CDlgWaiting::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (loaded_)
        player_.Play();
}

void CDlgWaiting::hideEvent(QHideEvent* event)
{
    player_.Stop();
    QDialog::hideEvent(event);
}
