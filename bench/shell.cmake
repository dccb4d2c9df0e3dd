# Main frame: the terminal's start up to the login window, a repaint of
# the workspace frame at 1920 x 1080, stored pages, mouse moves over the page,
# the chart tool strip (its repaint, its line commands), the pane-drag
# tracker on every event, the drag image's glide, the status bar's repaint,
# the tool bar's fitting, the mini-mode window's repaint, account summary
# and slide step, its quote grid's quote notice and refresh, the product
# chooser's tab reload, and the floating tool bar's repaint and slide.
if(TARGET shell)
  trader_add_benchmark(bench_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_layout_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_tools_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_panes_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_menus_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_bars_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_mini_mode_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_mini_grid_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/shell_full_screen_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS shell Qt6::Widgets)
  target_compile_definitions(bench_shell PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_shell trader trader_install_tree)
endif()
