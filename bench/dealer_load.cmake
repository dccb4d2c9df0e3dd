# Demo dealer under load: 50 logins at once, a market order while wrong logins
# come in, a history request while another connection floods.
if(TARGET dealer AND TARGET trader_probe_client)
  trader_add_benchmark(bench_dealer_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/dealer_load_bench.cpp
    LIBS dealer trader_probe_client)
endif()
