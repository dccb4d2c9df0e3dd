# Trade panel: a 1130 x 320 docked panel with 30 position rows and the
# summary open, rendered offscreen whole (panel, grids, buttons, strip): 3 ms.
# A tick of one product over 10,000 positions and 1,000 orders to its rows
# and the positions grid's repaint: 2 ms. Loading 5,000 positions and 5,000
# orders as the hub fills the lists: 300 ms. Enter on a market order in the
# order dialog to its row painted in the positions grid (in-process dealer):
# 10 ms. The account figures' refresh with the account column's repaint:
# 100 us. A language switch over 1,000 positions, 2,000 deals and 2,000
# notices: 200 ms. A click on a position's price in close mode 1 to the
# close order handed to the sender: 2 ms. Cancel-all over 1,000 pending
# orders to a recording sender: 20 ms.
if(TARGET tradepanel AND TARGET dealer)
  trader_add_benchmark(bench_tradepanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tradepanel_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_widgets_benchmark_main.cpp LIBS tradepanel dealer Qt6::Widgets)
  # The language switch reads the installation's language texts.
  target_compile_definitions(bench_tradepanel PRIVATE TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}")
endif()
