# Indicators as a bar chart asks the bar store for them (the formula engine
# registered behind the store).
if(TARGET formula)
  trader_add_benchmark(bench_bar_store_indicators SOURCES ${CMAKE_CURRENT_LIST_DIR}/bar_store_indicators_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
                       LIBS formula Qt6::Core)
endif()
