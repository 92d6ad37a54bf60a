# cmake -DNM=nm -DFILE=<shared object> -DALLOWED=<regex> -DWHAT=<text>
#       [-DREQUIRED=<name;...>] [-DHEADER=<C header>] -P CheckExports.cmake
# Fails unless every symbol the file's dynamic symbol table defines matches
# ALLOWED, and unless it defines each REQUIRED name and each function HEADER
# declares. WHAT names the symbols ALLOWED stands for, in the failure
# message ("its Node-API entry points").
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --defined-only ${FILE}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${FILE}: ${errors}")
endif()

set(required ${REQUIRED})
if(HEADER)
  # Every name followed by an opening parenthesis, outside comments, is a
  # function the header declares.
  file(READ ${HEADER} declarations)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " declarations "${declarations}")
  string(REGEX REPLACE "//[^\n]*" "" declarations "${declarations}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(" calls "${declarations}")
  if(NOT calls)
    message(FATAL_ERROR "${HEADER} declares no function")
  endif()
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "[ \t]*\\($" "" name "${call}")
    list(APPEND required ${name})
  endforeach()
endif()

set(found)
set(unexpected)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "<address> <kind> <name>"; the name is the last field.
  if(line MATCHES "([^ \t]+)[ \t]*$")
    set(name ${CMAKE_MATCH_1})
    if(name MATCHES "${ALLOWED}")
      list(APPEND found ${name})
    else()
      list(APPEND unexpected ${name})
    endif()
  endif()
endforeach()
if(unexpected)
  list(LENGTH unexpected count)
  list(SUBLIST unexpected 0 20 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${FILE} exports ${count} symbols beyond ${WHAT}:\n  ${shown}")
endif()
set(missing)
foreach(name IN LISTS required)
  if(NOT name IN_LIST found)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "${FILE} does not export:\n  ${missing}")
endif()
