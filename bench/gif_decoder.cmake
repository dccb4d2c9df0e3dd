# GIF decoder: every frame of a 100-frame 400 x 300 animation.
if(TARGET ui)
  trader_add_benchmark(bench_gif_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_decoder_bench.cpp
    ${PROJECT_SOURCE_DIR}/src/ui/images/gif_writer.cpp LIBS ui Qt6::Gui)
endif()
