# Helpers shared by every folder's CMakeLists.txt.

define_property(GLOBAL PROPERTY TRADER_TERMINAL_LIBS
  BRIEF_DOCS "Folder libraries linked into the terminal"
  FULL_DOCS "Folder libraries linked into the terminal")

# The build tree's bin/ is a runnable installation: shipped files are copied
# there by the folders that own them (config/, res/), attached to this target.
add_custom_target(trader_install_tree ALL)

# trader_terminal_link(<target>): link <target> into the trader executable.
function(trader_terminal_link target)
  set_property(GLOBAL APPEND PROPERTY TRADER_TERMINAL_LIBS ${target})
endfunction()

# trader_copy_tree(<name> <source dir> <dest dir relative to bin/> [EXCLUDE regex...])
# Copies a folder of shipped files into the installation tree at build time,
# again whenever one of its files changes.
function(trader_copy_tree name src dest)
  cmake_parse_arguments(C "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE ${src} ${src}/*)
  list(FILTER _files EXCLUDE REGEX "CMakeLists.txt$")
  foreach(_skip IN LISTS C_EXCLUDE)
    list(FILTER _files EXCLUDE REGEX "${_skip}")
  endforeach()
  # A copy whose source was removed would linger and be read as shipped
  # (a stale text table changed what the terminal shows): the list kept from
  # the last configure says which copies were ours to remove.
  set(_kept ${CMAKE_BINARY_DIR}/install-tree-lists/${name}.txt)
  if(EXISTS ${_kept})
    file(STRINGS ${_kept} _before)
    foreach(f IN LISTS _before)
      if(NOT f IN_LIST _files)
        file(REMOVE ${TRADER_INSTALL_TREE}/${dest}/${f})
      endif()
    endforeach()
  endif()
  list(JOIN _files "\n" _list)
  file(WRITE ${_kept} "${_list}\n")
  set(_outputs)
  foreach(f IN LISTS _files)
    set(_out ${TRADER_INSTALL_TREE}/${dest}/${f})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src}/${f} ${_out}
      DEPENDS ${src}/${f} VERBATIM)
    list(APPEND _outputs ${_out})
  endforeach()
  add_custom_target(${name} DEPENDS ${_outputs})
  add_dependencies(trader_install_tree ${name})
endfunction()

# trader_add_gtest(<name> SOURCES ... LIBS ... [GUI] [OWN_MAIN] [EACH_CASE])
# One GoogleTest program, registered with CTest test by test (EACH_CASE: so
# even when the others run in shards). The shared main
# sets QT_QPA_PLATFORM=offscreen and creates the Qt application object (a
# QApplication with GUI, else a QCoreApplication). Tests see TRADER_SOURCE_DIR
# (the repository) and TRADER_INSTALL_TREE (the build's bin/) as definitions.
function(trader_add_gtest name)
  cmake_parse_arguments(T "GUI;OWN_MAIN;EACH_CASE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    # The sources bring their own main.
  elseif(T_GUI)
    target_link_libraries(${name} PRIVATE trader_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE trader_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TRADER_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRADER_INSTALL_TREE="${TRADER_INSTALL_TREE}"
    TRADER_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    TRADER_DEALER_PRODUCTS="${PROJECT_SOURCE_DIR}/server/data/products.json")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  add_dependencies(${name} trader_install_tree)
  if(TRADER_TEST_EACH_CASE OR T_EACH_CASE)
    set(_prefix "")
    if(T_EACH_CASE)
      set(_prefix "${name}/")
    endif()
    gtest_discover_tests(${name}
      TEST_PREFIX "${_prefix}"
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  else()
    # Starting a GUI test program costs about a quarter of a second of loader
    # work, more than most of its cases take: the program runs in a few
    # shards (by its number of cases), each a CTest test of its own.
    set(_cases 0)
    foreach(src IN LISTS T_SOURCES)
      get_filename_component(_path ${src} ABSOLUTE)
      file(STRINGS ${_path} _lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH _lines _n)
      math(EXPR _cases "${_cases} + ${_n}")
    endforeach()
    math(EXPR _shards "1 + ${_cases} / 20")
    if(_shards GREATER 8)
      set(_shards 8)
    endif()
    math(EXPR _last "${_shards} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME ${name}/${i} COMMAND ${name})
      set_tests_properties(${name}/${i} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
endfunction()

# trader_add_benchmark(<name> SOURCES ... LIBS ...)
# Every benchmark program runs in a temporary data folder of its own.
function(trader_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES} ${PROJECT_SOURCE_DIR}/bench/bench_data_folder.cpp)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    TRADER_DEALER_PRODUCTS="${PROJECT_SOURCE_DIR}/server/data/products.json")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
endfunction()

# trader_add_fuzzer(<name> SOURCES ... LIBS ... CORPUS <dir>)
# SOURCES define LLVMFuzzerTestOneInput. Always builds <name>_regression, a
# CTest test that feeds every file of CORPUS (kept crashing inputs and seeds)
# through the same entry; with TRADER_FUZZ it also builds the libFuzzer <name>
# and names CORPUS in fuzz-corpus/<name> of the build folder.
function(trader_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(TRADER_TESTS)
    add_executable(${name}_regression ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_regression_main.cpp)
    target_link_libraries(${name}_regression PRIVATE ${F_LIBS})
    set_target_properties(${name}_regression PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    add_test(NAME ${name}_regression COMMAND ${name}_regression ${F_CORPUS})
    set_tests_properties(${name}_regression PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(TRADER_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin)
    # scripts/fuzz.sh reads each target's seed folder from here.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-corpus/${name} "${F_CORPUS}")
  endif()
endfunction()

# trader_check_model_targets(<target> ...): model code links Qt Core (and Qt
# Network) only. Fails the configuration when a listed target that exists
# reaches Qt Gui or Qt Widgets through any of its link dependencies.
function(trader_check_model_targets)
  foreach(model IN LISTS ARGN)
    if(NOT TARGET ${model})
      continue()
    endif()
    set(_seen)
    set(_queue ${model})
    set(_path_${model} ${model})
    while(_queue)
      list(POP_FRONT _queue _t)
      if(_t IN_LIST _seen)
        continue()
      endif()
      list(APPEND _seen ${_t})
      if(_t MATCHES "^Qt6::(Gui|Widgets|OpenGL|PrintSupport)")
        message(FATAL_ERROR "Model target '${model}' links ${_t} (${_path_${_t}}): model code links Qt Core "
                            "(and Qt Network) only; move what needs a screen into a GUI target.")
      endif()
      get_target_property(_imported ${_t} IMPORTED)
      if(_imported)
        continue()
      endif()
      set(_deps)
      if(_t STREQUAL model)
        get_target_property(_direct ${_t} LINK_LIBRARIES)
        if(_direct)
          list(APPEND _deps ${_direct})
        endif()
      endif()
      get_target_property(_iface ${_t} INTERFACE_LINK_LIBRARIES)
      if(_iface)
        list(APPEND _deps ${_iface})
      endif()
      foreach(_d IN LISTS _deps)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _d "${_d}")
        if(TARGET ${_d} AND NOT _d IN_LIST _seen)
          if(NOT DEFINED _path_${_d})
            set(_path_${_d} "${_path_${_t}} -> ${_d}")
          endif()
          list(APPEND _queue ${_d})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
