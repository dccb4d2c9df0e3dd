// trader-window-probe web: loads one page headless in a dialog's web view
// and prints what a person checks: each load with its title, every link the
// view routed (and what the view did with it) and every bridge call.
//   web page FILE|URL [--kind qv|cjrl|report] [--click CSS] [--js EXPR] [--shot PNG]
// With --dealer it runs the hub's report windows instead (web_probe_dealer.h).
// With --dealer DIR version it runs the login window's version check (web_probe_version.h).
#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "login/explorer.h"
#include "platform/window_message.h"
#include "web/gui/html_view.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/gui/tools/web_probe_click.h"
#include "web/gui/tools/web_probe.h"
#include "web/gui/tools/web_probe_dealer.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

using web_probe::Print;

// The dialog the view stands in: prints the links its view posts.
class ProbeDialog : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::HtmlViewLink)
            if (auto* text = dynamic_cast<platform::ValuePayload<QString>*>(m.payload))
                Print(QStringLiteral("parent message: %1").arg(text->value));
        return 0;
    }
};

// The bridge's calendar reload needs a main window; the probe's dialog is one.
class ProbeMainFrame : public IMainFrameService {
public:
    explicit ProbeMainFrame(QWidget* window) : m_window(window) {}
    bool CreateFrame() override { return true; }
    QWidget* MainWindow() override { return m_window; }
    void Hide() override {}
    void ShowMaximized() override {}
    void Activate() override {}
    void ShowReLoginDlg(const QString&) override {}
    void SetShownMarker(int) override {}

private:
    QWidget* m_window;
};

int Usage()
{
    std::fprintf(stderr, "usage: %s", kWebProbeUsage);
    return 2;
}

}  // namespace

const char kWebProbeUsage[] =
    "trader-window-probe web page FILE|URL [--kind qv|cjrl|report] [--click CSS] [--js EXPR] [--shot PNG]\n"
    "       trader-window-probe web --dealer DIR --account A --password P COMMAND [--lang 0|1|2] [--skin 0|1]\n"
    "  COMMAND: report KIND [--click CSS] [--shot PNG] | trade-record | account CODE | messages\n"
    "         | message-centre [--click ELEMENT-ID] [--shot PNG] | popup [--shot PNG]\n"
    "       trader-window-probe web --dealer DIR version\n";

int RunWebProbe(int argc, char** argv)
{
    PrepareWebEngineBeforeApplication();
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--dealer")))
        return RunWebDealerProbe(app.arguments());
    QString page, kind = QStringLiteral("qv"), click, js, shot;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("page") && i == 1 && hasValue)
            page = args[++i];
        else if (a == QLatin1String("--kind") && hasValue)
            kind = args[++i];
        else if (a == QLatin1String("--click") && hasValue)
            click = args[++i];
        else if (a == QLatin1String("--js") && hasValue)
            js = args[++i];
        else if (a == QLatin1String("--shot") && hasValue)
            shot = args[++i];
        else
            return Usage();
    }
    if (page.isEmpty() ||
        (kind != QLatin1String("qv") && kind != QLatin1String("cjrl") && kind != QLatin1String("report")))
        return Usage();
    if (QFileInfo::exists(page))
        page = QFileInfo(page).absoluteFilePath();

    SetLinkLauncherForTesting([](const QString& link) {
        Print(QStringLiteral("open in browser: %1").arg(link));
        return true;
    });
    ProbeDialog dialog;
    dialog.resize(900, 600);
    ProbeMainFrame frame(&dialog);
    GetAppServices().mainFrame = &frame;

    CQVHtmlView* view = kind == QLatin1String("cjrl")     ? new CCjrlView(&dialog)
                        : kind == QLatin1String("report") ? new CReportHtmlView(&dialog)
                                                          : new CQVHtmlView(&dialog);
    view->m_bOpenLinkInBrowser = kind == QLatin1String("qv");
    view->setGeometry(dialog.rect());
    dialog.show();

    web_driver::LoadCounter loads(view);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool ok) {
        Print(QStringLiteral("load: %1 %2").arg(view->url().toString(), ok ? "ok" : "failed"));
        Print(QStringLiteral("title: %1").arg(view->title()));
    });
    QObject::connect(view, &CQVHtmlView::linkRouted, view,
                     [](const QString& link) { Print(QStringLiteral("link: %1").arg(link)); });
    QObject::connect(view, &CQVHtmlView::bridgeCalled, view,
                     [](const QString& call) { Print(QStringLiteral("bridge: %1").arg(call)); });

    if (!view->Navigate(page)) {
        Print(QStringLiteral("refused: %1").arg(page));
        GetAppServices().mainFrame = nullptr;
        return 1;
    }
    if (!loads.WaitFor(1)) {
        Print(QStringLiteral("timeout: the page did not finish loading"));
        GetAppServices().mainFrame = nullptr;
        return 1;
    }
    int status = 0;
    if (!js.isEmpty()) {
        const std::optional<QVariant> value = web_driver::RunJs(view, js);
        Print(value ? QStringLiteral("js: %1").arg(value->toString()) : QStringLiteral("js: timeout"));
    }
    if (!click.isEmpty() && !web_probe::ClickAndWait(view, click))
        status = 1;
    if (!shot.isEmpty()) {
        web_driver::Pump(300);
        Print(view->grab().save(shot) ? QStringLiteral("shot: %1").arg(shot) : QStringLiteral("shot: failed"));
    }
    delete view;
    GetAppServices().mainFrame = nullptr;
    SetLinkLauncherForTesting({});
    return status;
}
