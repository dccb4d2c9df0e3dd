# Formula compiler and interpreter fuzzing: any text over a few small bar sets.
trader_add_fuzzer(fuzz_formula
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formula_fuzz.cpp
  LIBS formula Qt6::Core
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
