// The terminal's entry point: the application object runs start-up,
// the event loop and shut-down.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
