# Trade store: product lookups by code, source, symbol id and alias over
# 2,000 products, the profit of a cross-currency position, and one
# uncontended push plus pop of the command queue.
if(TARGET trade)
  trader_add_benchmark(bench_trade SOURCES ${CMAKE_CURRENT_LIST_DIR}/trade_store_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp LIBS trade Qt6::Core)
endif()
# The contract terms text with 50 trading-time records: 1 ms.
if(TARGET trade)
  trader_add_benchmark(bench_contract_terms_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/contract_terms_json_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp
    LIBS trade Qt6::Core)
endif()
