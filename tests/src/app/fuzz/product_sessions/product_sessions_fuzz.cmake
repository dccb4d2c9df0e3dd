# Fuzz target of the product-session tables (config/gamename*.xml).
trader_add_fuzzer(product_sessions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/product_sessions_fuzz.cpp
  LIBS app
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
