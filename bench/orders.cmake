# Order ticket: one quote of the chosen product with both stop boxes
# checked (maps, flags, hints, band text, both profits): 20 us. Order
# submission: a market order prepared, 20 us; sent to the in-process
# dealer's acknowledgement in the hub's queue, 5 ms.
if(TARGET orders AND TARGET dealer)
  trader_add_benchmark(bench_orders SOURCES ${CMAKE_CURRENT_LIST_DIR}/orders_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
    LIBS orders dealer Qt6::Core)
endif()
