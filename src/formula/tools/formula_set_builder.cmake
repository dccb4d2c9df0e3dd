# The installation's default formula set: DATA/Formular in the build's bin/,
# written from the readable sources in res/formulas/ by formula_set_builder.
if(TARGET formula)
  add_executable(formula_set_builder
    ${CMAKE_CURRENT_LIST_DIR}/formula_set_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formula_set_builder_sources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formula_set_builder_sources.h)
  target_link_libraries(formula_set_builder PRIVATE formula Qt6::Core)
  set_target_properties(formula_set_builder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/build-tools)

  set(_formula_sources_dir ${PROJECT_SOURCE_DIR}/res/formulas)
  file(GLOB _formula_sources CONFIGURE_DEPENDS ${_formula_sources_dir}/*.txt)
  # The traditional Chinese texts come from an OpenCC copy of the sources,
  # as the text tables' do.
  find_program(OPENCC_PROGRAM opencc REQUIRED)
  set(_formula_tw_dir ${CMAKE_BINARY_DIR}/build-tools/formulas-zh_TW)
  set(_formula_tw_sources)
  foreach(src IN LISTS _formula_sources)
    get_filename_component(_name ${src} NAME)
    set(_out ${_formula_tw_dir}/${_name})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_formula_tw_dir}
      COMMAND ${OPENCC_PROGRAM} -c s2twp.json -i ${src} -o ${_out}
      DEPENDS ${src} VERBATIM)
    list(APPEND _formula_tw_sources ${_out})
  endforeach()
  set(_formula_set ${TRADER_INSTALL_TREE}/DATA/Formular)
  add_custom_command(OUTPUT ${_formula_set}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:formula_set_builder> ${_formula_sources_dir} ${_formula_tw_dir} ${_formula_set}
    DEPENDS formula_set_builder ${_formula_sources} ${_formula_tw_sources}
    COMMENT "Writing the default formula set"
    VERBATIM)
  add_custom_target(formula_default_set DEPENDS ${_formula_set})
  add_dependencies(trader_install_tree formula_default_set)
endif()
