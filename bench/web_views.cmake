# Web views: a report view made and a local page loaded to its end, the
# process's first view (the engine's start) shown beside the later ones,
# 1 s; a 2 KB query value percent-encoded, 20 us. The report window against
# the loopback dealer: the web login to the ticket, 150 ms; the news page
# shown, 1 s; the message centre opened to both lists drawn, 1 s. The
# message centre's model: both lists from their answers, 5 ms; a
# detail page written, 2 ms. The version notice: an answer with a few KB
# of release notes read and its page written, 2 ms. The pushed-notice popup:
# a 4 KB notice reduced, laid out and painted offscreen, 5 ms.
if(TARGET web_gui AND TARGET dealer)
  trader_add_benchmark(
    bench_web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_views_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/web_report_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/web_message_centre_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/web_version_notice_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/web_notice_popup_bench.cpp
            ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS web_gui dealer Qt6::Widgets)
  target_compile_definitions(bench_web PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_web trader_install_tree)
endif()
