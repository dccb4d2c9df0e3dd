# The server lists sent for the user: a 256-server answer parsed and both
# server files rewritten atomically (5 ms).
if(TARGET login)
  trader_add_benchmark(bench_login_server_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_server_list_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp LIBS login)
endif()
