# Market-data store: clocks, calendar helpers, day sessions per pushed quote,
# and decoding a 1 MB K-line cache file.
if(TARGET data)
  trader_add_benchmark(bench_data SOURCES ${CMAKE_CURRENT_LIST_DIR}/market_data_bench.cpp LIBS data Qt6::Core)
endif()
# The quote store: pushed quotes merged and coalesced, change notices, pages.
if(TARGET data)
  trader_add_benchmark(bench_quote_store
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/quote_store_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/platform_main.cpp
    LIBS data Qt6::Core)
endif()
