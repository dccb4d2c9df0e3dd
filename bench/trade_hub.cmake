# Session hub: connect, TLS handshake and trade login through the hub to the
# accepted login information against the demo dealer on loopback.
if(TARGET trade AND TARGET dealer)
  trader_add_benchmark(bench_trade_hub SOURCES ${CMAKE_CURRENT_LIST_DIR}/trade_hub_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp LIBS trade dealer)
  # The drain's notices are written from the installation's text tables.
  target_compile_definitions(bench_trade_hub PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_trade_hub trader_install_tree)
endif()
