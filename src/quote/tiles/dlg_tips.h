#pragma once
// The small hint window of the tile host: one line of text on a pale blue
// band, hidden again a moment after it was shown.

#include "platform/id_timers.h"

#include <QString>
#include <QWidget>

class CDlgTips : public QWidget {
public:
    static constexpr int kHideTimer = 100;
    // 143 x 54 dialog units at the default dialog font.
    static constexpr int kDefaultWidth = 215;
    static constexpr int kDefaultHeight = 88;
    static constexpr int kDefaultHideMs = 1000;

    explicit CDlgTips(QWidget* parent = nullptr);

    // Stores the text; shows the window for the hide delay, or hides it.
    void Show(int show, const QString& text);
    const QString& Text() const { return m_strText; }
    void SetHideDelay(int ms) { m_nHideMs = ms; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTimer(int id);

    QString m_strText;
    int m_nHideMs = kDefaultHideMs;
    platform::IdTimers m_timers;
};
