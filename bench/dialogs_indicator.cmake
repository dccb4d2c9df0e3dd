# Indicator and chart dialogs: a full repaint of the drawing palette, 300 us;
# building, laying out and grabbing the drawn-object properties dialog
# offscreen, 20 ms; localising the function help table, 2 ms; opening the
# insert-function dialog with its tree filled and laid out, 30 ms; opening
# the indicator parameter dialog on an eight-parameter formula offscreen,
# 20 ms; the formula editor's test of a MACD-sized formula, 1 ms; colouring
# a formula source of 8,000 tokens after one keystroke, 8 ms; opening the
# formula editor on MACD offscreen, 40 ms; filling the formula tree's
# category view with 1,000 formulas in 30 categories, nodes expanded, 30 ms;
# opening the full formula manager offscreen on 1,000 formulas, 50 ms; one
# refill of both lists of the strip settings with 500 formulas, 10 ms.
if(TARGET dialogs_indicator)
  trader_add_benchmark(bench_dialogs_indicator SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_palette_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_properties_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_param_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_formula_help_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_test_compile_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_source_edit_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_formula_editor_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_formula_tree_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_formula_manager_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/dialogs_indicator_strip_settings_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
                       LIBS dialogs_indicator Qt6::Widgets)
  target_compile_definitions(bench_dialogs_indicator PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
endif()
