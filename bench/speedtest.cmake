# Speed test: the dealer's two market-data servers probed on loopback, and a
# list with silent servers finishing within one probe time-out.
if(TARGET speedtest AND TARGET dealer)
  trader_add_benchmark(bench_speedtest SOURCES ${CMAKE_CURRENT_LIST_DIR}/speedtest_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp LIBS speedtest dealer Qt6::Network)
endif()
