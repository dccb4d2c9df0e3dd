#pragma once
// Drives a web view headless for the probe, the tests and the benchmark:
// scripts run to their result, loads waited for, real mouse events sent to
// the view's render widget at places the page reports.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPoint>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

namespace web_driver {

// Runs the event loop until done() or the timeout; true when done.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while.
inline void Pump(int ms)
{
    WaitUntil([] { return false; }, ms);
}

// The script's value; nullopt on timeout.
inline std::optional<QVariant> RunJs(QWebEngineView* view, const QString& script, int timeoutMs = 5000)
{
    // On the heap: a result that comes after the timeout still has somewhere to go.
    struct Result {
        bool done = false;
        QVariant value;
    };
    auto result = std::make_shared<Result>();
    view->page()->runJavaScript(script, [result](const QVariant& v) {
        result->value = v;
        result->done = true;
    });
    if (!WaitUntil([&result] { return result->done; }, timeoutMs))
        return std::nullopt;
    return result->value;
}

// Counts the view's finished loads from now on. Not the view's child: it
// may live on the stack beside the view.
class LoadCounter : public QObject {
public:
    explicit LoadCounter(QWebEngineView* view)
    {
        connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
            ++finished;
            lastOk = ok;
        });
    }
    bool WaitFor(int count, int timeoutMs = 15000)
    {
        return WaitUntil([&] { return finished >= count; }, timeoutMs);
    }
    int finished = 0;
    bool lastOk = false;
};

// The centre of the first element matching the selector, in view pixels.
inline std::optional<QPoint> ElementCentre(QWebEngineView* view, const QString& selector)
{
    // The selector as a JSON string literal, whatever it holds.
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    const QString script = QStringLiteral(
                               "(function(){var e=document.querySelector(%1);if(!e)return null;"
                               "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                               "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)];})()")
                               .arg(literal);
    const std::optional<QVariant> value = RunJs(view, script);
    if (!value)
        return std::nullopt;
    const QVariantList xy = value->toList();
    if (xy.size() != 2)
        return std::nullopt;
    return QPoint(xy[0].toInt(), xy[1].toInt());
}

// A press and a release of the button at pos, as the window system would
// deliver them to the render widget.
inline bool ClickAt(QWebEngineView* view, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPointF local(pos);
    const QPointF global(target->mapToGlobal(pos));
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

}  // namespace web_driver
