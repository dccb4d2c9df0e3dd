# Parsing of the hub's outside texts: pushed notices and the live programme list.
if(TARGET trade)
  trader_add_benchmark(bench_hub_web_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/hub_web_texts_bench.cpp LIBS trade)
endif()
