#pragma once
// A built menu as the terminal opens it, for the galleries: a plain Qt menu
// filled from the model, polished and grabbed.
#include "ui/controls/popup_menu.h"

#include <QImage>
#include <QMenu>

inline QImage GalleryMenuPicture(const CPopupMenu& model)
{
    QMenu menu;
    model.FillQMenu(&menu, nullptr);
    emit menu.aboutToShow();
    menu.ensurePolished();
    menu.adjustSize();
    return menu.grab().toImage();
}
