#pragma once
// For benchmarks of windows: the shared main makes the application object
// (offscreen unless a platform is set) and runs these before it goes, so
// windows kept between benchmarks are gone before the application.
#include <functional>

void AtBenchmarkEnd(std::function<void()> cleanup);

// One T made at the first call and kept for every later benchmark of the
// program, deleted at the end with the windows.
template <class T>
T& KeptUntilBenchmarkEnd()
{
    static T* kept = [] {
        auto* made = new T();
        AtBenchmarkEnd([made] { delete made; });
        return made;
    }();
    return *kept;
}
