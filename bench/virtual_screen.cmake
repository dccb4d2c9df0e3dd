# Pane host: one paint of a full-HD host after a 600 x 400 pane changed on layer 1.
if(TARGET ui)
  trader_add_benchmark(bench_virtual_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/virtual_screen_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS ui Qt6::Widgets)
endif()
