#pragma once
// CDlgWaiting: the hub's small modeless box playing the loading animation
// while a request runs. Created hidden and owned by the hub; Enter, Escape
// and a close request only hide it.
#include "ui/controls/gif_player.h"

#include <QDialog>

class CDlgWaiting : public QDialog {
public:
    static constexpr int kSize = 80;

    // gifPath empty: img/loading.gif of the installation. A missing or
    // broken file leaves the box blank.
    explicit CDlgWaiting(QWidget* owner = nullptr, const QString& gifPath = QString());

    // Centres the box on its owner (on the screen without one).
    void CenterOnOwner();
    bool HasAnimation() const { return loaded_; }
    const CGifPlayer& Player() const { return player_; }

    void accept() override { hide(); }
    void reject() override { hide(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CGifPlayer player_;
    bool loaded_ = false;
};
