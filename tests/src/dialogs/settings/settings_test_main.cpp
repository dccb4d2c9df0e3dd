// Main of the settings tests: headless Qt with the web engine prepared as
// the terminal does (sandbox off as root, shared GL contexts), since later
// pages of this folder are web pages; then GoogleTest.
#include "login/explorer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    PrepareWebEngineBeforeApplication();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
