# Quick-trade tiles and their panel over the quote store: one quote tick of
# 12 tiles, and a list of 2,000 products set, filled and painted. Part of the
# quote list's benchmarks, beside the tile host's (tile_host.cmake).
if(TARGET quote_tiles AND TARGET bench_quote_list)
  target_sources(bench_quote_list PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tile_trade_bench.cpp)
  target_link_libraries(bench_quote_list PRIVATE quote_tiles)
endif()
