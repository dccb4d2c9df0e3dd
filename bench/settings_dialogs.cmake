# Settings dialogs: opening the system settings dialog with its embedded
# default-setting page and pictures, shown offscreen and painted once,
# 150 ms; the same for the first-login popup, 150 ms. The account summary's
# refresh, 1 ms; opening the contract terms, 150 ms. The favourites block
# manager and the column chooser. The page manager over 100 pages, 150 ms;
# the product table over 2,000 products, first page drawn, 150 ms, and its
# next page, 20 ms. The hot-key dialog, 150 ms, and the keyboard wizard's
# first letter over a 2,000-product dictionary, 20 ms. The proxy dialog and
# the trade disclaimer (page control made, page requested), 150 ms each.
# The live-room popup's repaint, expanded with a start notice, 2 ms.
# The swap report's ten-row answer into its grid, 2 ms.
if(TARGET settings)
  trader_add_benchmark(
    bench_settings
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_dialogs_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_account_terms_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_favourites_columns_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_page_product_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_hot_keys_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_proxy_disclaimer_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_live_room_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/settings_swap_report_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS settings Qt6::Widgets)
  target_compile_definitions(bench_settings PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_settings trader_install_tree)
endif()
