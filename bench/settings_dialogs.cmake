# Settings dialogs: opening the system settings dialog with its embedded
# default-setting page and pictures, shown offscreen and painted once,
# 150 ms; the same for the first-login popup, 150 ms. The account summary's
# refresh, 1 ms; opening the contract specification, 150 ms.
if(TARGET settings)
  trader_add_benchmark(bench_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_dialogs_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/settings_account_spec_bench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
                       LIBS settings Qt6::Widgets)
  target_compile_definitions(bench_settings PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_settings trader_install_tree)
endif()
