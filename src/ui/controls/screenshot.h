#pragma once
// Screen capture: a capture window holds the picture being marked and the
// rectangle the user marked on it; ending the capture cuts that rectangle
// out. How a capture starts belongs to the main view.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class CCaptureWindow : public QWidget {
public:
    explicit CCaptureWindow(const QImage& picture, QWidget* parent = nullptr);
    const QImage& Picture() const { return picture_; }
    // In the window's client coordinates.
    void SetMarkedRect(const QRect& rect);
    const QRect& MarkedRect() const { return marked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QRect marked_;
    QPoint anchor_;
};

class CScreenshot {
public:
    CScreenshot();
    ~CScreenshot();
    // Starts a capture over the picture (a running one is dropped).
    CCaptureWindow* BeginCapture(const QImage& picture);
    CCaptureWindow* CaptureWindow() const { return window_.get(); }
    // The marked part of the picture, owned by the caller, or none without a
    // capture or with an empty rectangle. The capture window is gone after.
    std::optional<QImage> FinishCapture();

private:
    std::unique_ptr<CCaptureWindow> window_;
};
