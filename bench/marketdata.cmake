# Market data: the price walk, quote decoding at the library, bar answers of the history server,
# the stored records (kept bars, bar cache file, server list) written and read back,
# quotes pushed through the library on loopback.
if(TARGET dealer AND TARGET marketdata)
  trader_add_benchmark(bench_marketdata SOURCES ${CMAKE_CURRENT_LIST_DIR}/marketdata_bench.cpp LIBS dealer marketdata)
  trader_add_benchmark(bench_marketdata_push SOURCES ${CMAKE_CURRENT_LIST_DIR}/marketdata_push_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
                       LIBS dealer marketdata trader_probe_client)
endif()
