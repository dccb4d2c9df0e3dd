/*
 * Plays a GIF into rectangles of widgets. Loading hands the bytes to the decoder, Play rewinds and
 * takes the first frame, and each timeout takes the next one and restarts the single-shot timer
 * with its delay. A new frame only requests updates; DrawTarget paints the decoder's current
 * canvas.
 */
#include "ui/controls/gif_player.h"

#include "platform/app_paths.h"

#include <algorithm>

CGifPlayer::CGifPlayer()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CGifPlayer::~CGifPlayer() { timer_.stop(); }

bool CGifPlayer::LoadFile(const QString& path)
{
    Stop();
    // Pictures are small; a pipe or device in place of one is never waited on.
    constexpr qint64 kMaxGifBytes = 32 * 1024 * 1024;
    const std::optional<QByteArray> bytes = platform::ReadRegularFile(path, kMaxGifBytes);
    if (!bytes) {
        file_.clear();
        decoder_.Reset();
        loaded_ = false;
        return false;
    }
    return LoadData(*bytes);
}

bool CGifPlayer::LoadData(const QByteArray& bytes)
{
    Stop();
    // The decoder keeps a pointer into these bytes, so the member must hold them, unchanged, while
    // it is in use.
    file_ = bytes;
    loaded_ = decoder_.Open(reinterpret_cast<const uint8_t*>(file_.constData()), static_cast<size_t>(file_.size()));
    framesShown_ = 0;
    if (loaded_ && decoder_.HasCanvas())
        RedrawTargets();
    return loaded_;
}

QSize CGifPlayer::GetImageSize() const
{
    return loaded_ ? QSize(decoder_.Width(), decoder_.Height()) : QSize(0, 0);
}

void CGifPlayer::AddTarget(QWidget* window, const QRect& rect) { targets_.push_back({window, rect}); }

void CGifPlayer::RemoveTarget(QWidget* window)
{
    // Entries whose window pointer has become null are dropped along the way.
    std::erase_if(targets_, [window](const Target& t) { return t.window == window || t.window.isNull(); });
}

void CGifPlayer::SetTargetRect(QWidget* window, const QRect& rect)
{
    for (Target& t : targets_)
        if (t.window == window)
            t.rect = rect;
}

void CGifPlayer::DrawTarget(QWidget* window, paint::Dc* dc) const
{
    if (!dc || !dc->IsValid() || !loaded_ || !decoder_.HasCanvas())
        return;
    const QImage frame = decoder_.ToImage(m_bTransparent);
    for (const Target& t : targets_) {
        if (t.window != window)
            continue;
        const paint::Rect natural(t.rect.x(), t.rect.y(), t.rect.x() + frame.width(), t.rect.y() + frame.height());
        // Stretching applies to opaque pictures only; a transparent one keeps its natural size at
        // the rectangle's corner.
        if (m_bTransparent || !m_bStretch)
            dc->DrawImage(natural, frame, frame.rect());
        else
            dc->DrawImage(paint::Rect::FromQRect(t.rect), frame, frame.rect());
    }
}

void CGifPlayer::Play()
{
    timer_.stop();
    // The first frame stands for 100 ms whatever its own delay; OnTimer uses the decoded delays
    // from the second on.
    interval_ = 100;
    timer_.start(interval_);
    if (!loaded_)
        return;
    decoder_.Rewind();
    framesShown_ = decoder_.NextFrame() >= 0 ? 1 : 0;
    playing_ = true;
    RedrawTargets();
}

void CGifPlayer::Stop()
{
    // The decoder is not rewound, so the current frame stays visible.
    timer_.stop();
    playing_ = false;
    RedrawTargets();
}

void CGifPlayer::RedrawTargets()
{
    for (const Target& t : targets_)
        if (t.window)
            t.window->update(t.rect);
}

void CGifPlayer::OnTimer()
{
    if (!loaded_ || !playing_)
        return;
    int delay = decoder_.NextFrame();
    if (delay < 0) {
        // The end of the stream starts the next loop. A second failure right after rewinding stops
        // playing, as retrying would not help.
        decoder_.Rewind();
        delay = decoder_.NextFrame();
        if (delay < 0) {
            playing_ = false;  // not a single frame
            return;
        }
    }
    ++framesShown_;
    // Hundredths of a second become milliseconds: a delay of 7 gives 70.
    interval_ = std::max(10, delay * 10);
    if (decoder_.HasCanvas())
        RedrawTargets();
    timer_.start(interval_);
}
