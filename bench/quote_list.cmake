# Quote grid: a pushed quote's refill and paint in a 2,000-row list with 40
# rows on screen, and the rows of a new 2,000-product list filled and painted.
if(TARGET quote_grid_fixture)
  trader_add_benchmark(bench_quote_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/quote_list_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS quote_grid_fixture Qt6::Widgets)
  target_compile_definitions(bench_quote_list PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_quote_list trader_install_tree)
endif()
