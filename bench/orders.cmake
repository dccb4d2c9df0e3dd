# Order ticket: one quote of the chosen product with both stop boxes
# checked (maps, flags, hints, band text, both profits): 20 us. Order
# submission: a market order prepared, 20 us; sent to the in-process
# dealer's acknowledgement in the hub's queue, 5 ms. Order window: the
# expanded pending page rendered offscreen whole, 2 ms; one quote of the
# chosen product through the ticket and the repaint it causes, 1 ms;
# opening for a product with 2,000 listed, painted, 5 ms; the first fill
# of that list, 50 ms; Enter on a market order to the success page, 10 ms.
# Stop-loss / take-profit window: one quote of the position's product and
# its repaint, 1 ms; Enter on a new stop-loss to the success page, 10 ms.
# Close window's batch page: 1,000 positions listed, ticked, summed and
# painted, 20 ms.
if(TARGET orders AND TARGET dealer AND TARGET orders_gui)
  trader_add_benchmark(bench_orders SOURCES ${CMAKE_CURRENT_LIST_DIR}/orders_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/orders_dialog_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS orders orders_gui dealer Qt6::Widgets)
endif()
