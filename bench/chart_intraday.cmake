# The time-sharing chart's model work: a re-read of its minutes with two
# sub-pane formulas, no painting, and its full repaint; the tick lists'
# reload and repaint; a quote tick through the chart and its side panel, and
# their full repaint; a quote tick through the quick-trade panel; a quote
# and a tick notice through the tick-list page; the tick chart's load of
# its window with MACD and a zoom with its reload, a new tick through the
# tick chart with its frame and a pointer move over it.
if(TARGET chart_intraday)
  trader_add_benchmark(bench_chart_intraday SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_tick_lists_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_side_panel_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_quick_trade_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_tick_list_view_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_tick_chart_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/chart_intraday_quote_pusher.h
                       LIBS chart_intraday Qt6::Widgets)
endif()
