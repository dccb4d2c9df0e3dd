# Grid control interaction: a local sort, copying a selection as text, and
# one keystroke in the keyboard wizard.
if(TARGET ui)
  trader_add_benchmark(bench_grid_interaction SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_interaction_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS ui Qt6::Widgets)
endif()
