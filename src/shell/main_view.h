#pragma once
// CMainView: the frame's client view, in which the page of business windows
// will live. Until the workspace page is built it is an empty view painted in
// the skin's view colour; it already owns what the frame reaches through it:
// the palette-shown flag, the screen capture and the hover check of the
// chart tool strip.
#include "ui/controls/screenshot.h"

#include <QPoint>
#include <QWidget>

class CommandTable;

class CMainView : public QWidget {
    Q_OBJECT
public:
    explicit CMainView(QWidget* parent = nullptr);

    // The view's commands, asked after the frame's.
    void RegisterCommands(CommandTable& table);

    // Mouse moves anywhere in the application, in screen coordinates: the
    // chart tool strip shows or hides by it (nothing until the strip exists).
    void CheckToolStripHover(const QPoint& screenPoint);
    // Hides the drawing-tool pop-up of every chart view that has one open.
    void HideDrawingToolPopups();

    bool m_bPaletteShown = false;

    // Screen capture over the given picture (the frame's own).
    void BeginCapture(const QImage& picture);
    bool IsCapturing() const { return m_screenshot.CaptureWindow() != nullptr; }
    CCaptureWindow* CaptureWindow() const { return m_screenshot.CaptureWindow(); }
    // Ends the capture: the marked part, or none. The capture window is gone.
    std::optional<QImage> FinishCapture() { return m_screenshot.FinishCapture(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CScreenshot m_screenshot;
};
