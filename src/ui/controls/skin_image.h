#pragma once
// A picture file shown in a child window of a parent, stretched over it, and
// opening a link when clicked; without a link the window lets the mouse pass
// to what lies below. CGifImage animates the frames of a GIF with their own
// delays. A missing or undecodable picture draws nothing and creates no
// window. UI thread only.

#include "platform/id_timers.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CSkinImage {
public:
    CSkinImage();
    virtual ~CSkinImage();
    CSkinImage(const CSkinImage&) = delete;
    CSkinImage& operator=(const CSkinImage&) = delete;

    // Destroys an existing window (or releases), then reads the picture;
    // false when nothing could be read.
    bool LoadImage(const QString& path);
    // False without a picture or a parent, or when already created. A size
    // of 0 or less is the picture's own.
    virtual bool Create(QWidget* parent, int x, int y, int width, int height);
    virtual void Release();

    QWidget* Window() const { return window_; }
    bool HasPicture() const { return !frames_.empty(); }
    // A non-empty link makes the picture clickable (http and https only).
    QString m_strLink;

protected:
    friend class SkinImageWindow;
    // Frames of the picture (one for a still picture) and their delays in
    // hundredths of a second.
    std::vector<QImage> frames_;
    std::vector<int> delays_;
    int current_ = 0;
    QPointer<QWidget> window_;

    void Paint(QWidget* window);
    void Click();
    virtual void OnTimer(int id) {}
};

class CGifImage : public CSkinImage {
public:
    CGifImage();
    // The base's, then the frame timer for a picture of several frames.
    bool Create(QWidget* parent, int x, int y, int width, int height) override;
    void Release() override;

    int CurrentFrame() const { return current_; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    // Milliseconds the current frame shows.
    int CurrentDelayMs() const;

protected:
    void OnTimer(int id) override;

private:
    std::unique_ptr<platform::IdTimers> timers_;
};
