# Each program answers --help with exit 0 and its usage on standard output,
# and refuses an unknown option, subsystem, subcommand or command with exit 2
# and its usage on standard error. Nothing here reaches a dealer or draws.
cmake_minimum_required(VERSION 3.25)
set(ENV{QT_QPA_PLATFORM} offscreen)

function(expect rc stream pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(stream STREQUAL "out")
    set(text "${out}")
  else()
    set(text "${err}")
  endif()
  if(NOT got EQUAL rc OR NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${ARGN}: exit ${got} (expected ${rc}), '${pattern}' sought in std${stream}\n"
                        "out: ${out}\nerr: ${err}")
  endif()
endfunction()

expect(0 out "usage: trader-gallery" ${GALLERY} --help)
expect(0 out "  draw " ${GALLERY} --help)
expect(2 err "usage: trader-gallery" ${GALLERY} --bogus)
expect(2 err "usage: trader-gallery" ${GALLERY} --only nosuch --out ${CMAKE_CURRENT_BINARY_DIR}/unused)
expect(2 err "usage: trader-gallery" ${GALLERY} --only chart --skin 7 --out ${CMAKE_CURRENT_BINARY_DIR}/unused)

expect(0 out "usage: trader-window-probe SUBCOMMAND" ${WINDOW_PROBE} --help)
expect(2 err "usage: trader-window-probe SUBCOMMAND" ${WINDOW_PROBE})
expect(2 err "unknown subcommand nosuch.*usage: trader-window-probe" ${WINDOW_PROBE} nosuch)
foreach(sub chart intraday draw orders indicator web)
  expect(0 out "usage: trader-window-probe ${sub} " ${WINDOW_PROBE} ${sub} --help)
  expect(2 err "usage: trader-window-probe ${sub} " ${WINDOW_PROBE} ${sub} nosuch-command)
  expect(2 err "usage: trader-window-probe ${sub} " ${WINDOW_PROBE} ${sub} nosuch-command --bogus 1)
endforeach()
# An unknown option beside a known command.
expect(2 err "usage: trader-window-probe chart " ${WINDOW_PROBE} chart state --bogus)
expect(2 err "usage: trader-window-probe orders " ${WINDOW_PROBE} orders --dealer d --account a --password p
       --bogus 1 close 1)
expect(2 err "usage: trader-window-probe web " ${WINDOW_PROBE} web page x.html --bogus 1)

expect(0 out "Usage: .*trader-probe" ${PROBE} --help)
expect(2 err "trader-probe: Unknown option 'bogus'" ${PROBE} --bogus login)
expect(2 err "trader-probe: unknown command dance" ${PROBE} dance)
