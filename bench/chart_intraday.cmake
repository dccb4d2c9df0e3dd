# The time-sharing chart's re-read of its minutes with two sub-pane formulas
# and its full repaint; the tick lists' reload and repaint.
if(TARGET chart_intraday)
  trader_add_benchmark(bench_chart_intraday SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_tick_lists_bench.cpp
                       LIBS chart_intraday Qt6::Widgets)
endif()
