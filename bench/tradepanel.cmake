# Trade panel: a 1130 x 320 docked panel with 30 position rows and the
# summary open, rendered offscreen whole (panel, grids, buttons, strip): 3 ms.
if(TARGET tradepanel)
  trader_add_benchmark(bench_tradepanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tradepanel_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS tradepanel Qt6::Widgets)
endif()
