# Indicator formulas over 10,000 and 1,000,000 bars against hand-written loops.
if(TARGET formula)
  trader_add_benchmark(bench_formula SOURCES ${CMAKE_CURRENT_LIST_DIR}/formula_indicators.cpp LIBS formula)
endif()
