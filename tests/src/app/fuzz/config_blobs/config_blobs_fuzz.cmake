# Fuzz target of the configuration's store-blob decoders.
trader_add_fuzzer(config_blobs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_blobs_fuzz.cpp
  LIBS app
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
