# Writes the function help table's built-in texts as a C++ array of
# {id, u"text"} from the simplified-Chinese text file, so the table and the
# file hold one copy of the words. Run as
#   cmake -DINPUT=<module-formula-help.txt> -DOUTPUT=<file.cpp> -P function_help_texts.cmake
# The file's escapes \r \n \t \\ are C++ escapes too; quotes are escaped here
# and semicolons are kept out of CMake's list splitting.
file(READ "${INPUT}" content)
string(REPLACE ";" "\\u003b" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REGEX MATCHALL "[^\n]+" lines "${content}")
set(out "// Generated from ${INPUT}: edit that file, not this one.\n")
string(APPEND out "#include \"dialogs/indicator/function_help_table.h\"\n\n")
string(APPEND out "const FunctionHelpBuiltinText kFunctionHelpBuiltinTexts[] = {\n")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "${INPUT}: not an \"id<TAB>text\" line: ${line}")
  endif()
  set(id "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  # Only the escapes the text tables know may reach the compiler.
  string(REGEX REPLACE "\\\\[rnt\\\\]" "" bare "${text}")
  if(bare MATCHES "\\\\")
    message(FATAL_ERROR "${INPUT}: text ${id} has an escape other than \\r \\n \\t \\\\")
  endif()
  string(REPLACE "\"" "\\\"" text "${text}")
  string(APPEND out "    {${id}, u\"${text}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND out "};\nconst int kFunctionHelpBuiltinTextCount = ${count};\n")
file(WRITE "${OUTPUT}.tmp" "${out}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
