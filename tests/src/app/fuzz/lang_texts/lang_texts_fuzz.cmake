# Fuzz target of the language texts: text tables, menus and the formatting of
# translated texts that carry printf-style conversions.
trader_add_fuzzer(lang_texts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lang_texts_fuzz.cpp
  LIBS app
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
