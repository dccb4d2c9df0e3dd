#pragma once
// The window in the band below the page that holds the docked trade panel,
// as the main view sees it: the view places it in the band, lets the user
// drag the band's edge while it is docked and hands it the dragged height.
#include <QWidget>

class IBottomPane : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int kFloating = 1, kDocked = 2, kClosed = 3;
    // kFloating, kDocked or kClosed.
    virtual int State() const = 0;
    // The band height the docked panel takes in its compact form.
    virtual void SetCompactHeight(int height) = 0;
};
