# The K-line chart's model work: a quote's refresh and a page scroll with
# their loads and formulas, no painting; the title strip's menus and product
# lists, the indicator strip's list and the order lines; the whole chart view.
if(TARGET chart_kline)
  trader_add_benchmark(bench_chart_kline SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_kline_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_kline_title_strip_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_kline_selector_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_kline_order_lines_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_kline_view_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
                       LIBS chart_kline quote_grid_fixture Qt6::Widgets)
  target_compile_definitions(bench_chart_kline PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
endif()
