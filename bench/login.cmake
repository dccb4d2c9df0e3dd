# The login end to end: from the login click to the product dictionary
# (notice 27) through the trade login, the market-data test and the
# libraries' binding, against the demo dealer on loopback (1.5 s).
if(TARGET login AND TARGET shell AND TARGET dealer)
  trader_add_benchmark(bench_login SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS login shell dealer Qt6::Widgets)
  target_compile_definitions(bench_login PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_login trader_install_tree)
endif()
