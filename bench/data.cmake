# Market-data store: clocks, calendar helpers, day sessions per pushed quote,
# decoding a 1 MB K-line cache file, the search and the dictionary's arrival.
if(TARGET data)
  trader_add_benchmark(bench_data SOURCES ${CMAKE_CURRENT_LIST_DIR}/market_data_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/product_dictionary_bench.cpp LIBS data Qt6::Core)
endif()
if(TARGET data)
  trader_add_benchmark(bench_kline_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/kline_store_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp LIBS data Qt6::Core)
endif()
# The quote store: pushed quotes merged and coalesced, change notices, pages.
if(TARGET data)
  trader_add_benchmark(bench_quote_store
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/quote_store_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
    LIBS data Qt6::Core)
endif()
