trader_add_fuzzer(archive_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_reader_fuzz.cpp
  LIBS formula
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/archive_reader)
trader_add_fuzzer(exchange_import
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_import_fuzz.cpp
  LIBS formula
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/exchange_import)
