# Tile host: a repaint of 12 tiles and one wheel notch over 2,000 products.
# Part of the quote list's benchmarks: added to bench_quote_list when the
# quote list has one, else the program holds these alone.
if(TARGET quote_tiles_gallery)
  if(TARGET bench_quote_list)
    target_sources(bench_quote_list PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tile_host_bench.cpp)
    target_link_libraries(bench_quote_list PRIVATE quote_tiles_gallery)
  else()
    trader_add_benchmark(bench_quote_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/tile_host_bench.cpp
      ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS quote_tiles_gallery Qt6::Widgets)
  endif()
endif()
