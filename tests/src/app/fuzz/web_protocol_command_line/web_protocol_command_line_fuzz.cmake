# Fuzz target of the URL-scheme link parser.
if(TARGET app)
  trader_add_fuzzer(web_protocol_command_line
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_protocol_command_line_fuzz.cpp
    LIBS app
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
endif()
