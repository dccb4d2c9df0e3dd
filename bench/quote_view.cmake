# Quote list view: a burst of quote notices folded into one refill and paint,
# and a tab switch to a 2,000-product list, against fixture stores.
if(TARGET quote_view AND TARGET quote_grid_fixture)
  trader_add_benchmark(bench_quote_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/quote_view_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS quote_view quote_grid_fixture Qt6::Widgets)
  target_compile_definitions(bench_quote_view PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_quote_view trader_install_tree)
endif()
