# Real/demo account service: one configuration-centre invoke parameter built
# with the dealer's key, and a phone query to the in-process dealer.
if(TARGET login AND TARGET dealer)
  trader_add_benchmark(bench_login_centre SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_centre_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_benchmark_main.cpp LIBS login dealer)
endif()
