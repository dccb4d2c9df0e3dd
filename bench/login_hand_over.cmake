# The login to the shown workspace: the click to the stand-in frame shown
# through the completion, the user's settings present and the disclaimer
# agreed before (first login 2 s, a second after ResetData 3 s). Its own
# program, so that the first round is the process's first login.
if(TARGET login AND TARGET shell AND TARGET dealer)
  trader_add_benchmark(bench_login_hand_over SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_hand_over_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp
    LIBS login shell dealer Qt6::Widgets)
  target_compile_definitions(bench_login_hand_over PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
  add_dependencies(bench_login_hand_over trader_install_tree)
endif()
