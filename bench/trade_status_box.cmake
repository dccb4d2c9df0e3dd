# The session hub's status box: one offscreen repaint during a re-login
# countdown (it repaints every second then) and with the trade window ticking: 2 ms.
if(TARGET trade_gui)
  trader_add_benchmark(bench_trade_status_box SOURCES ${CMAKE_CURRENT_LIST_DIR}/trade_status_box_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS trade_gui Qt6::Widgets)
endif()
