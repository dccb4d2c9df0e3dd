# formula-eval: runs a formula over bars from a CSV file and prints its lines.
add_executable(formula-eval ${CMAKE_CURRENT_LIST_DIR}/formula_eval.cpp)
target_link_libraries(formula-eval PRIVATE formula Qt6::Core)
