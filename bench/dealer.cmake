# Demo dealer: a market order's round trip with its commit, and one quote
# against a thousand pending orders.
if(TARGET dealer AND TARGET trader_probe_client)
  trader_add_benchmark(bench_dealer SOURCES ${CMAKE_CURRENT_LIST_DIR}/dealer_bench.cpp LIBS dealer trader_probe_client)
endif()
