# Fuzz target of the desktop-entry reader (autostart and scheme entries).
trader_add_fuzzer(desktop_entry
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_entry_fuzz.cpp
  LIBS app
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
