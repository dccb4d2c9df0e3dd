#pragma once
// Helpers of the widget tests: a parent that records the window messages
// its controls post, and pixel reads of what a widget paints.

#include "platform/colorref.h"
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

class MessageRecorder : public platform::MessageWindow<QWidget> {
public:
    MessageRecorder()
    {
        resize(400, 300);
        show();
    }
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        messages.push_back(m);
        return 0;
    }
    // Delivers what was posted and answers the message numbers received.
    std::vector<uint32_t> Drain()
    {
        QCoreApplication::processEvents();
        std::vector<uint32_t> out;
        for (const auto& m : messages)
            out.push_back(m.message);
        messages.clear();
        return out;
    }
    std::vector<platform::WindowMessage> messages;
};

// Mouse input as the window system delivers it to the window under the
// pointer, or to the one holding the press (positions may lie outside it).
inline void MouseMove(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void MousePress(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void MouseRelease(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void MouseLeave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}
// Pointer in, press, release, all at pos.
inline void Click(QWidget* w, QPoint pos)
{
    MouseMove(w, pos);
    MousePress(w, pos);
    MouseRelease(w, pos);
}

// The colour a widget paints at (x, y), as 0x00BBGGRR.
inline COLORREF PixelOf(QWidget& widget, int x, int y)
{
    const QRgb c = widget.grab().toImage().pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A strip of rows of the given colours, each rowHeight high and width wide.
inline QImage RowStrip(int width, int rowHeight, const std::vector<COLORREF>& rows)
{
    QImage img(width, rowHeight * static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int y = 0; y < rowHeight; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, static_cast<int>(i) * rowHeight + y,
                             qRgb(GetRValue(rows[i]), GetGValue(rows[i]), GetBValue(rows[i])));
    return img;
}
