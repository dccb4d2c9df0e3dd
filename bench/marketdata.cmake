# Market data: the price walk, quote decoding at the library, bar answers of the history server.
if(TARGET dealer AND TARGET marketdata)
  trader_add_benchmark(bench_marketdata SOURCES ${CMAKE_CURRENT_LIST_DIR}/marketdata_bench.cpp LIBS dealer marketdata)
endif()
