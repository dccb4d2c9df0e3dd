# The help document the Help menu opens: written as a PDF at build time from
# help.html into the installation's top folder, under the name the client
# configuration gives it ([CONFIGVALUE] help-pdf).
add_executable(trader_help_pdf ${CMAKE_CURRENT_LIST_DIR}/help_pdf_writer.cpp)
target_link_libraries(trader_help_pdf PRIVATE Qt6::Gui)
set_target_properties(trader_help_pdf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin)
set(_help_pdf ${TRADER_INSTALL_TREE}/QMR7-help.pdf)
add_custom_command(OUTPUT ${_help_pdf}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:trader_help_pdf> ${CMAKE_CURRENT_LIST_DIR}/help.html ${_help_pdf}
  DEPENDS trader_help_pdf ${CMAKE_CURRENT_LIST_DIR}/help.html
  COMMENT "Writing the help document"
  VERBATIM)
add_custom_target(res_help_pdf DEPENDS ${_help_pdf})
add_dependencies(trader_install_tree res_help_pdf)
