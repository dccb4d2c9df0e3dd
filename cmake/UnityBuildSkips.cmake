# Sources that cannot share a unity batch with the rest of their target
# (file-local names that another file of the target also defines). Each
# stays a translation unit of its own when TRADER_UNITY_BUILD is on. A name
# of one file can also silently hide another's in a batch (no compile
# error), so a file joins only when the tests pass with it.
function(trader_unity_skip target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(f IN LISTS ARGN)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} DIRECTORY ${_dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

trader_unity_skip(app
  src/app/config/config.cpp
  src/app/config/user_accounts.cpp
  src/app/config/user_usage_habit.cpp
  src/app/stats/behavior_stats.cpp
)
trader_unity_skip(app_gui
  src/app/gui/shared_draw/public_draw.cpp
)
trader_unity_skip(data
  src/data/market_stores.cpp
  src/data/product_dictionary.cpp
  src/data/server_clock.cpp
  src/data/tick_store.cpp
  src/data/trend_store.cpp
)
trader_unity_skip(dealer
  server/market/market_feeds.cpp
  server/product_table.cpp
  server/web/news_pages.cpp
  server/web/web_store.cpp
  server/wire_records.cpp
)
trader_unity_skip(formula
  src/formula/formula_vector_sweeps.cpp
)
trader_unity_skip(platform
  src/platform/profile_ini.cpp
)
trader_unity_skip(test_data
  # kDay, a number of seconds here, would hide the bar kind of the same
  # name in kline_store_test.cpp without a compile error.
  tests/src/data/day_sessions_test.cpp
  tests/src/data/market_data_interface_test.cpp
  tests/src/data/market_data_singleton_test.cpp
  tests/src/data/product_dictionary_test.cpp
  tests/src/data/product_search_test.cpp
  tests/src/data/quote_store_test.cpp
  tests/src/data/tick_store_test.cpp
  tests/src/data/trend_store_test.cpp
)
trader_unity_skip(test_formula
  tests/src/formula/formula_fused_recurrence_test.cpp
  tests/src/formula/formula_store_test.cpp
)
trader_unity_skip(test_server
  tests/server/web_services_test.cpp
)
trader_unity_skip(test_trade_hub
  tests/src/trade/hub/hub_quote_hook_test.cpp
  tests/src/trade/hub/hub_speed_test_test.cpp
  tests/src/trade/hub/pushed_notices_test.cpp
  tests/src/trade/hub/trading_module_test.cpp
)
trader_unity_skip(test_ui
  tests/src/ui/virtual_screen_test.cpp
)
trader_unity_skip(trade
  src/trade/hub/hub_small_handlers.cpp
  src/trade/hub/live_schedule.cpp
  src/trade/hub/pushed_notices.cpp
  src/trade/hub/trading_module.cpp
  src/trade/store/trade_rules.cpp
  src/trade/store/trade_scaling.cpp
  src/trade/store/trade_settings_files.cpp
)
trader_unity_skip(trader-probe
  tools/trader-probe/probe_market.cpp
  tools/trader-probe/probe_store_session.cpp
  tools/trader-probe/trader_probe_main.cpp
)
trader_unity_skip(ui
  src/ui/controls/page_wnd.cpp
  src/ui/controls/skin_button.cpp
  src/ui/grid/grid_print.cpp
  src/ui/grid/trade_combo_checks.cpp
)
