#pragma once
// A balloon tip: a frameless tool window shaped as a rounded box with a
// pointer at its lower right, whose tip sits on an anchor point. Timer 100
// shows it after the show delay; timer 101 hides it once the cursor leaves
// the anchor. UI thread only.

#include "platform/id_timers.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

class CXInfoTip : public QWidget {
public:
    static constexpr int kShowTimer = 100;
    static constexpr int kHideTimer = 101;
    explicit CXInfoTip(QWidget* parent = nullptr);

    // Width and height come from the icon's hot spot doubled (8 bits each);
    // a null icon has size 0.
    void SetIcon(const QImage& icon);
    void SetFont(const QFont& font) { font_ = font; }
    // Shows text with the pointer on anchor (global) after the show delay.
    void Show(const QString& text, const QPoint& anchor);
    void Hide();
    void SetShowDelay(int ms) { delay_ = ms; }

    // The balloon for the current text, icon and font: its region and the
    // size of the box without the pointer.
    QRegion GetWindowRegion(QSize* box = nullptr) const;
    // Where the pointer's tip lies in the window.
    QPoint PointerTip() const;
    const QString& Text() const { return text_; }
    // The cursor position the hide timer compares with the anchor.
    virtual QPoint CursorPos() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnTimer(int id);

private:
    platform::IdTimers timers_;
    QString text_;
    QPoint anchor_;
    QImage icon_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    QFont font_;
    int delay_ = 500;
};
