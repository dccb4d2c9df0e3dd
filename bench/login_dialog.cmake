# The login window: creating and first painting it offscreen with three
# remembered accounts (100 ms), and one full repaint in either style (3 ms);
# each account-binding dialog created and first painted (50 ms); a 50-server
# speed-test result applied and sorted (5 ms), the speed-test dialog's and the
# connection balloon's repaint (5 ms, 1 ms).
if(TARGET login)
  trader_add_benchmark(bench_login_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_dialog_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_binding_dialogs_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_dialog_speed_test_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS login Qt6::Widgets)
  target_compile_definitions(bench_login_dialog PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_login_dialog trader_install_tree)
endif()
