/*
 * Reads a picture into frames and shows the current one in a child window that hands its painting
 * and clicks back to the image object. The order is LoadImage, then the link, then Create: loading
 * clears the link, and Create reads it to decide whether the window takes the mouse. For an
 * animation, a timer steps current_ and repaints.
 */
#include "ui/controls/skin_image.h"

#include "app/desktop/link_opener.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// The child window: paints the picture, takes clicks only with a link.
class SkinImageWindow : public QWidget {
public:
    SkinImageWindow(CSkinImage* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override { owner_->Paint(this); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            owner_->Click();
    }

private:
    CSkinImage* owner_;
};

CSkinImage::CSkinImage() = default;

// A parent destroyed first has already deleted the window; the QPointer is then null and this does
// nothing. Otherwise the window must go here, since it holds a bare pointer to this object.
CSkinImage::~CSkinImage() { delete window_.data(); }

bool CSkinImage::LoadImage(const QString& path)
{
    if (window_) {
        delete window_.data();
        window_ = nullptr;
    }
    // Virtual, so an animated image also stops its timer before its frames go.
    Release();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    for (int i = 0; i < 10000; ++i) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        frames_.push_back(std::move(frame));
        // Stored in hundredths of a second: 45 ms becomes 4, and a negative delay becomes 0.
        delays_.push_back(std::max(0, reader.nextImageDelay()) / 10);
        if (!reader.supportsAnimation() || reader.imageCount() == 1)
            break;
    }
    return !frames_.empty();
}

bool CSkinImage::Create(QWidget* parent, int x, int y, int width, int height)
{
    if (frames_.empty() || !parent || window_)
        return false;
    auto* window = new SkinImageWindow(this, parent);
    const QSize own = frames_.front().size();
    window->setGeometry(x, y, width > 0 ? width : own.width(), height > 0 ? height : own.height());
    if (m_strLink.isEmpty()) {
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        window->setCursor(Qt::PointingHandCursor);
    }
    window_ = window;
    window->show();
    return true;
}

void CSkinImage::Release()
{
    frames_.clear();
    delays_.clear();
    current_ = 0;
    m_strLink.clear();
}

void CSkinImage::Paint(QWidget* window)
{
    QPainter p(window);
    if (current_ >= 0 && current_ < static_cast<int>(frames_.size()))
        p.drawImage(window->rect(), frames_[static_cast<size_t>(current_)]);
}

void CSkinImage::Click()
{
    if (!m_strLink.isEmpty())
        OpenLink(m_strLink);
}

CGifImage::CGifImage() : timers_(std::make_unique<platform::IdTimers>([this](int id) { OnTimer(id); })) {}

int CGifImage::CurrentDelayMs() const
{
    if (current_ < 0 || current_ >= static_cast<int>(delays_.size()))
        return 0;
    // A stored 0 counts as 1, so that frame shows for 10 ms; a stored 4 gives 40 ms.
    return std::max(1, delays_[static_cast<size_t>(current_)]) * 10;
}

bool CGifImage::Create(QWidget* parent, int x, int y, int width, int height)
{
    if (!CSkinImage::Create(parent, x, y, width, height))
        return false;
    if (frames_.size() > 1)
        timers_->Set(1, CurrentDelayMs());
    return true;
}

void CGifImage::Release()
{
    timers_->Kill(1);
    CSkinImage::Release();
}

void CGifImage::OnTimer(int id)
{
    if (id != 1 || frames_.empty())
        return;
    current_ = (current_ + 1) % static_cast<int>(frames_.size());
    // Set anew after each step, because every frame has its own delay.
    timers_->Set(1, CurrentDelayMs());
    if (window_)
        window_->repaint();
}
