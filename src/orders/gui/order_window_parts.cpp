/*
 * Loads the shared arrows and result icons once per OrderResultImages object, and gives buttons,
 * edits and shortcut events the treatment the order windows have in common.
 */
#include "orders/gui/order_window_parts.h"

#include "platform/paint/images.h"
#include "trade/store/trade_data.h"

#include <QEvent>
#include <QPalette>

OrderResultImages::OrderResultImages()
    : riseArrow(paint::LoadPngResource(459)), fallArrow(paint::LoadPngResource(460)),
      riseArrowSwapped(paint::LoadPngResource(681)), fallArrowSwapped(paint::LoadPngResource(680)),
      failureIcon(paint::LoadPngResource(501)), timeoutIcon(paint::LoadPngResource(499)),
      successIcon(paint::LoadPngResource(503))
{
}

const QImage& OrderResultImages::Arrow(bool rising, bool swapped) const
{
    if (rising)
        return swapped ? riseArrowSwapped : riseArrow;
    return swapped ? fallArrowSwapped : fallArrow;
}

CPngButtonEx* MakeActionButton(QWidget* parent, int id, uint32_t message, const QString& caption, const QFont* font)
{
    auto* b = new CPngButtonEx(parent);
    b->Create(caption, QRect(), parent, id, message);
    b->setObjectName(QString::number(id));
    b->m_crText = RGB(255, 255, 255);
    // Only the address is kept, so the font has to outlive the button.
    b->m_pFont = font;
    return b;
}

void ApplyEditPalette(QWidget* edit)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::white);
    // Comes second: the call above sets Base for all colour groups, the disabled one included.
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(212, 208, 200));
    edit->setPalette(pal);
}

bool AcceptShortcutOverride(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Qt then delivers the key as an ordinary press instead of firing the shortcut.
    event->accept();
    return true;
}
