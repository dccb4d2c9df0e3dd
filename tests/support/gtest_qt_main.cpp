// Main of every test program: headless Qt, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef TRADER_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    // Must be set before the application object exists: without a display a
    // QApplication aborts, and test discovery runs without the test's env.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
