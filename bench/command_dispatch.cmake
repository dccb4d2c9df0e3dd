# Key dispatch: a key press turned into its hot-key name, looked up in the
# hot-key table and mapped to its command.
if(TARGET app_gui)
  trader_add_benchmark(bench_command_dispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_dispatch_bench.cpp
    LIBS app_gui)
endif()
