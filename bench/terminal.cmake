# The whole terminal as the program composes it: from the login click to the
# shown workspace with the dealer's quotes, against the demo dealer on
# loopback (2 s).
find_package(Qt6 REQUIRED COMPONENTS Test)
if(TARGET terminal AND TARGET dealer)
  trader_add_benchmark(bench_terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp
    LIBS terminal dealer Qt6::Widgets Qt6::Test)
  target_compile_definitions(bench_terminal PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_terminal trader_install_tree)
endif()
