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
  set(_formula_set ${TRADER_INSTALL_TREE}/DATA/Formular)
  add_custom_command(OUTPUT ${_formula_set}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:formula_set_builder> ${_formula_sources_dir} ${_formula_set}
    DEPENDS formula_set_builder ${_formula_sources}
    COMMENT "Writing the default formula set"
    VERBATIM)
  add_custom_target(formula_default_set DEPENDS ${_formula_set})
  add_dependencies(trader_install_tree formula_default_set)
endif()
