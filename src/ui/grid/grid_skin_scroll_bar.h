#pragma once
// GridSkinScrollBar: the grid's vertical bar. The style's paint of a tall
// bar (gradient fills over every row) is a fifth of filling a long list;
// the bar shows the same picture whenever it stands in the same state (a
// list shown again, a window moved off it), so that picture is kept and
// drawn again. A bar under the pointer or pressed paints as the style does.

#include <QImage>
#include <QScrollBar>

class GridSkinScrollBar : public QScrollBar {
public:
    explicit GridSkinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Off: every paint through the style (to compare the two).
    static void SetKeptPictureForTesting(bool on);
    bool HasKeptPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the style's picture depends on.
    struct Look {
        QSize size;
        qreal ratio = 1;
        int state = 0, direction = 0, orientation = 0;
        qint64 palette = 0;
        const void* style = nullptr;
        int minimum = 0, maximum = 0, position = 0, value = 0, singleStep = 0, pageStep = 0;
        bool upsideDown = false;
        QRgb background = 0;
        int format = 0;
        bool operator==(const Look&) const = default;
    };
    bool m_bPressed = false;
    Look m_look;
    QImage m_picture;
};
