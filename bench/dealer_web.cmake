# Demo dealer's web services: the web login, an account page and the
# statistics sink over kept-alive HTTPS connections, an admin notice to a
# message client, and the dealer's memory under the web soak.
if(TARGET dealer AND TARGET app AND TARGET trader_probe_client)
  trader_add_benchmark(bench_dealer_web SOURCES ${CMAKE_CURRENT_LIST_DIR}/dealer_web_bench.cpp
    LIBS dealer app trader_probe_client PkgConfig::CPP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
endif()
