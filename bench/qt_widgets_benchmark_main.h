#pragma once
// For benchmarks of windows: the shared main makes the application object
// (offscreen unless a platform is set) and runs these before it goes, so
// windows kept between benchmarks are gone before the application.
#include <functional>

void AtBenchmarkEnd(std::function<void()> cleanup);
