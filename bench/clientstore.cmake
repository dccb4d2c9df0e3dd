# Local store: layout blob save/load and small configuration blob reads.
if(TARGET clientstore AND TARGET app)
  trader_add_benchmark(bench_clientstore SOURCES ${CMAKE_CURRENT_LIST_DIR}/clientstore_bench.cpp LIBS clientstore app)
endif()
