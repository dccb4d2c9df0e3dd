#include "web/gui/tools/web_probe_click.h"

#include "web/gui/html_view.h"
#include "web/gui/tools/web_page_driver.h"

#include <QElapsedTimer>

#include <cstdio>

namespace web_probe {

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe web: %s\n", qPrintable(why));
    return 1;
}

std::optional<QPoint> SettledCentre(QWebEngineView* view, const QString& selector)
{
    std::optional<QPoint> at = web_driver::ElementCentre(view, selector);
    for (int i = 0; at && i < 20; ++i) {
        web_driver::Pump(50);
        const std::optional<QPoint> again = web_driver::ElementCentre(view, selector);
        if (again == at)
            break;
        at = again;
    }
    return at;
}

bool ClickAndWait(CQVHtmlView* view, const QString& selector)
{
    const std::optional<QPoint> at = SettledCentre(view, selector);
    if (!at) {
        Print(QStringLiteral("click: no element %1").arg(selector));
        return false;
    }
    Print(QStringLiteral("click: %1 at %2,%3").arg(selector).arg(at->x()).arg(at->y()));
    web_driver::LoadCounter loads(view);
    bool started = false, handled = false;
    QElapsedTimer quiet;  // since the last link or bridge call
    QObject scope;        // the watchers go with the click
    const auto sign = [&handled, &quiet] {
        handled = true;
        quiet.start();
    };
    QObject::connect(view, &QWebEngineView::loadStarted, &scope, [&started] { started = true; });
    QObject::connect(view, &CQVHtmlView::linkRouted, &scope, sign);
    QObject::connect(view, &CQVHtmlView::bridgeCalled, &scope, sign);
    web_driver::ClickAt(view, *at);
    // The click shows as a load, a routed link or a bridge call; a load
    // the link or the call starts follows within a moment, and is waited for.
    web_driver::WaitUntil([&] { return started || handled; }, 10000);
    web_driver::WaitUntil([&] { return started || !handled || quiet.elapsed() > 1000; }, 10000);
    if (started)
        loads.WaitFor(1);
    return true;
}

}  // namespace web_probe
