# Grid control: repaint, scroll step and quote tick of a 500 x 30 quote grid.
if(TARGET ui)
  trader_add_benchmark(bench_grid_repaint SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_repaint_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS ui Qt6::Widgets)
endif()
