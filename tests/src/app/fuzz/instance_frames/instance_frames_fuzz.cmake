# Fuzz target of the single-instance socket's frames (activation, copy-data).
if(TARGET app_gui)
  trader_add_fuzzer(instance_frames
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/instance_frames_fuzz.cpp
    LIBS app_gui
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
endif()
