# Demo dealer under load: 50 logins at once, a market order while wrong logins
# come in, a history request while another connection floods; a separate
# trader-dealer's memory under a history flood and disk under records and uploads.
if(TARGET dealer AND TARGET trader_probe_client)
  trader_add_benchmark(bench_dealer_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/dealer_load_bench.cpp
    LIBS dealer trader_probe_client OpenSSL::Crypto OpenSSL::SSL PkgConfig::CPP_HTTPLIB)
  # The memory and disk figures are a separate trader-dealer's.
  target_compile_definitions(bench_dealer_load PRIVATE TRADER_DEALER_PROGRAM="$<TARGET_FILE:trader-dealer>")
  add_dependencies(bench_dealer_load trader-dealer)
endif()
