# Record codec: position records encoded into a frame and decoded back.
if(TARGET protocol)
  trader_add_benchmark(bench_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol_records_bench.cpp LIBS protocol)
endif()
