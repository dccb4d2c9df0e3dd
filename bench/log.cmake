# Log writer: lines per second at the highest level, from 1 and 4 threads.
if(TARGET app)
  trader_add_benchmark(bench_log SOURCES ${CMAKE_CURRENT_LIST_DIR}/log_writer_bench.cpp LIBS app Qt6::Core)
endif()
