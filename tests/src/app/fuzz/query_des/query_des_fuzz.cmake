# Fuzz target of the query-string splitter and the DES hexadecimal decoder.
trader_add_fuzzer(query_des
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/query_des_fuzz.cpp
  LIBS app
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
