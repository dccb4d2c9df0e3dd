#pragma once
// Plays an animated GIF into rectangles of one or more windows without a
// window of its own. The owner registers its windows as targets and calls
// DrawTarget from its own painting; the player asks for that painting by a
// repaint of the target rectangle on every frame. A file loops for as long
// as it plays; nothing carries over from one file to the next. A frame shows
// for its delay x 10 ms, at least 10 ms; the first for 100 ms. UI thread only.

#include "platform/paint/dc.h"
#include "ui/controls/gif_decoder.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <vector>

class CGifPlayer : public QObject {
public:
    CGifPlayer();
    ~CGifPlayer() override;

    // Stops, then reads the file whole; false (nothing loaded) when it cannot
    // be read or is no GIF.
    bool LoadFile(const QString& path);
    // The same from bytes in memory.
    bool LoadData(const QByteArray& bytes);
    QSize GetImageSize() const;

    void AddTarget(QWidget* window, const QRect& rect);
    void RemoveTarget(QWidget* window);
    void SetTargetRect(QWidget* window, const QRect& rect);
    // Draws the current frame at every rectangle registered for the window.
    void DrawTarget(QWidget* window, paint::Dc* dc) const;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Asks every target to repaint its rectangle.
    void RedrawTargets();

    // One timer tick: the next frame (after the last, the first again).
    void OnTimer();
    // The interval the timer runs with now; frames decoded since Play.
    int CurrentInterval() const { return interval_; }
    int FramesShown() const { return framesShown_; }
    const GifDecoder& Decoder() const { return decoder_; }

    bool m_bTransparent = false;
    bool m_bStretch = false;

private:
    struct Target {
        QPointer<QWidget> window;
        QRect rect;
    };

    QByteArray file_;
    GifDecoder decoder_;
    QTimer timer_;
    std::vector<Target> targets_;
    bool loaded_ = false;
    bool playing_ = false;
    int interval_ = 0;
    int framesShown_ = 0;
};
