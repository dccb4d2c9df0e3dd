// Main of every test program: headless Qt, its own home folder, then
// GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef TRADER_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// The terminal keeps its data folder under the home folder; a run of the
// terminal or a probe against the user's own home must not change what a
// test reads there, and parallel shards must not share one folder.
std::string UseFreshHome()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trader-test-home-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    setenv("HOME", pattern.c_str(), 1);
    for (const char* name : {"TRADER_DATA_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(name);
    return pattern;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object exists: without a display a
    // QApplication aborts, and test discovery runs without the test's env.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string home = UseFreshHome();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        TestApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return result;
}
