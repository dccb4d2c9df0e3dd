// The terminal's entry point: the environment the event loop needs, the
// application object and the terminal composed in src/terminal, then the
// event loop until the user leaves.
#include "app/log/log_writer.h"
#include "login/explorer.h"
#include "terminal/terminal_composition.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The plain Unix event dispatcher: its wake-ups coalesce, while the glib
    // one writes a wake-up for every posted message (five times slower at a
    // million quote notices). An explicit setting in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The HTML page views: shared GL contexts, and no browser sandbox for root.
    const bool webSandboxOff = PrepareWebEngineBeforeApplication();
    QApplication qtApp(argc, argv);

    TerminalComposition terminal;
    if (terminal.Start(QCoreApplication::arguments())) {
        if (webSandboxOff)
            WriteLog(1, "[web]: running as root: the page views run without the browser sandbox.");
        QApplication::exec();
    }
    return terminal.Finish();
}
