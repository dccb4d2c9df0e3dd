#pragma once
// The galleries' wait for a page control's page: the web engine draws on
// this thread's event loop, some frames after the load.
#include "login/explorer.h"

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWebEngineView>

// Waits until the page control has drawn its page (or gives up after 10 s).
// A real event loop: the web engine's browser side runs on this thread.
inline bool WaitForPage(CExplorer* page)
{
    QWebEngineView* view = page->View();
    if (!view)
        return false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool result) {
        ok = result;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // The first frame after the load comes later on a busy machine: wait
    // until the view shows more than its background (at most 10 s).
    auto drawn = [view] {
        const QImage shot = view->grab().toImage();
        if (shot.isNull())
            return false;
        const QRgb background = shot.pixel(0, 0);
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (shot.pixel(x, y) != background)
                    return true;
        return false;
    };
    for (int waited = 0; waited < 10000; waited += 100) {
        QEventLoop frame;
        QTimer::singleShot(100, &frame, &QEventLoop::quit);
        frame.exec();
        if (drawn())
            break;
    }
    return ok && drawn();
}

