# Demo dealer: a market order's round trip with its commit, one quote
# against a thousand pending orders, and a market page of a long list.
if(TARGET dealer AND TARGET trader_probe_client AND TARGET marketdata)
  trader_add_benchmark(bench_dealer SOURCES ${CMAKE_CURRENT_LIST_DIR}/dealer_bench.cpp
                       LIBS dealer trader_probe_client marketdata)
endif()
