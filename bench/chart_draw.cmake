# The drawing tools' renderer: the per-object cost of clipping and dispatch;
# the K-line manager's layer paint and hover over a busy pane.
if(TARGET chart_draw)
  trader_add_benchmark(bench_chart_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_draw_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_draw_conversion_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_draw_cycles_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_draw_manager_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
                       LIBS chart_draw Qt6::Widgets)
endif()
