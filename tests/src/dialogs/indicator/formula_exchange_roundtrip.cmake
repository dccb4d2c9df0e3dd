# The window probe's indicator export from one user, then import into a user without a
# formula file: the formulas arrive protected by the export's password while
# the exporting user's own records stay unprotected; skipping every
# conflict imports nothing.
#   cmake -DPROBE=... -DDIR=... -P formula_exchange_roundtrip.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})

function(probe expected_rc expected_out)
  execute_process(COMMAND ${PROBE} indicator ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc OR NOT out STREQUAL "${expected_out}\n")
    message(FATAL_ERROR "trader-window-probe indicator ${ARGN}: exit ${rc}, printed '${out}' (expected ${expected_rc}, "
                        "'${expected_out}')\n${err}")
  endif()
endfunction()

set(_users --data ${DIR}/data)
probe(0 "exported 2" export ${_users} --user alice --names MACD,KDJ --out ${DIR}/mine.xj --password pw)
probe(0 "name MACD favourite 1 protected 0 built-in 1" info MACD ${_users} --user alice)
probe(1 "imported 0" import ${DIR}/mine.xj ${_users} --user bob --answer 3)
probe(0 "imported 2" import ${DIR}/mine.xj ${_users} --user bob --answer 1)
probe(0 "name MACD favourite 0 protected 1 built-in 1" info MACD ${_users} --user bob)
probe(0 "name KDJ favourite 0 protected 1 built-in 1" info KDJ ${_users} --user bob)
if(NOT EXISTS ${DIR}/data/UserData/bob/formular.dat)
  message(FATAL_ERROR "the importing user's formular.dat was not saved")
endif()
message(STATUS "round trip ok")
