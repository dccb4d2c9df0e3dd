# Platform layer: profile reads (first and repeated) and posting and
# delivering 1,000,000 window messages.
if(TARGET platform)
  trader_add_benchmark(bench_platform
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
            ${CMAKE_CURRENT_LIST_DIR}/platform_ini.cpp
            ${CMAKE_CURRENT_LIST_DIR}/platform_messages.cpp
    LIBS platform)
endif()
