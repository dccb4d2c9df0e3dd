# Order ticket: one quote of the chosen product with both stop boxes
# checked (maps, flags, hints, band text, both profits): 20 us.
if(TARGET orders)
  trader_add_benchmark(bench_orders SOURCES ${CMAKE_CURRENT_LIST_DIR}/orders_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
    LIBS orders Qt6::Core)
endif()
