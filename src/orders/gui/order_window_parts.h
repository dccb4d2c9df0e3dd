#pragma once
// What the order windows share: the trend arrows and result icons, the action buttons, the edits' palette and the quiet
// application shortcuts. UI thread only.
#include "orders/gui/order_dialog.h"

#include <QImage>

class QEvent;

// Shorthands of the windows' sources: a text of the dialogs, and the
// rectangle from left, top, right and bottom (right and bottom outside).
namespace order_window_parts {
inline QString Text(int id) { return OrderDialogText(id); }
inline QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
}  // namespace order_window_parts

// Arrows 459/460 (681/680 with the user's colours swapped) and the icons of
// the success, failure and time-out pages.
struct OrderResultImages {
    OrderResultImages();
    const QImage& Arrow(bool rising, bool swapped) const;
    QImage riseArrow, fallArrow, riseArrowSwapped, fallArrowSwapped, failureIcon, timeoutIcon, successIcon;
};

// A three-frame PNG button with white text in the given font.
CPngButtonEx* MakeActionButton(QWidget* parent, int id, uint32_t message, const QString& caption, const QFont* font);
// White edits, grey when disabled.
void ApplyEditPalette(QWidget* edit);
// The application's hot keys stay quiet while an order window has the
// focus: true when the event was such an override (it is accepted).
bool AcceptShortcutOverride(QEvent* event);
